(letters that no handler takes are kept for the user to check)
G21 G90 G17
X5 Y6 (axis words before any motion code)
I1 J2 K3 (centre words outside an arc mode)
G1 X1 Y1 F100
G1 Y10 E2.5
G1 X2 Q1 L2 H3
U1 V2 W3
G1 X3 I4
G2 X3 Y10 I1 J0 E0.7 (a full circle)
e-.5 q1
E5 Q5
G28 X0
% *1=5 (no letter: dropped)
M30
