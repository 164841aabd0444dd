#include "preview/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "preview/coverage.h"

namespace chordwright::preview {

namespace {

constexpr double kPi = 3.141592653589793;

// The box (device pixels) that holds an arc, its chords and its ends as written.
struct Box {
  double X0 = std::numeric_limits<double>::infinity(), Y0 = X0;
  double X1 = -std::numeric_limits<double>::infinity(), Y1 = X1;
  void Add(DevicePoint p) {
    X0 = std::min(X0, p.X), X1 = std::max(X1, p.X);
    Y0 = std::min(Y0, p.Y), Y1 = std::max(Y1, p.Y);
  }
};

Box ArcBox(const Scene& scene, const PathMove& move, const PathPoint& start, const PathArc& arc) {
  const PlaneAxes& axes = AxesOf(arc.Plane);
  const int first = axes.First, second = axes.Second, normal = axes.Normal;
  // In the arc's plane: its ends and the quarter points it passes; along the normal, its ends.
  double low[3], high[3];
  const double ends[2] = {arc.StartAngle, static_cast<double>(arc.StartAngle) + arc.SweepAngle};
  const double c1 = arc.CentreFirst, c2 = arc.CentreSecond;
  low[first] = high[first] = c1 + arc.Radius * std::cos(ends[0]);
  low[second] = high[second] = c2 + arc.Radius * std::sin(ends[0]);
  auto take = [&](double u, double v) {
    low[first] = std::min(low[first], u), high[first] = std::max(high[first], u);
    low[second] = std::min(low[second], v), high[second] = std::max(high[second], v);
  };
  take(c1 + arc.Radius * std::cos(ends[1]), c2 + arc.Radius * std::sin(ends[1]));
  const double from = std::min(ends[0], ends[1]), to = std::max(ends[0], ends[1]);
  const double halfPi = kPi / 2;
  const double quarterFrom = std::ceil(from / halfPi);
  for (double k = quarterFrom; k * halfPi <= to && k <= quarterFrom + 4; k += 1.0) {
    static constexpr double kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
    const int q = static_cast<int>(std::fmod(std::fmod(k, 4.0) + 4.0, 4.0));
    take(c1 + arc.Radius * kCos[q], c2 + arc.Radius * kSin[q]);
  }
  low[normal] = std::min(Axis(start, normal), Axis(move.End, normal));
  high[normal] = std::max(Axis(start, normal), Axis(move.End, normal));
  Box box;
  box.Add(scene.Device(low));
  box.Add(scene.Device(high));
  box.Add(scene.Device(start));
  box.Add(scene.Device(arc.LastSegment));
  // A pixel of room for the rounding of drawn points.
  box.X0 -= 1.0, box.Y0 -= 1.0, box.X1 += 1.0, box.Y1 += 1.0;
  return box;
}

// One move of the program, as the program means it.
void DrawProgramMove(Pen& pen, const Scene& scene, std::size_t i) {
  const PathMove& move = scene.path.Moves[i];
  if (!move.StartKnown) {
    pen.MoveTo(scene.Device(move.End));
    return;
  }
  const PathPoint start = StartOf(scene.path, i);
  pen.MoveTo(scene.Device(start));
  if (move.Arc == kNoArc) {
    pen.LineTo(scene.Device(move.End));
    return;
  }
  const PathArc& arc = scene.path.Arcs[move.Arc];
  if (!(arc.Radius > 0.0f)) {
    pen.LineTo(scene.Device(move.End));
    return;
  }
  if (const Box box = ArcBox(scene, move, start, arc); pen.Covered(box.X0, box.Y0, box.X1, box.Y1)) {
    pen.Lift(scene.Device(move.End));
    return;
  }
  if (arc.Plane == ArcPlaneOf(scene.options.Plane)) {
    // Drawn as a circle. y runs down on the device, so angles and sweep change sign.
    const DevicePoint centre = ToDevice(scene.view, arc.CentreFirst, arc.CentreSecond);
    const double radius = arc.Radius * scene.view.Scale;
    const double start = -arc.StartAngle;
    pen.MoveTo({centre.X + radius * std::cos(start), centre.Y + radius * std::sin(start)});
    pen.ArcTo(centre, radius, start, -arc.SweepAngle);
    return;
  }
  // Seen edge-on or askew: points along the true arc, a couple of pixels apart.
  const double length = std::fabs(double{arc.SweepAngle}) * arc.Radius * scene.view.Scale;
  const int n = static_cast<int>(std::clamp(std::ceil(length / 2.0), 1.0, 4096.0));
  // Turned from one point to the next: one sine and cosine for the arc.
  const auto [first, second, normal] = AxesOf(arc.Plane);
  const double step = double{arc.SweepAngle} / n;
  const double c = std::cos(step), s = std::sin(step);
  const double centre1 = arc.CentreFirst, centre2 = arc.CentreSecond;
  const double normal0 = Axis(start, normal), rise = Axis(move.End, normal) - normal0;
  double x = arc.Radius * std::cos(double{arc.StartAngle}), y = arc.Radius * std::sin(double{arc.StartAngle});
  double p[3];
  for (int k = 0; k <= n; ++k) {
    p[first] = centre1 + x;
    p[second] = centre2 + y;
    p[normal] = normal0 + rise * (static_cast<double>(k) / n);
    if (k == 0)
      pen.MoveTo(scene.Device(p));
    else
      pen.LineTo(scene.Device(p));
    const double turned = x * c - y * s;
    y = x * s + y * c;
    x = turned;
  }
}

// The segments of one arc and, through `grid`, their vertices. Only the last end is kept;
// the others lie on the arc at k/n of its sweep, where the converter put them (to far less
// than a pixel), found by turning from one to the next.
void DrawArcSegments(Pen& pen, MarkGrid& grid, std::vector<DevicePoint>& marks, const Scene& scene, std::size_t i) {
  const PathMove& move = scene.path.Moves[i];
  const PathArc& arc = scene.path.Arcs[move.Arc];
  const PathPoint start = StartOf(scene.path, i);
  const std::size_t n = arc.SegmentCount;
  if (const Box box = ArcBox(scene, move, start, arc); pen.Covered(box.X0, box.Y0, box.X1, box.Y1)) {
    pen.Lift(scene.Device(arc.LastSegment));
    return;
  }
  const auto [first, second, normal] = AxesOf(arc.Plane);
  const double step = arc.SweepAngle / static_cast<double>(n);
  const double c = std::cos(step), s = std::sin(step);
  const double centre1 = arc.CentreFirst, centre2 = arc.CentreSecond;
  const double normal0 = Axis(start, normal), rise = Axis(move.End, normal) - normal0;
  double x = arc.Radius * std::cos(double{arc.StartAngle}), y = arc.Radius * std::sin(double{arc.StartAngle});
  double p[3];
  if (move.StartKnown) pen.MoveTo(scene.Device(start));
  for (std::size_t k = 1; k <= n; ++k) {
    if (k == n) {
      p[0] = arc.LastSegment.X, p[1] = arc.LastSegment.Y, p[2] = arc.LastSegment.Z;
    } else {
      const double turned = x * c - y * s;
      y = x * s + y * c;
      x = turned;
      p[first] = centre1 + x;
      p[second] = centre2 + y;
      p[normal] = normal0 + rise * (static_cast<double>(k) / static_cast<double>(n));
    }
    const DevicePoint d = scene.Device(p);
    if (k == 1 && !move.StartKnown)
      pen.MoveTo(d);
    else
      pen.LineTo(d);
    if (grid.Take(d)) marks.push_back(d);
  }
}

// The moves of one line (moves are recorded in line order).
std::pair<std::size_t, std::size_t> MovesOfLine(const Toolpath& path, std::int64_t line) {
  const auto from = std::lower_bound(path.Moves.begin(), path.Moves.end(), line,
                                     [](const PathMove& m, std::int64_t l) { return m.SourceLine < l; });
  auto to = from;
  while (to != path.Moves.end() && to->SourceLine == line) ++to;
  return {static_cast<std::size_t>(from - path.Moves.begin()), static_cast<std::size_t>(to - path.Moves.begin())};
}

}  // namespace

// Rapids first, then feeds and arcs over them: one path each, so that an SVG holds two
// path elements for the program however its moves alternate.
void DrawProgram(Canvas& canvas, const Scene& scene, double width) {
  for (const bool rapids : {true, false}) {
    Pen pen(canvas, scene.clip);
    pen.Use(rapids ? Stroke{kRapidColour, width, true} : Stroke{kProgramColour, width * 1.5, false});
    for (std::size_t i = 0; i < scene.path.Moves.size(); ++i)
      if ((scene.path.Moves[i].Kind == MoveKind::Rapid) == rapids) DrawProgramMove(pen, scene, i);
  }
}

void DrawSegments(Canvas& canvas, const Scene& scene, double width) {
  const double markSize = std::max(3.0, width * 3.0);
  // Vertices only where they stand apart: a mark every few pixels at most.
  MarkGrid grid(scene.clip, markSize * 1.5);
  std::vector<DevicePoint> marks;
  {
    Pen pen(canvas, scene.clip);
    pen.Use({kSegmentColour, width, false});
    for (std::size_t i = 0; i < scene.path.Moves.size(); ++i) {
      const PathMove& move = scene.path.Moves[i];
      if (move.Arc == kNoArc || scene.path.Arcs[move.Arc].SegmentCount == 0) continue;
      DrawArcSegments(pen, grid, marks, scene, i);
    }
  }
  if (!marks.empty()) canvas.Marks(marks.data(), marks.size(), markSize, kVertexColour);
}

void DrawNotes(Canvas& canvas, const Scene& scene, double text) {
  for (const std::int64_t line : scene.path.NotedLines) {
    const auto [from, to] = MovesOfLine(scene.path, line);
    for (std::size_t i = from; i < to; ++i) {
      const PathMove& move = scene.path.Moves[i];
      DevicePoint at = scene.Device(move.End);
      if (move.Arc != kNoArc && move.StartKnown) {
        double p[3];
        ArcPointAt(move, StartOf(scene.path, i), scene.path.Arcs[move.Arc], 0.5, p);
        at = scene.Device(p);
      }
      canvas.Ring(at, text * 0.5, {kNoteColour, 1.5, false});
      canvas.Text({at.X + text * 0.7, at.Y - text * 0.4}, std::to_string(line), text, kNoteColour);
    }
  }
}

void DrawError(Canvas& canvas, const Scene& scene, double width, double text) {
  const ErrorMarker& error = *scene.path.Error;
  const auto [from, to] = MovesOfLine(scene.path, error.SourceLine);
  {
    Pen pen(canvas, scene.clip);
    pen.Use({kErrorColour, width * 3.0, false});
    for (std::size_t i = from; i < to; ++i) DrawProgramMove(pen, scene, i);
  }
  if (!error.PositionKnown) return;
  const DevicePoint at = scene.Device(error.Position);
  canvas.Ring(at, text * 0.6, {kErrorColour, 2.5, false});
  canvas.Text({at.X + text * 0.8, at.Y + text * 1.2}, "line " + std::to_string(error.SourceLine), text, kErrorColour);
}

}  // namespace chordwright::preview
