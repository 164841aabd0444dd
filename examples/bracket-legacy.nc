%
(Bracket: 40 x 30 mm plate with a rounded corner and a bolt hole; arc centres as positions, for the legacy reading)
(Tool 1: 3 mm flat end mill)
N10 G21 G17 G90
N20 T1 M6
N30 S12000 M3
N40 G0 X0 Y0 Z5
N50 (plunge and cut the outline)
N60 G1 Z-1 F150
N70 G1 X30 F600
N80 G3 X40 Y10 I30 J10 (rounded corner, centre at X30 Y10)
N90 G1 Y30
N100 X0
N110 Y0
N120 G0 Z5
(bolt hole: a full circle of radius 4 about X20 Y15)
N130 G0 X24 Y15
N140 G1 Z-1 F150
N150 G2 X24 Y15 I20 J15 F400
N160 G0 Z5
N170 G4 P500
N180 M5
N190 M30
%
