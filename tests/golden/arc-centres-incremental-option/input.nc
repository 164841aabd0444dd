(legacy reading with --arc-centres incremental; G90.1 switches back, G91.1 on again)
G17 G21 G90
G0 X10 Y0
G3 X0 Y10 I-10 J0
G90.1
G3 X-10 Y0 I0 J0
G91.1
G3 X0 Y-10 I10 J0
