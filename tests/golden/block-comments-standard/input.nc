(comments between a move's words)
G17 G21 G90
G0 X0 Y0 Z0
G17 G2 (270 360) I-5 J0 X0 Y0 Z1
G1 X5 (to the side) Y5 (and up) F300
G1 X6 (a comment after the last word stays last)
M30
