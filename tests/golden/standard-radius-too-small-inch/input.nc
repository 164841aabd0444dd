(inch: R0.4999 is 0.0025 mm short of half the 1-inch chord: too small)
G20 G90 G17
G0 X0 Y0
G3 X1 Y0 R0.4999
