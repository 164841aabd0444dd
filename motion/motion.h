// The motion handlers: straight moves and arcs. Named in the dispatch table only.
#pragma once

#include <string>

#include "conversion/handler_tools.h"
#include "conversion/segment_job.h"

namespace chordwright {

// motion/straight_moves.cpp
void G0_G1(Line& line, ConversionState& state);
// motion/arcs.cpp
void G2_G3(Line& line, ConversionState& state);
// How many segments a deviation limit (mm) asks of an arc of this sweep (radians) and radius
// (mm), before the segment bound: none when the limit is off (0) or the radius is 0, one
// when the limit is at least the arc's diameter.
double DeviationCeiling(double sweepAngle, double radius, double maxDeviation);

// The job's segment lines appended to `out`; the arc's last segment line goes without its
// line end, which the arc writes after its last marker itself (so that the blanks around an
// entry are trimmed as if the lines stood there). Never throws but for memory: an arc's
// segments are held back only when none of their operations can fail.
void AppendJobSegments(std::string& out, const SegmentJob& job);

}  // namespace chordwright
