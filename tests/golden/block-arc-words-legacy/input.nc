(an arc line's words act together)
G17 G21 G90
G0 X0 Y0 Z0
N10 G2 X10 Y0 I5 J0 S500 F1000 T2 M3 M5 M30
G3 X0 Y0 I-5 J0
X10 Y0 I5 J0 F200 ;modal arc, feed after its words
G2 X0 Y0 I-5 J0 M0 (stop after the arc)
G1 X6 F400 S100 M3 (a line without an arc is read as before)
M30
