// A recorded toolpath: every move of a run kept compactly for drawing (single-precision
// points, segment points flat), with the notes, the error that ended the run and the
// figures of the legend. Plain data, no Qt.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "conversion/move_observer.h"

namespace chordwright::preview {

struct PathPoint {
  float X = 0.0f, Y = 0.0f, Z = 0.0f;
};

static_assert(std::is_trivially_copyable_v<PathPoint>);

// A point's coordinate along axis 0 (X), 1 (Y) or 2 (Z).
inline double Axis(const PathPoint& p, int axis) { return axis == 0 ? p.X : axis == 1 ? p.Y : p.Z; }

inline constexpr std::uint32_t kNoArc = std::numeric_limits<std::uint32_t>::max();

// A program of a million lines keeps a million moves: 24 bytes each. Where a move starts is
// almost always where the one before it ended (StartOf), and is kept only where it is not.
struct PathMove {
  PathPoint End;
  std::uint32_t Arc = kNoArc;        // index into Toolpath::Arcs for arcs
  std::int64_t SourceLine : 59 = 0;  // 1-based, as loaded
  MoveKind Kind : 2 = MoveKind::Feed;
  bool StartKnown : 1 = true;
  bool OwnStart : 1 = false;  // its start is in Toolpath::Starts
  bool EGiven : 1 = false;    // an extruder E word (Toolpath::Extrudes)
};

static_assert(sizeof(PathMove) == 24);

struct PathArc {
  // In the arc's plane: the centre's coordinates along the plane's first and second axes.
  float CentreFirst = 0.0f, CentreSecond = 0.0f;
  float Radius = 0.0f;
  float StartAngle = 0.0f, SweepAngle = 0.0f;  // radians, as in Move
  std::uint32_t SegmentCount = 0;
  // Where the last segment ends, as written. The others lie on the arc at equal steps of
  // its sweep and are not kept: a large program's points would cost more to keep than to
  // find again when drawn.
  PathPoint LastSegment;
  ArcPlane Plane = ArcPlane::XY;
  bool Clockwise = false;
};

static_assert(sizeof(PathArc) == 40);

// The start of a move that does not start where the move before it ended.
struct OwnStart {
  std::size_t Move = 0;
  PathPoint Start;
};

// The smallest box holding every known point (move ends, known starts, segment points and
// the arcs' own reach), in mm. An axis the program never set has no extent.
struct Extents {
  double Min[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity()};
  double Max[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()};
  bool AxisEmpty(int axis) const { return !(Min[axis] <= Max[axis]); }
  bool Empty() const { return AxisEmpty(0) && AxisEmpty(1) && AxisEmpty(2); }
};

// The figures of the legend. Lines and the texts come from the run; Arcs and Segments are
// counted as moves are recorded.
struct Summary {
  std::int64_t Lines = 0;            // source lines of the program
  std::int64_t Arcs = 0;             // arcs recorded
  std::int64_t Segments = 0;         // segments written for them
  std::string MaxSegmentLengthText;  // the limits as the user typed them (mm, degrees)
  std::string MaxAngleText;
  std::string MaxDeviationText;  // mm; empty when there is no such limit
  std::string RunningTimeText;   // e.g. "1 Hours, 2 Minutes, 5.50 Seconds"
};

// The error that ended a run: its line, its message and where the tool stood.
struct ErrorMarker {
  std::int64_t SourceLine = 0;
  std::string Text;
  PathPoint Position;
  bool PositionKnown = false;
};

struct Toolpath {
  std::vector<PathMove> Moves;
  std::vector<PathArc> Arcs;
  std::vector<OwnStart> Starts;  // in the order of their moves
  std::vector<std::int64_t> NotedLines;  // lines of arcs with notes, ascending
  std::optional<ErrorMarker> Error;
  Extents Bounds;
  Summary Totals;
  // Some move has an E word: a printer program, whose moves without E are travel, drawn
  // as rapids are (IsTravel).
  bool Extrudes = false;
};

// Whether a move is drawn as travel: a rapid, or a move without E in a program that
// extrudes.
inline bool IsTravel(const Toolpath& path, const PathMove& move) {
  return move.Kind == MoveKind::Rapid || (path.Extrudes && !move.EGiven);
}

// Where a move ends as drawn: an arc's last segment, or the move's end.
inline PathPoint DrawnEnd(const Toolpath& path, const PathMove& move) {
  if (move.Arc != kNoArc && path.Arcs[move.Arc].SegmentCount > 0) return path.Arcs[move.Arc].LastSegment;
  return move.End;
}

// Where move `i` starts.
PathPoint StartOf(const Toolpath& path, std::size_t i);

// Appends one move (and the end of its last segment) to the toolpath.
void RecordMove(Toolpath& path, const Move& move);

// Makes room for the moves of a program of `lines` lines (a move a line at most, in most
// programs), so that recording a large one does not copy what it has recorded so far.
void ReserveMoves(Toolpath& path, std::int64_t lines);

// Marks the arcs of a line as noted (shown with their line number).
void AddNotedLine(Toolpath& path, std::int64_t sourceLine);

// Marks the run as ended by an error on `sourceLine`: the tool stood at the last recorded
// move's end. Moves of that line are drawn as the failing move.
void MarkError(Toolpath& path, std::int64_t sourceLine, std::string text);

// The limits of a run in the legend's figures, as the header shows them (the fallbacks in
// place of unreadable texts).
void RecordLimits(Summary& totals, const RunSettings& run);

// The observer that records a run into a toolpath, the limits it runs with included.
struct ToolpathRecorder : MoveObserver {
  explicit ToolpathRecorder(Toolpath& path) : Path(path) {}
  void OnRunStart(const RunSettings& run) override {
    RecordLimits(Path.Totals, run);
    RunStarted = true;
  }
  void OnMove(const Move& move) override { RecordMove(Path, move); }
  Toolpath& Path;
  bool RunStarted = false;  // a run that ends before its lines are read is never told
};

}  // namespace chordwright::preview
