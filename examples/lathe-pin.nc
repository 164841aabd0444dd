%
(Pin: a turned profile in the XZ plane, X as the radius, centres relative to the start)
N10 G18 G21 G90 G91.1
N20 T1 M6
N30 G0 X0 Z2
N40 G1 Z0 F100
N50 X6
N60 G3 X8 Z-2 I0 K-2
N70 G1 Z-15
N80 G2 X10 Z-17 I2 K0
N90 G1 X12
N100 Z-30
N110 G3 X14 Z-32 I0 K-2
N120 G1 Z-40
N130 G0 X20
N140 Z2
N150 M30
%
