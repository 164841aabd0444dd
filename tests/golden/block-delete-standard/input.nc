(the block-delete switch skips each line that starts with a slash, and each line written for it)
G21 G17 G90
G0 X0 Y0 Z5
/G1 Z-5 F100
/G2 X10 Y0 I5 J0
 / M0
/ (MSG, skipped)
G0 Z5
M2
