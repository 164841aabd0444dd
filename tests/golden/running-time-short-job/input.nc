(a short job: a 10 mm square and a circle inside it, 1 mm deep)
G21 G90 G17
G0 X0 Y0
G0 Z5
G1 Z-1 F60
G1 X10 F300
G1 Y10
G1 X0
G1 Y0
G2 X0 Y0 I5 J0
G0 Z5
G4 P4500
M30
