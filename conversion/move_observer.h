// What a conversion can hand to an observer as it converts: one Move for every straight
// move and every arc, in order. Plain data, no drawing and no Qt; a run without an
// observer pays one null test per move.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "conversion/conversion_state.h"

namespace chordwright {

enum class MoveKind : std::uint8_t {
  Rapid,  // G0
  Feed,   // G1 (and every other straight-move code timed at the feed)
  Arc,    // G2 G3
};

// A position in mm, absolute (after units, offsets and incremental words).
struct MovePoint {
  double X = 0.0, Y = 0.0, Z = 0.0;
};

struct Move {
  MoveKind Kind = MoveKind::Feed;
  std::int64_t SourceLine = 0;  // 1-based, as loaded
  // False for an arc whose start is not set in its plane: its start (and so its centre and
  // sweep) is the placeholder of a position not known.
  bool StartKnown = true;
  // Where the tool was; an axis the program had not set starts where the move ends it.
  MovePoint Start;
  MovePoint End;  // the end point the line asks for
  // X, Y and Z: whether the program has set the axis by the end of the move. An axis not
  // set holds the placeholder of a position not known at both ends: it is no part of the
  // path.
  std::array<bool, 3> AxisSet{true, true, true};
  // The move has an extruder E word (printer programs): a move without one in a program
  // that extrudes is a travel move.
  bool EGiven = false;

  // ---- Arcs only ----
  ArcPlane Plane = ArcPlane::XY;
  // Angles are measured about the centre from the plane's first axis toward its second:
  // XY from X toward Y, XZ from X toward Z, YZ from Y toward Z.
  bool Clockwise = false;   // turns from the second axis toward the first (SweepAngle < 0)
  MovePoint Centre;         // the in-plane coordinates count; the normal one is the start's
  double Radius = 0.0;      // mm
  double StartAngle = 0.0;  // radians, the start point's angle about the centre
  double SweepAngle = 0.0;  // radians, signed: the arc runs from StartAngle to StartAngle + SweepAngle
  // The segments written for the arc: how many, and where the last one ends. The others end
  // at equal steps of the sweep, from Start, on the circle (and evenly along the normal axis).
  std::size_t SegmentCount = 0;
  MovePoint LastSegmentEnd;  // Start when there are none
};

// Receives every move of a run. A move is reported once it is converted; a line that fails
// may report the move it failed on before the error (it is then drawn as the failing move).
struct MoveObserver {
  virtual ~MoveObserver() = default;
  // Before the first line of a run: the settings it runs with, as worked out from the
  // user's texts.
  virtual void OnRunStart(const RunSettings& run) { static_cast<void>(run); }
  virtual void OnMove(const Move& move) = 0;
  // After the last line of a run converted to the end: the running time the header states.
  virtual void OnRunEnd(double runningSeconds) { static_cast<void>(runningSeconds); }
};

}  // namespace chordwright
