// An arc's segment lines, planned on the converting thread and written later, possibly on
// another thread. The plan holds every value the lines are made of, so writing them is a
// pure function of the job: the same text, byte for byte, wherever and whenever it runs.
// Below the job, its marker: what leaves one, what expands it, and how it is told from a
// blank.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
  // In inverse time (G93) every line carries its F, " F" and the number: the arc's F times
  // the count, so that the segments take the arc's time.
  std::array<char, 40> FeedText{};
  std::uint8_t FeedSize = 0;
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
  double RadiusStep = 0.0;  // a spiral's change of radius a segment; 0 for a circle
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

// The segment-job marker. An arc may leave its segment lines to be written later: one
// kSegmentMarker in OutLine in place of each job, the job after the others in the run's list,
// so that the body's markers and the list are in the same order, one job a marker, until
// ExpandMarkers writes each job's lines in place of its marker. That holds because no other
// byte of the body is a marker: the converter never puts a zero byte into OutLine but as a
// marker, no loaded line holds one (a zero byte ends the text), and the driver leaves no
// marker from the first line given otherwise that does (HasMarkerByte). A job is held back
// only when writing it cannot fail (CanHoldBack), so that an error is raised where a run on
// one thread raises it. A marker is no blank, although IsBlank counts a zero byte as one:
// an entry is trimmed by TrimEntryFront and TrimEntryEnd, which pass over markers.
inline constexpr char kSegmentMarker = '\0';

// About how many bytes a segment line takes, for sizing what is held back.
inline constexpr std::size_t kSegmentLineBytes = 32;

// Whether writing the job's lines later can fail: with every value below 1e290 in size, no
// sum or product of the segments (a step times at most 2^31 segments plus a start, a cosine
// times the radius plus a centre) comes near the largest double, and no division is by zero
// (they divide by the count).
bool CanHoldBack(const SegmentJob& job);

// Leaves markers: the segment lines a Line holds back while its OutLine is written.
struct HeldBackSegments {
  std::vector<SegmentJob>* Jobs = nullptr;  // where the markers' jobs go; none: no marker is left
  std::size_t Bytes = 0;                    // about how long the segment lines of OutLine's markers are

  bool LeavesMarkers() const { return Jobs != nullptr; }
  // Whether `job` may be held back: markers are left, and writing it later cannot fail.
  bool Takes(const SegmentJob& job) const { return Jobs && CanHoldBack(job); }
  // A marker for `job` at the end of `outLine`, and the job after the others.
  void Leave(std::string& outLine, const SegmentJob& job);
};

// Whether a line given to the converter holds a byte that would read as a marker.
bool HasMarkerByte(std::string_view text);

// Expands markers: `text` with the lines of `jobs` in place of its markers, one job a marker
// in order, appended to `out`; `writeLines` appends the segment lines of one job.
using SegmentLineWriter = void (*)(std::string& out, const SegmentJob& job);
void ExpandMarkers(std::string_view text, const std::vector<SegmentJob>& jobs, SegmentLineWriter writeLines,
                   std::string& out);

// An output entry without its blanks (IsBlank) at the front, or at the end; while markers are
// left, a marker stays, and so do the blanks before (at the front) or after it (at the end).
std::string_view TrimEntryFront(std::string_view entry, bool markersLeft);
std::string_view TrimEntryEnd(std::string_view entry, bool markersLeft);

}  // namespace chordwright
