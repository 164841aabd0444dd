// The running-time estimate: each straight move and arc at its feed, each top-level P
// word as a dwell in milliseconds, summed in ConversionState::TotalTime.
#pragma once

#include <string>

#include "conversion/conversion_state.h"

namespace chordwright {

// Times a G0/G1 move: the larger of the two travels (linear in mm, rotary in program
// units) at `feed` mm/min. The first straight move of a run is not counted (its start
// is not known), but its time is still worked out.
void AddStraightMoveTime(ConversionState& state, double linearDistance, double rotaryDistance,
                         double feed);

// Times an arc written as segments: its length in its plane at `feed`. Counted also when
// it is the first move.
void AddArcTime(ConversionState& state, double arcLength, double feed);

// A top-level P word: its value in milliseconds.
void AddDwellTime(ConversionState& state, double milliseconds);

// "1 Hours, 2 Minutes, 5.50 Seconds" (hours and minutes only when there are any)
std::string RunningTimeText(double totalSeconds);

// The header's line: "(Total Running Time minimum = 1 Hours, 2 Minutes, 5.50 Seconds. )"
std::string RunningTimeLine(double totalSeconds);

}  // namespace chordwright
