(standard reading: where arcs end, full circles, spaces inside words)
G21 G17 G90
G0 X10 Y0 Z0
(an end 0.02 mm inside its circle: a spiral to the programmed point)
G3 X0 Y9.98 I-10 J0 F600
G0 X10 Y0
(an end 0.0001 mm from the start: a short arc, not a full circle)
G3 X10 Y0.0001 I-10 J0
(full circles in the three planes)
G0 X10 Y0 Z0
G3 X10 Y0 I-5 J0
G18
G3 X10 Z0 I-5 K0
G19
G0 X0 Y10 Z0
G3 Y10 Z0 J-5 K0
G17
(spaces and tabs between letters and numbers)
G0 X 30.6022 Y	-2.5
g1 x 31 y 0 z 20 f 300
G1 X0 Y5
N 20 G1 X +1 Y .5
G1 X 2(two)
