(a program posted with parameters: #1 is the depth)
G21 G90
#1=5
G0 X0 Y0
G1 X#1 F600
