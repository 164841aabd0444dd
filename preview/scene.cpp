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

// The part of an arc, as fractions of its sweep, that passes pixels its layer may not have
// drawn yet: outside the blocks the layer has filled. Found by walking in from each end a
// few pixels at a time; `chords`, the segments it is drawn with (0: the true arc), widen
// the look by how far they stray from the circle. Empty when drawing it adds nothing.
struct Span {
  double From = 0.0, To = 1.0;
  bool Empty() const { return From > To; }
};

Span OpenSpan(Pen& pen, const Scene& scene, const PathMove& move, const PathPoint& start, const PathArc& arc,
              std::size_t chords) {
  constexpr double kStep = 5.0;  // pixels: a pair of points and its margin stay within 2 x 2 blocks
  const auto [first, second, normal] = AxesOf(arc.Plane);
  const double radius = arc.Radius, sweep = arc.SweepAngle;
  const double normal0 = Axis(start, normal), rise = Axis(move.End, normal) - normal0;
  const double length = (std::fabs(sweep) * radius + std::fabs(rise)) * scene.view.Scale;
  if (!(length <= 4096.0 * kStep)) return {};
  const int m = std::max(1, static_cast<int>(std::ceil(length / kStep)));
  // A pixel for the rounding of drawn points, and how far a chord (of the walk or of the
  // segments) strays inside the circle.
  const double widest = chords > 0 ? std::max(std::fabs(sweep) / static_cast<double>(chords), std::fabs(sweep) / m)
                                   : std::fabs(sweep) / m;
  const double margin = 1.0 + radius * scene.view.Scale * (1.0 - std::cos(std::min(widest, kPi) / 2.0));
  if (!(margin <= 2.0 * kStep)) return {};
  const double step = sweep / m;
  const double c = std::cos(step), s = std::sin(step);
  // Walks from angle `from` by `turn` (one step either way), k from `k0` by `dk`; the fraction of
  // the first pair found open, or none.
  auto walk = [&](double from, double turn, int k0, int dk) -> int {
    double x = radius * std::cos(from), y = radius * std::sin(from);
    double p[3];
    DevicePoint last{};
    for (int i = 0, k = k0; i <= m; ++i, k += dk) {
      p[first] = arc.CentreFirst + x;
      p[second] = arc.CentreSecond + y;
      p[normal] = normal0 + rise * (static_cast<double>(k) / m);
      const DevicePoint d = scene.Device(p);
      if (i > 0 && !pen.Covered(std::min(d.X, last.X) - margin, std::min(d.Y, last.Y) - margin,
                                std::max(d.X, last.X) + margin, std::max(d.Y, last.Y) + margin))
        return k - dk;
      last = d;
      const double turned = x * c - y * turn;
      y = x * turn + y * c;
      x = turned;
    }
    return -1;
  };
  const int from = walk(arc.StartAngle, s, 0, 1);
  if (from < 0) return {1.0, 0.0};
  const int to = walk(double{arc.StartAngle} + sweep, -s, m, -1);
  return {static_cast<double>(from) / m, static_cast<double>(to + 1) / m};
}

// Whether an arc lies wholly outside the picture's part being drawn (a band of it): the box
// of its whole circle, without a sine or cosine.
bool OutsideClip(const Scene& scene, const PathMove& move, const PathPoint& start, const PathArc& arc) {
  const auto [first, second, normal] = AxesOf(arc.Plane);
  double low[3], high[3];
  low[first] = arc.CentreFirst - arc.Radius, high[first] = arc.CentreFirst + arc.Radius;
  low[second] = arc.CentreSecond - arc.Radius, high[second] = arc.CentreSecond + arc.Radius;
  low[normal] = std::min(Axis(start, normal), Axis(move.End, normal));
  high[normal] = std::max(Axis(start, normal), Axis(move.End, normal));
  const DevicePoint a = scene.Device(low), b = scene.Device(high);
  const double margin = 4.0;
  return std::max(a.X, b.X) < scene.clip.X - margin || std::min(a.X, b.X) > scene.clip.X + scene.clip.Width + margin ||
         std::max(a.Y, b.Y) < scene.clip.Y - margin || std::min(a.Y, b.Y) > scene.clip.Y + scene.clip.Height + margin;
}

