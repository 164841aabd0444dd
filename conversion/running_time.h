// The running-time estimate: each straight move and arc at its feed, each top-level P
// word as a dwell in milliseconds, summed in ConversionState::TotalTime.
#pragma once

#include <string>

#include "conversion/conversion_state.h"

namespace chordwright {

// Times a G0/G1 move: the larger of the two travels (linear in mm, rotary in program
// units) at `feed` mm/min. The travels are measured from the move's start with every axis
// not set taken where the move ends it (no travel along it).
void AddStraightMoveTime(ConversionState& state, double linearDistance, double rotaryDistance,
                         double feed);

// Times an arc written as segments: its length in its plane at `feed`. An arc whose start
// is not set in its plane has no length that can be told, and is not counted; its time is
// still worked out.
void AddArcTime(ConversionState& state, double arcLength, double feed, bool startSetInPlane);

// A G1, G2 or G3 move in inverse time (G93): 1/F minutes.
void AddInverseTimeMove(ConversionState& state, double feed);

// A top-level P word: its value in milliseconds.
void AddDwellTime(ConversionState& state, double milliseconds);

// "1 Hours, 2 Minutes, 5.50 Seconds" (hours and minutes only when there are any)
std::string RunningTimeText(double totalSeconds);

// The header's line: "(Total Running Time minimum = 1 Hours, 2 Minutes, 5.50 Seconds. )"
std::string RunningTimeLine(double totalSeconds);

}  // namespace chordwright
