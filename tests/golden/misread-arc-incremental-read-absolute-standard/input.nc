(centres relative to the start, as today's CAM writes them)
G21 G90 G17
G0 X15 Y5 Z1
G1 Z-1 F200
G3 X5 Y15 I-10 J0 (a quarter circle about 5,5)
G1 Z1
M30