// Whether an arc adds nothing to its layer: it lies outside the band being drawn (known only
// of an arc whose start is known), or within ground the layer has drawn already.
bool AddsNothing(Pen& pen, const Scene& scene, const PathMove& move, const PathPoint& start, const PathArc& arc) {
  if (move.StartKnown && OutsideClip(scene, move, start, arc)) return true;
  const Box box = ArcBox(scene, move, start, arc);
  return pen.Covered(box.X0, box.Y0, box.X1, box.Y1);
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
  if (AddsNothing(pen, scene, move, start, arc)) {
    pen.Lift(scene.Device(move.End));
    return;
  }
  // Only the part that may add a pixel is drawn: in a dense program, little of each arc.
  const Span open = OpenSpan(pen, scene, move, start, arc, 0);
  if (open.Empty()) {
    pen.Lift(scene.Device(move.End));
    return;
  }
  const double sweep = arc.SweepAngle, from = arc.StartAngle + open.From * sweep;
  if (arc.Plane == ArcPlaneOf(scene.options.Plane)) {
    // Drawn as a circle. y runs down on the device, so angles and sweep change sign.
    const DevicePoint centre = ToDevice(scene.view, arc.CentreFirst, arc.CentreSecond);
    const double radius = arc.Radius * scene.view.Scale;
    pen.MoveTo({centre.X + radius * std::cos(-from), centre.Y + radius * std::sin(-from)});
    pen.ArcTo(centre, radius, -from, -(open.To - open.From) * sweep);
  } else {
    // Seen edge-on or askew: points along the true arc, a couple of pixels apart.
    const double length = std::fabs(sweep) * arc.Radius * scene.view.Scale;
    const int n = static_cast<int>(std::clamp(std::ceil(length / 2.0), 1.0, 4096.0));
    const int k0 = static_cast<int>(std::floor(open.From * n)), k1 = static_cast<int>(std::ceil(open.To * n));
    // Turned from one point to the next: one sine and cosine for the arc.
    const auto [first, second, normal] = AxesOf(arc.Plane);
    const double step = sweep / n;
    const double c = std::cos(step), s = std::sin(step);
    const double normal0 = Axis(start, normal), rise = Axis(move.End, normal) - normal0;
    const double a0 = arc.StartAngle + k0 * step;
    double x = arc.Radius * std::cos(a0), y = arc.Radius * std::sin(a0);
    double p[3];
    for (int k = k0; k <= k1; ++k) {
      p[first] = arc.CentreFirst + x;
      p[second] = arc.CentreSecond + y;
      p[normal] = normal0 + rise * (static_cast<double>(k) / n);
      if (k == k0)
        pen.MoveTo(scene.Device(p));
      else
        pen.LineTo(scene.Device(p));
      const double turned = x * c - y * s;
      y = x * s + y * c;
      x = turned;
    }
  }
  if (open.To < 1.0) pen.Lift(scene.Device(move.End));
}

