(plane, units, dwell, compensation)
G20 X1
G21
G41 D3 P0.5
G42 P1 D2.9
G41
G43 H1.9
G44 H5
G43 Z5 H1
G4 P250
G17.5
(scaling and offsets)
G51 X2 Y2 Z1
G51
G51 Z0.5 X2
G52 X10 Y-5
G92 X0 Y0 Z0
G92
G50
G49
(work offsets, path modes, rotation)
G54
G54.1 P2
G59 P2.7
G59 P1 P3
G59
G59.1
G59 X10 P2
G59 P0
G68 R30 A10 B5
G68 I1 R2
G68 A1 A2
G68
G61
G64
(distance modes and other codes)
G90.1
G90.10
G90.2
G91.1
G91.3
G90
G093
G98.0
G99.5
G69
(machine and program words)
F10
M3.7
M-0.5
M-1
M100
M100.5
G1 X5 M99
G80
T2.9
T-1
N0010
S12000
P500
(the same codes in inches)
G20
F10
G41 D3 P0.5
G52 X10 Y-5
G92 A45
G68 A1
G1 X1 F10
G1 A90
G70
G71
