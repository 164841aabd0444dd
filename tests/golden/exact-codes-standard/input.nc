(codes with a fraction that have no handler of their own)
G59.1
G61.1
G43.1 Z-12.5
G92.1
G28.1
G38.2 Z-5 F100
G1.5 X1
G94.1
M862.3
M3.5
(codes with a fraction that are handled, as they stand)
G90.1
G91.1
G90
G54.1 P2
G55.5
(the whole codes next to them)
G59
G61
G43 H1
G17
G92 X0
G1 X1 F600
M3
M30