// The segments of one arc and, through `grid`, their vertices. Only the last end is kept;
// the others lie on the arc at k/n of its sweep, where the converter put them (to far less
// than a pixel), found by turning from one to the next.
void DrawArcSegments(Pen& pen, MarkGrid& grid, std::vector<DevicePoint>& marks, const Scene& scene, std::size_t i) {
  const PathMove& move = scene.path.Moves[i];
  const PathArc& arc = scene.path.Arcs[move.Arc];
  const PathPoint start = StartOf(scene.path, i);
  const std::size_t n = arc.SegmentCount;
  if (AddsNothing(pen, scene, move, start, arc)) {
    pen.Lift(scene.Device(arc.LastSegment));
    return;
  }
  // Only the segments that may add a pixel are drawn (all of them where the arc's start is
  // not known, or its last segment does not end on it).
  std::size_t k0 = 0, k1 = n;
  if (move.StartKnown) {
    double end[3];
    ArcPointAt(move, start, arc, 1.0, end);
    const DevicePoint a = scene.Device(end), b = scene.Device(arc.LastSegment);
    if (std::fabs(a.X - b.X) <= 1.0 && std::fabs(a.Y - b.Y) <= 1.0) {
      const Span open = OpenSpan(pen, scene, move, start, arc, n);
      if (open.Empty()) {
        pen.Lift(b);
        return;
      }
      k0 = std::min(n - 1, static_cast<std::size_t>(std::floor(open.From * static_cast<double>(n))));
      k1 = std::max(k0 + 1, std::min(n, static_cast<std::size_t>(std::ceil(open.To * static_cast<double>(n)))));
    }
  }
  const auto [first, second, normal] = AxesOf(arc.Plane);
  const double sweep = arc.SweepAngle, step = sweep / static_cast<double>(n);
  const double c = std::cos(step), s = std::sin(step);
  const double normal0 = Axis(start, normal), rise = Axis(move.End, normal) - normal0;
  const double a0 = arc.StartAngle + static_cast<double>(k0) * step;
  double x = arc.Radius * std::cos(a0), y = arc.Radius * std::sin(a0);
  double p[3];
  if (k0 > 0) {
    p[first] = arc.CentreFirst + x;
    p[second] = arc.CentreSecond + y;
    p[normal] = normal0 + rise * (static_cast<double>(k0) / static_cast<double>(n));
    pen.MoveTo(scene.Device(p));
  } else if (move.StartKnown) {
    pen.MoveTo(scene.Device(start));
  }
  for (std::size_t k = k0 + 1; k <= k1; ++k) {
    if (k == n) {
      p[0] = arc.LastSegment.X, p[1] = arc.LastSegment.Y, p[2] = arc.LastSegment.Z;
    } else {
      const double turned = x * c - y * s;
      y = x * s + y * c;
      x = turned;
      p[first] = arc.CentreFirst + x;
      p[second] = arc.CentreSecond + y;
      p[normal] = normal0 + rise * (static_cast<double>(k) / static_cast<double>(n));
    }
    const DevicePoint d = scene.Device(p);
    if (k == 1 && !move.StartKnown)
      pen.MoveTo(d);
    else
      pen.LineTo(d);
    if (grid.Take(d)) marks.push_back(d);
  }
  if (k1 < n) pen.Lift(scene.Device(arc.LastSegment));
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

// Rapids (and a printer's travel) first, then feeds and arcs over them: one path each, so
// that an SVG holds two path elements for the program however its moves alternate.
void DrawProgram(Canvas& canvas, const Scene& scene, double width) {
  for (const bool rapids : {true, false}) {
    Pen pen(canvas, scene.clip);
    pen.Use(rapids ? Stroke{kRapidColour, width, true} : Stroke{kProgramColour, width * 1.5, false});
    for (std::size_t i = 0; i < scene.path.Moves.size(); ++i)
      if (IsTravel(scene.path, scene.path.Moves[i]) == rapids) DrawProgramMove(pen, scene, i);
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

// Seen from the top, a hole drilled straight down is only a point: a ring marks each feed
// that goes only down Z, once for a place however many pecks go down there.
void DrawHoles(Canvas& canvas, const Scene& scene, double text) {
  if (scene.options.Plane != ViewPlane::XY) return;
  const double radius = text * kHoleRingShare;
  MarkGrid places(scene.clip, 1.0);
  for (std::size_t i = 0; i < scene.path.Moves.size(); ++i) {
    const PathMove& move = scene.path.Moves[i];
    if (move.Kind != MoveKind::Feed || !move.StartKnown || IsTravel(scene.path, move)) continue;
    const PathPoint start = StartOf(scene.path, i);
    if (start.X != move.End.X || start.Y != move.End.Y || !(move.End.Z < start.Z)) continue;
    const DevicePoint at = scene.Device(move.End);
    if (places.Take(at)) canvas.Ring(at, radius, {kProgramColour, 1.5, false});
  }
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
