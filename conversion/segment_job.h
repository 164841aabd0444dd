// An arc's segment lines, planned on the converting thread and written later, possibly on
// another thread. The plan holds every value the lines are made of, so writing them is a
// pure function of the job: the same text, byte for byte, wherever and whenever it runs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "conversion/output_form.h"

namespace chordwright {

// What every segment line of an arc shares: the steps, and the axes each line writes (the
// in-plane axes always, the normal axis and A, B, C only when they move).
struct SegmentPlan {
  double NormalStep = 0.0;
  std::array<double, 3> RotaryStep{};
  double AngleStep = 0.0;
  int LinearAxes[3] = {};
  int LinearCount = 0;
  int RotaryAxes[3] = {};
  int RotaryCount = 0;
  const OutputForm* Form = &kOutputForm;  // how the lines are written
  std::string_view LineEnd;               // the form's line end for the arc's plane, after G53 when it has one
};

// The extruder's E on an arc's segments: it moves with them in proportion to their count.
// Absolute E: segment k of n is at E0 + (E1 - E0)k/n, the last exactly at E1. Relative E:
// segment k moves round(Ek/n) - round(E(k-1)/n), rounded to the form's E decimals, so that
// what the segments write adds up to the arc's E as written.
struct SegmentExtrusion {
  bool Relative = false;
  double Start = 0.0;    // absolute: E0
  double Word = 0.0;     // E1, or the arc's amount
  double Written = 0.0;  // relative: round5 of the share of the segments so far
};

// A run of an arc's segments, FirstSegment to EndSegment - 1 of Count: the arc's plan and
// the values its lines are made of.
struct SegmentJob {
  SegmentPlan Plan;
  int First = 0, Second = 1, Normal = 2;  // the plane's axes, 0 X, 1 Y, 2 Z
  double Radius = 0.0;
  double CentreFirst = 0.0, CentreSecond = 0.0;
  double Angle = 0.0;                   // where the segment before FirstSegment ends (the arc's start angle for 0)
  std::array<double, 3> Start{};        // the arc's start, X, Y, Z in mm
  std::array<double, 3> End{};          // the programmed end point
  std::array<double, 3> StartRotary{};  // A, B, C
  SegmentExtrusion Extrusion;           // with the E word, when WithE; Written as of FirstSegment
  bool WithE = false;
  bool Incremental = false;            // the lines give steps, not positions (G91)
  bool EndsAtProgrammedPoint = false;  // the last segment ends at End
  std::int32_t FirstSegment = 0, EndSegment = 0;
  std::int32_t Count = 0;  // the arc's segments, at least 1
};

// Stands in OutLine for a job's segment lines until they are written: the converter never
// puts a zero byte into OutLine otherwise, as no loaded line holds one (a zero byte ends
// the text).
inline constexpr char kSegmentMarker = '\0';

// About how many bytes a segment line takes, for sizing what is held back.
inline constexpr std::size_t kSegmentLineBytes = 32;

}  // namespace chordwright
