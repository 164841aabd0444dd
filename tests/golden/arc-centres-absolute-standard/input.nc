(standard reading with --arc-centres absolute; G91.1 switches, G90.1 switches back)
G17 G21 G90
G0 X10 Y0
G3 X0 Y10 I0 J0
G91.1
G3 X-10 Y0 I0 J-10
G90.1
G3 X0 Y-10 I0 J0
