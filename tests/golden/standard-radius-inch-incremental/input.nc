(standard reading: radius-form arcs of an inch program in incremental distances)
G20 G17 G90
G0 X0 Y0 Z0.1
G91
G3 X1 Y0 R0.5 F20
G2 X1 Y0 R-0.75
G3 X-0.5 Y0.5 R0.5 Z-0.05
(a 4-decimal radius a little short of half the chord: within the allowance)
G2 X1 Y0 R0.49993
G90
G1 X0 Y0
