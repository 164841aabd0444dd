(standard reading: arcs in the radius form, chord 8 and radius 5)
G21 G90 G17
G0 X0 Y0 Z0
G3 X8 Y0 R5
G0 X0 Y0
G3 X8 Y0 R-5
G0 X0 Y0
G2 X8 Y0 R5
G0 X0 Y0
G2 X8 Y0 R-5
G18
G0 X0 Z0
G2 X8 Z0 R5
G0 X0 Z0
G2 X8 Z0 R-5
G0 X0 Z0
G3 X8 Z0 R5
G0 X0 Z0
G3 X8 Z0 R-5
G19
G0 Y0 Z0
G3 Y8 Z0 R5
G0 Y0 Z0
G3 Y8 Z0 R-5
G0 Y0 Z0
G2 Y8 Z0 R5
G0 Y0 Z0
G2 Y8 Z0 R-5
G17
(half circles, an R-led modal line, I and J taken but not used)
G0 X0 Y0 Z0
G2 X10 Y0 R5
R5 X20 Y0
R-5 X30 Y0 I99 J99
(the radius 0.0019 mm short of half the chord: a half circle)
G2 X40 Y0 R4.9981
(the end equal to the start: R is not used, I and J give a full circle)
G2 X40 Y0 R5 I-5 J0
(a helix in the radius form with its feed)
G3 X40 Y10 Z-2 R5 F500
