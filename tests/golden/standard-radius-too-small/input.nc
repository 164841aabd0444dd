(the radius 0.0021 mm short of half the chord: too small)
G21 G90 G17
G0 X0 Y0
G2 X10 Y0 R4.9979
