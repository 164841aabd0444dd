// Recording moves for the preview.
#include "preview/toolpath.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <new>

#include "conversion/arc_plane.h"
#include "conversion/number_text.h"

namespace chordwright::preview {

namespace {

constexpr double kHalfPi = 1.5707963267948966;

void Include(Extents& e, int axis, double v) {
  if (!std::isfinite(v)) return;
  e.Min[axis] = std::min(e.Min[axis], v);
  e.Max[axis] = std::max(e.Max[axis], v);
}

// A point of a move; the axes the program has not set are no part of the path.
void Include(Extents& e, const MovePoint& p, const std::array<bool, 3>& set) {
  if (set[0]) Include(e, 0, p.X);
  if (set[1]) Include(e, 1, p.Y);
  if (set[2]) Include(e, 2, p.Z);
}

// A point as drawn: an axis the program has not set is drawn at 0, where the view of a
// program that never sets it shows it (its placeholder value is no place on the path).
PathPoint ToPath(const MovePoint& p, const std::array<bool, 3>& set) {
  return {set[0] ? static_cast<float>(p.X) : 0.0f, set[1] ? static_cast<float>(p.Y) : 0.0f,
          set[2] ? static_cast<float>(p.Z) : 0.0f};
}

// The quarter points (where the circle is widest along an axis) the arc passes, and
// where it ends on its circle.
void IncludeArcReach(Extents& e, const Move& move) {
  if (!(move.Radius > 0.0) || !std::isfinite(move.SweepAngle)) return;
  const int first = AxesOf(move.Plane).First, second = AxesOf(move.Plane).Second;
  const double centre[3] = {move.Centre.X, move.Centre.Y, move.Centre.Z};
  const double from = std::min(move.StartAngle, move.StartAngle + move.SweepAngle);
  const double to = std::max(move.StartAngle, move.StartAngle + move.SweepAngle);
  for (double k = std::ceil(from / kHalfPi); k * kHalfPi <= to && k <= std::ceil(from / kHalfPi) + 4; k += 1.0) {
    const double a = k * kHalfPi;
    Include(e, first, centre[first] + move.Radius * std::cos(a));
    Include(e, second, centre[second] + move.Radius * std::sin(a));
  }
  Include(e, first, centre[first] + move.Radius * std::cos(move.StartAngle + move.SweepAngle));
  Include(e, second, centre[second] + move.Radius * std::sin(move.StartAngle + move.SweepAngle));
}

bool SamePoint(const PathPoint& a, const PathPoint& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

PathPoint StartOf(const Toolpath& path, std::size_t i) {
  const PathMove& move = path.Moves[i];
  if (!move.OwnStart) return DrawnEnd(path, path.Moves[i - 1]);
  const auto at = std::lower_bound(path.Starts.begin(), path.Starts.end(), i,
                                   [](const OwnStart& s, std::size_t m) { return s.Move < m; });
  return at->Start;
}

void RecordMove(Toolpath& path, const Move& move) {
  PathMove m;
  m.SourceLine = move.SourceLine;
  const PathPoint start = ToPath(move.Start, move.AxisSet);
  if (path.Moves.empty() || !SamePoint(start, DrawnEnd(path, path.Moves.back()))) {
    m.OwnStart = true;
    path.Starts.push_back({path.Moves.size(), start});
  }
  m.End = ToPath(move.End, move.AxisSet);
  m.Kind = move.Kind;
  m.StartKnown = move.StartKnown;
  m.EGiven = move.EGiven;
  path.Extrudes = path.Extrudes || move.EGiven;
  if (move.StartKnown) Include(path.Bounds, move.Start, move.AxisSet);
  Include(path.Bounds, move.End, move.AxisSet);

  if (move.Kind == MoveKind::Arc) {
    m.Arc = static_cast<std::uint32_t>(path.Arcs.size());
    PathArc arc;
    const PathPoint centre = ToPath(move.Centre, move.AxisSet);
    arc.CentreFirst = static_cast<float>(Axis(centre, AxesOf(move.Plane).First));
    arc.CentreSecond = static_cast<float>(Axis(centre, AxesOf(move.Plane).Second));
    arc.Radius = static_cast<float>(move.Radius);
    arc.Plane = move.Plane;
    arc.Clockwise = move.Clockwise;
    arc.StartAngle = static_cast<float>(move.StartAngle);
    arc.SweepAngle = static_cast<float>(move.SweepAngle);
    arc.SegmentCount = static_cast<std::uint32_t>(move.SegmentCount);
    // The segment points lie on the arc, whose reach bounds them; the last one is taken
    // in as well, for arcs whose figures are out of the ordinary.
    if (move.SegmentCount > 0) {
      const MovePoint& last = move.LastSegmentEnd;
      arc.LastSegment = ToPath(last, move.AxisSet);
      Include(path.Bounds, last, move.AxisSet);
    }
    path.Arcs.push_back(arc);
    if (move.StartKnown) IncludeArcReach(path.Bounds, move);
    path.Totals.Arcs += 1;
    path.Totals.Segments += static_cast<std::int64_t>(move.SegmentCount);
  }
  path.Moves.push_back(m);
}

void RecordLimits(Summary& totals, const RunSettings& run) {
  totals.MaxSegmentLengthText.clear();
  AppendFixedText(totals.MaxSegmentLengthText, run.MaxSegmentLength, 4);
  totals.MaxAngleText.clear();
  AppendFixedText(totals.MaxAngleText, MaxAngleDegrees(run), 4);
  totals.MaxDeviationText.clear();
  if (run.MaxDeviation > 0.0) AppendFixedText(totals.MaxDeviationText, run.MaxDeviation, 4);
}

void ReserveMoves(Toolpath& path, std::int64_t lines) {
  constexpr std::int64_t kMost = 1 << 26;  // beyond this the vectors grow as they go
  const auto room = static_cast<std::size_t>(std::clamp<std::int64_t>(lines, 0, kMost));
  path.Moves.reserve(room);
  path.Arcs.reserve(room);
}

void AddNotedLine(Toolpath& path, std::int64_t sourceLine) {
  auto& lines = path.NotedLines;
  const auto at = std::lower_bound(lines.begin(), lines.end(), sourceLine);
  if (at == lines.end() || *at != sourceLine) lines.insert(at, sourceLine);
}

void MarkError(Toolpath& path, std::int64_t sourceLine, std::string text) {
  ErrorMarker e;
  e.SourceLine = sourceLine;
  e.Text = std::move(text);
  // The tool stands where the failing move starts, or where the last move before the
  // failing line left it.
  for (std::size_t i = path.Moves.size(); i-- > 0;) {
    const PathMove& move = path.Moves[i];
    if (move.SourceLine > sourceLine) continue;
    if (move.SourceLine == sourceLine) {  // the failing move was reported: its start
      e.PositionKnown = move.StartKnown;
      e.Position = StartOf(path, i);
      break;
    }
    e.PositionKnown = true;
    e.Position = DrawnEnd(path, move);
    break;
  }
  path.Error = std::move(e);
}

}  // namespace chordwright::preview
