(the extruder axis E, absolute and relative)
G21 G90 G17
M82 (absolute E, the start state)
G92 E0
G0 X0 Y0 Z0.2 F6000
G1 X10 Y0 E1.5 F1200
G2 X10 Y10 I0 J5 E3.1
G3 X10 Y0 I0 J-5 E4
G91 (incremental axes leave E absolute)
G1 X5 E4.5
G90
G1 E3.8 F2400 (retract)
G92 E0
M83 (relative E)
G1 X20 Y0 E0.33333 F1200
G2 X20 Y10 I0 J5 E1
G3 X20 Y0 I0 J-5 E-0.7
G1 E-0.8 F2400
M82
G92 E10
G2 X30 Y0 I5 J0 E12
M30
