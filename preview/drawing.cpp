// The one drawing code of the preview, for every canvas.
#include "preview/drawing.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace chordwright::preview {

namespace {

constexpr double kPi = 3.141592653589793;

constexpr Colour kBackground{255, 255, 255};
constexpr Colour kProgramColour{31, 78, 154};     // feeds and arcs, solid
constexpr Colour kRapidColour{128, 128, 128};     // rapids, dashed
constexpr Colour kSegmentColour{230, 120, 0};     // the segments written
constexpr Colour kVertexColour{190, 105, 0};
constexpr Colour kNoteColour{142, 36, 170};
constexpr Colour kErrorColour{220, 0, 0};
constexpr Colour kTextColour{30, 30, 30};

// What the view plane shows of a point: across and up.
struct Projection {
  int U = 0, V = 1;
};

Projection ProjectionOf(ViewPlane plane) {
  switch (plane) {
    case ViewPlane::XY: return {0, 1};
    case ViewPlane::XZ: return {0, 2};
    case ViewPlane::YZ: return {1, 2};
  }
  return {0, 1};
}

double Axis(const PathPoint& p, int axis) { return axis == 0 ? p.X : axis == 1 ? p.Y : p.Z; }

// An arc is drawn as a circle when its plane is the view's.
bool PlaneIsView(ArcPlane arc, ViewPlane view) {
  return (arc == ArcPlane::XY && view == ViewPlane::XY) || (arc == ArcPlane::XZ && view == ViewPlane::XZ) ||
         (arc == ArcPlane::YZ && view == ViewPlane::YZ);
}

void ArcAxes(ArcPlane plane, int& first, int& second, int& normal) {
  switch (plane) {
    case ArcPlane::XY: first = 0, second = 1, normal = 2; return;
    case ArcPlane::XZ: first = 0, second = 2, normal = 1; return;
    case ArcPlane::YZ: first = 1, second = 2, normal = 0; return;
  }
  first = 0, second = 1, normal = 2;
}

// The point of an arc at `t` (0 start, 1 end of its sweep), in mm.
void ArcPointAt(const PathMove& move, const PathArc& arc, double t, double out[3]) {
  int first, second, normal;
  ArcAxes(arc.Plane, first, second, normal);
  const double a = arc.StartAngle + arc.SweepAngle * t;
  out[first] = Axis(arc.Centre, first) + arc.Radius * std::cos(a);
  out[second] = Axis(arc.Centre, second) + arc.Radius * std::sin(a);
  out[normal] = Axis(move.Start, normal) + (Axis(move.End, normal) - Axis(move.Start, normal)) * t;
}

// Fixed decimals without the sign of a zero: -0.0001 to 3 decimals gives 0.000.
std::string Fixed(double v, int decimals) {
  char buffer[400];  // the widest double in fixed form, with its decimals
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "?";
  std::string s(buffer, r.ptr);
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

// The pixels a layer has drawn already: a line or arc that adds none is left out, so a
// program that goes over the same ground many times costs what the picture shows. Kept in
// blocks of 8 x 8 pixels, one bit each: a line that stays in full blocks is passed over
// block by block, not pixel by pixel (dense programs fill most of their blocks).
struct Coverage {
  Coverage(int width, int height)
      : width(width),
        height(height),
        columns((width + 7) / 8),
        rows((height + 7) / 8),
        blocks(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0) {
    // Pixels beyond the picture count as taken, so the blocks at its edges can fill up.
    for (int by = 0; by < rows; ++by)
      for (int bx = 0; bx < columns; ++bx)
        for (int i = 0; i < 64; ++i)
          if (bx * 8 + (i & 7) >= width || by * 8 + (i >> 3) >= height) Block(bx, by) |= std::uint64_t{1} << i;
  }

  std::uint64_t& Block(int bx, int by) {
    return blocks[static_cast<std::size_t>(by) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(bx)];
  }
  static bool InBlock(double v, int block) { return v >= block * 8.0 && v < block * 8.0 + 8.0; }

  // Takes the pixels under the points; true when one of them was free. Points off the
  // picture count as taken.
  bool Take(double x, double y) {
    if (!(x >= 0.0 && y >= 0.0 && x < width && y < height)) return false;
    const int ix = static_cast<int>(x), iy = static_cast<int>(y);
    std::uint64_t& block = Block(ix >> 3, iy >> 3);
    const std::uint64_t bit = std::uint64_t{1} << (((iy & 7) << 3) | (ix & 7));
    if (block & bit) return false;
    block |= bit;
    return true;
  }

  // Whether every block a box (in pixels) touches is full. Boxes of more than `most`
  // blocks are not looked at: false.
  bool FullUnder(double x0, double y0, double x1, double y1, int most = 4) {
    constexpr double kSlack = 1e-6;  // samples may stray from the box by a rounding
    if (!(x0 <= x1 && y0 <= y1)) return false;  // not finite
    if (x1 + kSlack < 0.0 || y1 + kSlack < 0.0 || x0 - kSlack >= width || y0 - kSlack >= height)
      return true;  // wholly off the picture: nothing to take there
    const int bx0 = static_cast<int>(std::clamp(x0 - kSlack, 0.0, width - 1.0)) >> 3;
    const int by0 = static_cast<int>(std::clamp(y0 - kSlack, 0.0, height - 1.0)) >> 3;
    const int bx1 = static_cast<int>(std::clamp(x1 + kSlack, 0.0, width - 1.0)) >> 3;
    const int by1 = static_cast<int>(std::clamp(y1 + kSlack, 0.0, height - 1.0)) >> 3;
    if ((bx1 - bx0 + 1) * (by1 - by0 + 1) > most) return false;
    for (int by = by0; by <= by1; ++by)
      for (int bx = bx0; bx <= bx1; ++bx)
        if (Block(bx, by) != kFull) return false;
    return true;
  }

  bool TakeLine(DevicePoint a, DevicePoint b) {
    const double n = std::ceil(std::max(std::fabs(b.X - a.X), std::fabs(b.Y - a.Y)));
    if (!(n <= kMostSamples)) return true;  // very long (or not finite): drawn, clipped by the canvas
    const double left = std::min(a.X, b.X), right = std::max(a.X, b.X);
    const double top = std::min(a.Y, b.Y), bottom = std::max(a.Y, b.Y);
    if (right < 0.0 || bottom < 0.0 || left >= width || top >= height) return false;  // wholly off the picture
    if (FullUnder(left, top, right, bottom)) return false;
    const double stepX = n > 0.0 ? (b.X - a.X) / n : 0.0, stepY = n > 0.0 ? (b.Y - a.Y) / n : 0.0;
    bool fresh = false;
    for (double k = 0; k <= n; k += 1.0) {
      const double x = a.X + stepX * k, y = a.Y + stepY * k;
      if (!(x >= 0.0 && y >= 0.0 && x < width && y < height)) continue;
      const int bx = static_cast<int>(x) >> 3, by = static_cast<int>(y) >> 3;
      if (Block(bx, by) == kFull) {
        // On to the last sample before the line leaves this block: those between are in it
        // (each at least a step from the block's edge, far beyond any rounding).
        double leave = n;
        if (stepX > 0.0) leave = std::min(leave, (bx * 8.0 + 8.0 - a.X) / stepX);
        if (stepX < 0.0) leave = std::min(leave, (bx * 8.0 - a.X) / stepX);
        if (stepY > 0.0) leave = std::min(leave, (by * 8.0 + 8.0 - a.Y) / stepY);
        if (stepY < 0.0) leave = std::min(leave, (by * 8.0 - a.Y) / stepY);
        const double next = std::floor(leave) - 1.0;
        if (next > k) k = next;
        continue;
      }
      fresh |= Take(x, y);
    }
    return fresh;
  }
  bool TakeArc(DevicePoint centre, double radius, double start, double sweep) {
    const double n = std::ceil(radius * std::fabs(sweep));
    if (!(n <= kMostSamples)) return true;
    if (FullUnder(centre.X - radius, centre.Y - radius, centre.X + radius, centre.Y + radius)) return false;
    // Points a pixel apart, turned from one to the next (a pixel or so of drift at most).
    const double step = n > 0.0 ? sweep / n : 0.0;
    const double c = std::cos(step), s = std::sin(step);
    double x = radius * std::cos(start), y = radius * std::sin(start);
    bool fresh = false;
    for (double k = 0; k <= n; k += 1.0) {
      fresh |= Take(centre.X + x, centre.Y + y);
      const double turned = x * c - y * s;
      y = x * s + y * c;
      x = turned;
    }
    return fresh;
  }

  static constexpr double kMostSamples = 16384.0;
  static constexpr std::uint64_t kFull = ~std::uint64_t{0};
  int width, height, columns, rows;
  std::vector<std::uint64_t> blocks;
};

// A path on the canvas that leaves out points within a pixel of the last one drawn and
// lines that add no pixel, starts a new piece only where the pen really lifts, and skips
// lines wholly outside the picture.
struct Pen {
  Pen(Canvas& canvas, const DeviceBox& clip)
      : canvas(canvas), clip(clip), coverage(static_cast<int>(clip.Width), static_cast<int>(clip.Height)) {}
  ~Pen() { End(); }

  void Use(const Stroke& s) {
    if (open && s.Ink.R == stroke.Ink.R && s.Ink.G == stroke.Ink.G && s.Ink.B == stroke.Ink.B &&
        s.Width == stroke.Width && s.Dashed == stroke.Dashed)
      return;
    End();
    stroke = s;
    canvas.BeginPath(stroke);
    open = true;
    placed = false;
  }

  void MoveTo(DevicePoint p) {
    if (placed && Near(p, Current(), 0.5)) return;
    Lift(p);
    placed = true;
  }

  void LineTo(DevicePoint p) {
    if (!placed) return MoveTo(p);
    if (Outside(Current(), p)) return Lift(p);
    if (Near(p, last, 1.0)) {
      pending = p;
      hasPending = true;
      return;
    }
    hasPending = false;
    Line(last, p);
  }

  // Along a circle from the current point (at `start` about `centre`).
  void ArcTo(DevicePoint centre, double radius, double start, double sweep) {
    const DevicePoint end{centre.X + radius * std::cos(start + sweep), centre.Y + radius * std::sin(start + sweep)};
    if (radius * std::fabs(sweep) < 1.0 || !placed) return LineTo(end);
    if (centre.X + radius < clip.X || centre.X - radius > clip.X + clip.Width || centre.Y + radius < clip.Y ||
        centre.Y - radius > clip.Y + clip.Height)
      return Lift(end);
    Flush();
    if (!coverage.TakeArc({centre.X - clip.X, centre.Y - clip.Y}, radius, start, sweep)) return Lift(end);
    if (!started) canvas.MoveTo(last);
    canvas.ArcTo(centre, radius, start, sweep);
    started = true;
    last = end;
  }

  // Whether everything within the box (device pixels) is drawn already in this layer: a
  // move that stays in it adds nothing and can be passed over with Lift.
  bool Covered(double x0, double y0, double x1, double y1) {
    return coverage.FullUnder(x0 - clip.X, y0 - clip.Y, x1 - clip.X, y1 - clip.Y, kMostBlocks);
  }
  static constexpr int kMostBlocks = 256;

  void End() {
    if (!open) return;
    Flush();
    canvas.EndPath();
    open = false;
    placed = false;
    started = false;
  }

  static bool Near(DevicePoint a, DevicePoint b, double d) { return std::fabs(a.X - b.X) < d && std::fabs(a.Y - b.Y) < d; }
  DevicePoint Current() const { return hasPending ? pending : last; }

  void Line(DevicePoint a, DevicePoint b) {
    if (!coverage.TakeLine({a.X - clip.X, a.Y - clip.Y}, {b.X - clip.X, b.Y - clip.Y})) {
      started = false;
      last = b;
      return;
    }
    if (!started) canvas.MoveTo(a);
    canvas.LineTo(b);
    started = true;
    last = b;
  }

  void Flush() {
    if (!hasPending) return;
    hasPending = false;
    Line(last, pending);
  }

  void Lift(DevicePoint p) {
    Flush();
    started = false;
    last = p;
  }

  // Both ends beyond one side of the picture (with a little room for line widths).
  bool Outside(DevicePoint a, DevicePoint b) const {
    const double m = 4.0;
    return (a.X < clip.X - m && b.X < clip.X - m) || (a.Y < clip.Y - m && b.Y < clip.Y - m) ||
           (a.X > clip.X + clip.Width + m && b.X > clip.X + clip.Width + m) ||
           (a.Y > clip.Y + clip.Height + m && b.Y > clip.Y + clip.Height + m) || !std::isfinite(a.X + a.Y + b.X + b.Y);
  }

  Canvas& canvas;
  DeviceBox clip;
  Coverage coverage;
  Stroke stroke;
  bool open = false;     // a canvas path is begun
  bool placed = false;   // the pen has a position (last)
  bool started = false;  // the canvas's current piece ends at `last`
  DevicePoint last, pending;
  bool hasPending = false;
};

struct Scene {
  const Toolpath& path;
  const DrawOptions& options;
  ViewTransform view;
  Projection projection;
  DeviceBox clip;

  DevicePoint Device(const PathPoint& p) const { return ToDevice(view, Axis(p, projection.U), Axis(p, projection.V)); }
  DevicePoint Device(const double p[3]) const { return ToDevice(view, p[projection.U], p[projection.V]); }
};

// The box (device pixels) that holds an arc, its chords and its ends as written.
struct Box {
  double X0 = std::numeric_limits<double>::infinity(), Y0 = X0;
  double X1 = -std::numeric_limits<double>::infinity(), Y1 = X1;
  void Add(DevicePoint p) {
    X0 = std::min(X0, p.X), X1 = std::max(X1, p.X);
    Y0 = std::min(Y0, p.Y), Y1 = std::max(Y1, p.Y);
  }
};

Box ArcBox(const Scene& scene, const PathMove& move, const PathArc& arc) {
  int first, second, normal;
  ArcAxes(arc.Plane, first, second, normal);
  // In the arc's plane: its ends and the quarter points it passes; along the normal, its ends.
  double low[3], high[3];
  const double ends[2] = {arc.StartAngle, arc.StartAngle + arc.SweepAngle};
  const double c1 = Axis(arc.Centre, first), c2 = Axis(arc.Centre, second);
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
  low[normal] = std::min(Axis(move.Start, normal), Axis(move.End, normal));
  high[normal] = std::max(Axis(move.Start, normal), Axis(move.End, normal));
  Box box;
  box.Add(scene.Device(low));
  box.Add(scene.Device(high));
  box.Add(scene.Device(move.Start));
  box.Add(scene.Device(arc.LastSegment));
  // A pixel of room for the rounding of drawn points.
  box.X0 -= 1.0, box.Y0 -= 1.0, box.X1 += 1.0, box.Y1 += 1.0;
  return box;
}

// One move of the program, as the program means it.
void DrawProgramMove(Pen& pen, const Scene& scene, const PathMove& move) {
  if (!move.StartKnown) {
    pen.MoveTo(scene.Device(move.End));
    return;
  }
  pen.MoveTo(scene.Device(move.Start));
  if (move.Arc == kNoArc) {
    pen.LineTo(scene.Device(move.End));
    return;
  }
  const PathArc& arc = scene.path.Arcs[move.Arc];
  if (!(arc.Radius > 0.0f)) {
    pen.LineTo(scene.Device(move.End));
    return;
  }
  if (const Box box = ArcBox(scene, move, arc); pen.Covered(box.X0, box.Y0, box.X1, box.Y1)) {
    pen.Lift(scene.Device(move.End));
    return;
  }
  if (PlaneIsView(arc.Plane, scene.options.Plane)) {
    // y runs down on the device, so angles and sweep change sign.
    int first, second, normal;
    ArcAxes(arc.Plane, first, second, normal);
    const DevicePoint centre = ToDevice(scene.view, Axis(arc.Centre, first), Axis(arc.Centre, second));
    const double radius = arc.Radius * scene.view.Scale;
    const double start = -arc.StartAngle;
    pen.MoveTo({centre.X + radius * std::cos(start), centre.Y + radius * std::sin(start)});
    pen.ArcTo(centre, radius, start, -arc.SweepAngle);
    return;
  }
  // Seen edge-on or askew: points along the true arc, a couple of pixels apart.
  const double length = std::fabs(arc.SweepAngle) * arc.Radius * scene.view.Scale;
  const int n = static_cast<int>(std::clamp(std::ceil(length / 2.0), 1.0, 4096.0));
  // Turned from one point to the next: one sine and cosine for the arc.
  int first, second, normal;
  ArcAxes(arc.Plane, first, second, normal);
  const double step = arc.SweepAngle / n;
  const double c = std::cos(step), s = std::sin(step);
  const double centre1 = Axis(arc.Centre, first), centre2 = Axis(arc.Centre, second);
  const double normal0 = Axis(move.Start, normal), rise = Axis(move.End, normal) - normal0;
  double x = arc.Radius * std::cos(arc.StartAngle), y = arc.Radius * std::sin(arc.StartAngle);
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

// Rapids first, then feeds and arcs over them: one path each, so that an SVG holds two
// path elements for the program however its moves alternate.
void DrawProgram(Canvas& canvas, const Scene& scene, double width) {
  for (const bool rapids : {true, false}) {
    Pen pen(canvas, scene.clip);
    pen.Use(rapids ? Stroke{kRapidColour, width, true} : Stroke{kProgramColour, width * 1.5, false});
    for (const PathMove& move : scene.path.Moves)
      if ((move.Kind == MoveKind::Rapid) == rapids) DrawProgramMove(pen, scene, move);
  }
}

// Marks at most one vertex in every few pixels.
struct MarkGrid {
  MarkGrid(const DeviceBox& clip, double cell) : clip(clip), cell(cell) {
    columns = static_cast<std::size_t>(std::max(1.0, std::ceil(clip.Width / cell) + 1));
    rows = static_cast<std::size_t>(std::max(1.0, std::ceil(clip.Height / cell) + 1));
    taken.assign(columns * rows, false);
  }
  bool Take(DevicePoint p) {
    if (!(p.X >= clip.X && p.Y >= clip.Y && p.X <= clip.X + clip.Width && p.Y <= clip.Y + clip.Height)) return false;
    const std::size_t c = static_cast<std::size_t>((p.X - clip.X) / cell);
    const std::size_t r = static_cast<std::size_t>((p.Y - clip.Y) / cell);
    const std::size_t i = std::min(r, rows - 1) * columns + std::min(c, columns - 1);
    if (taken[i]) return false;
    taken[i] = true;
    return true;
  }
  DeviceBox clip;
  double cell;
  std::size_t columns = 1, rows = 1;
  std::vector<bool> taken;
};

// The segments of one arc and, through `grid`, their vertices. Only the last end is kept;
// the others lie on the arc at k/n of its sweep, where the converter put them (to far less
// than a pixel), found by turning from one to the next.
void DrawArcSegments(Pen& pen, MarkGrid& grid, std::vector<DevicePoint>& marks, const Scene& scene,
                     const PathMove& move, const PathArc& arc) {
  const std::size_t n = arc.SegmentCount;
  if (const Box box = ArcBox(scene, move, arc); pen.Covered(box.X0, box.Y0, box.X1, box.Y1)) {
    pen.Lift(scene.Device(arc.LastSegment));
    return;
  }
  int first, second, normal;
  ArcAxes(arc.Plane, first, second, normal);
  const double step = arc.SweepAngle / static_cast<double>(n);
  const double c = std::cos(step), s = std::sin(step);
  const double centre1 = Axis(arc.Centre, first), centre2 = Axis(arc.Centre, second);
  const double normal0 = Axis(move.Start, normal), rise = Axis(move.End, normal) - normal0;
  double x = arc.Radius * std::cos(arc.StartAngle), y = arc.Radius * std::sin(arc.StartAngle);
  double p[3];
  if (move.StartKnown) pen.MoveTo(scene.Device(move.Start));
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

void DrawSegments(Canvas& canvas, const Scene& scene, double width) {
  const double markSize = std::max(3.0, width * 3.0);
  // Vertices only where they stand apart: a mark every few pixels at most.
  MarkGrid grid(scene.clip, markSize * 1.5);
  std::vector<DevicePoint> marks;
  {
    Pen pen(canvas, scene.clip);
    pen.Use({kSegmentColour, width, false});
    for (const PathMove& move : scene.path.Moves) {
      if (move.Arc == kNoArc) continue;
      const PathArc& arc = scene.path.Arcs[move.Arc];
      if (arc.SegmentCount == 0) continue;
      DrawArcSegments(pen, grid, marks, scene, move, arc);
    }
  }
  if (!marks.empty()) canvas.Marks(marks.data(), marks.size(), markSize, kVertexColour);
}

// The moves of one line (moves are recorded in line order).
std::pair<std::size_t, std::size_t> MovesOfLine(const Toolpath& path, std::int64_t line) {
  const auto from = std::lower_bound(path.Moves.begin(), path.Moves.end(), line,
                                     [](const PathMove& m, std::int64_t l) { return m.SourceLine < l; });
  auto to = from;
  while (to != path.Moves.end() && to->SourceLine == line) ++to;
  return {static_cast<std::size_t>(from - path.Moves.begin()), static_cast<std::size_t>(to - path.Moves.begin())};
}

void DrawNotes(Canvas& canvas, const Scene& scene, double text) {
  for (const std::int64_t line : scene.path.NotedLines) {
    const auto [from, to] = MovesOfLine(scene.path, line);
    for (std::size_t i = from; i < to; ++i) {
      const PathMove& move = scene.path.Moves[i];
      DevicePoint at = scene.Device(move.End);
      if (move.Arc != kNoArc && move.StartKnown) {
        double p[3];
        ArcPointAt(move, scene.path.Arcs[move.Arc], 0.5, p);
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
    for (std::size_t i = from; i < to; ++i) DrawProgramMove(pen, scene, scene.path.Moves[i]);
  }
  if (!error.PositionKnown) return;
  const DevicePoint at = scene.Device(error.Position);
  canvas.Ring(at, text * 0.6, {kErrorColour, 2.5, false});
  canvas.Text({at.X + text * 0.8, at.Y + text * 1.2}, "line " + std::to_string(error.SourceLine), text, kErrorColour);
}

// 1, 2 or 5 times a power of ten, at most `most`.
double RoundLength(double most) {
  const double power = std::pow(10.0, std::floor(std::log10(most)));
  for (const double step : {5.0, 2.0, 1.0})
    if (step * power <= most) return step * power;
  return power;
}

std::string LengthText(double mm) {
  const int decimals = mm >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(mm)));
  return Fixed(mm, std::min(decimals, 6)) + " mm";
}

void DrawScaleBar(Canvas& canvas, const Scene& scene, double x, double y, double text) {
  if (!(scene.view.Scale > 0.0) || !std::isfinite(scene.view.Scale)) return;
  const double mm = RoundLength(scene.clip.Width / 5.0 / scene.view.Scale);
  const double length = mm * scene.view.Scale;
  canvas.BeginPath({kTextColour, 2.0, false});
  canvas.MoveTo({x, y - text * 0.4});
  canvas.LineTo({x, y});
  canvas.LineTo({x + length, y});
  canvas.LineTo({x + length, y - text * 0.4});
  canvas.EndPath();
  canvas.Text({x + length + text * 0.5, y}, LengthText(mm), text, kTextColour);
}

std::string ExtentsText(const Extents& e) {
  if (e.Empty()) return "Extents: no moves";
  std::string s = "Extents:";
  const char* names[3] = {" X ", "  Y ", "  Z "};
  for (int a = 0; a < 3; ++a)
    s += names[a] + (e.AxisEmpty(a) ? std::string("not set") : Fixed(e.Min[a], 3) + " to " + Fixed(e.Max[a], 3));
  return s + " mm";
}

void DrawKey(Canvas& canvas, double x, double y, double text, double width) {
  struct Entry {
    Stroke stroke;
    const char* name;
  };
  const Entry entries[] = {{{kProgramColour, width * 1.5, false}, "program (feeds, arcs)"},
                           {{kRapidColour, width, true}, "rapids"},
                           {{kSegmentColour, width, false}, "segments written"}};
  for (const Entry& e : entries) {
    canvas.BeginPath(e.stroke);
    canvas.MoveTo({x, y - text * 0.35});
    canvas.LineTo({x + text * 2.5, y - text * 0.35});
    canvas.EndPath();
    canvas.Text({x + text * 3.0, y}, e.name, text, kTextColour);
    y += text * 1.4;
  }
}

void DrawLegend(Canvas& canvas, const Scene& scene, double text, double width) {
  const Toolpath& path = scene.path;
  const Summary& s = path.Totals;
  const double margin = text;
  const double line = text * 1.4;
  double y = margin + text;
  const char* views[] = {"XY (top)", "XZ (front)", "YZ (side)"};
  canvas.Text({margin, y}, "Lines: " + std::to_string(s.Lines) + "   Arcs: " + std::to_string(s.Arcs) +
                               "   Segments: " + std::to_string(s.Segments),
              text, kTextColour);
  y += line;
  std::string limits = "Limits: segment length " + s.MaxSegmentLengthText + " mm, angle " + s.MaxAngleText + " degrees";
  if (!s.MaxDeviationText.empty()) limits += ", deviation " + s.MaxDeviationText + " mm";
  canvas.Text({margin, y}, limits, text, kTextColour);
  y += line;
  canvas.Text({margin, y}, "Running time: " + s.RunningTimeText, text, kTextColour);
  y += line;
  std::string view = std::string("View: ") + views[static_cast<int>(scene.options.Plane)];
  if (!path.NotedLines.empty()) view += "   Arcs with notes are marked with their line numbers";
  canvas.Text({margin, y}, view, text, kTextColour);
  if (path.Error) {
    y += line;
    canvas.Text({margin, y}, "Error on line " + std::to_string(path.Error->SourceLine) + ": " + path.Error->Text, text,
                kErrorColour);
  }
  DrawKey(canvas, scene.options.Width * 0.62, margin + text, text, width);

  const double bottom = scene.options.Height - margin;
  DrawScaleBar(canvas, scene, margin, bottom - line, text);
  canvas.Text({margin, bottom}, ExtentsText(path.Bounds), text, kTextColour);
}

double TextSize(const DrawOptions& o) { return std::clamp(std::min(o.Width, o.Height) / 66.0, 9.0, 18.0); }

}  // namespace

DeviceBox DrawingArea(const DrawOptions& options) {
  const double text = TextSize(options);
  const double margin = text;
  const double top = options.ShowLegend ? margin + text * 1.4 * 5 + text : margin;
  const double bottom = options.ShowLegend ? margin + text * 1.4 * 2 + text : margin;
  return {margin, top, std::max(1.0, options.Width - 2 * margin), std::max(1.0, options.Height - top - bottom)};
}

ViewTransform FitView(const Toolpath& path, ViewPlane plane, const DeviceBox& area) {
  ViewTransform view;
  const Projection p = ProjectionOf(plane);
  const Extents& e = path.Bounds;
  if (e.Empty()) {
    view.OffsetX = area.X + area.Width / 2;
    view.OffsetY = area.Y + area.Height / 2;
    return view;
  }
  // An axis the program never set shows at 0.
  const double minU = e.AxisEmpty(p.U) ? 0.0 : e.Min[p.U], minV = e.AxisEmpty(p.V) ? 0.0 : e.Min[p.V];
  const double du = e.AxisEmpty(p.U) ? 0.0 : e.Max[p.U] - minU, dv = e.AxisEmpty(p.V) ? 0.0 : e.Max[p.V] - minV;
  double scale = std::min(du > 0 ? area.Width / du : HUGE_VAL, dv > 0 ? area.Height / dv : HUGE_VAL);
  if (!std::isfinite(scale) || !(scale > 0)) scale = std::min(area.Width, area.Height) / 10.0;  // a point: 10 mm across
  view.Scale = scale;
  view.OffsetX = area.X + area.Width / 2 - scale * (minU + du / 2);
  view.OffsetY = area.Y + area.Height / 2 + scale * (minV + dv / 2);
  return view;
}

void ZoomAbout(ViewTransform& view, double factor, DevicePoint pointer) {
  view.OffsetX = pointer.X - (pointer.X - view.OffsetX) * factor;
  view.OffsetY = pointer.Y - (pointer.Y - view.OffsetY) * factor;
  view.Scale *= factor;
}

void PanBy(ViewTransform& view, double dx, double dy) {
  view.OffsetX += dx;
  view.OffsetY += dy;
}

void DrawToolpath(Canvas& canvas, const Toolpath& path, const DrawOptions& options) {
  const double text = TextSize(options);
  const double width = 1.0;
  const DeviceBox area = DrawingArea(options);
  Scene scene{path, options, options.View ? *options.View : FitView(path, options.Plane, area),
              ProjectionOf(options.Plane), DeviceBox{0, 0, double(options.Width), double(options.Height)}};
  canvas.FillBox(0, 0, options.Width, options.Height, kBackground, 1.0);
  if (options.ShowProgram) DrawProgram(canvas, scene, width);
  if (options.ShowSegments) DrawSegments(canvas, scene, width);
  DrawNotes(canvas, scene, text);
  if (path.Error) DrawError(canvas, scene, width, text);
  if (options.ShowLegend) DrawLegend(canvas, scene, text, width);
}

namespace {

double DistanceToLine(DevicePoint p, DevicePoint a, DevicePoint b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double lengthSquared = dx * dx + dy * dy;
  double t = lengthSquared > 0.0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / lengthSquared : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.X - (a.X + t * dx), p.Y - (a.Y + t * dy));
}

}  // namespace

std::optional<std::size_t> MoveAt(const Toolpath& path, ViewPlane plane, const ViewTransform& view,
                                  DevicePoint pointer, double reach) {
  const Projection projection = ProjectionOf(plane);
  auto device = [&](const double p[3]) { return ToDevice(view, p[projection.U], p[projection.V]); };
  std::optional<std::size_t> nearest;
  double best = reach;
  for (std::size_t i = 0; i < path.Moves.size(); ++i) {
    const PathMove& move = path.Moves[i];
    if (!move.StartKnown) continue;
    double distance;
    if (move.Arc == kNoArc || !(path.Arcs[move.Arc].Radius > 0.0f)) {
      const double a[3] = {move.Start.X, move.Start.Y, move.Start.Z};
      const double b[3] = {move.End.X, move.End.Y, move.End.Z};
      distance = DistanceToLine(pointer, device(a), device(b));
    } else {
      // Along the true arc, a few pixels at a time.
      const PathArc& arc = path.Arcs[move.Arc];
      const double length = std::fabs(arc.SweepAngle) * arc.Radius * view.Scale;
      const int n = static_cast<int>(std::clamp(std::ceil(length / 4.0), 1.0, 1024.0));
      double p[3];
      ArcPointAt(move, arc, 0.0, p);
      DevicePoint from = device(p);
      distance = HUGE_VAL;
      for (int k = 1; k <= n; ++k) {
        ArcPointAt(move, arc, static_cast<double>(k) / n, p);
        const DevicePoint to = device(p);
        distance = std::min(distance, DistanceToLine(pointer, from, to));
        from = to;
      }
    }
    if (distance <= best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

std::optional<std::pair<int, int>> ParsePreviewSize(std::string_view text) {
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  int w = 0, h = 0;
  const auto a = std::from_chars(text.data(), text.data() + x, w);
  const auto b = std::from_chars(text.data() + x + 1, text.data() + text.size(), h);
  if (a.ec != std::errc() || a.ptr != text.data() + x || b.ec != std::errc() || b.ptr != text.data() + text.size())
    return std::nullopt;
  if (w < 16 || h < 16 || w > 16384 || h > 16384) return std::nullopt;
  return std::pair{w, h};
}

std::optional<ViewPlane> ParseViewPlane(std::string_view text) {
  if (text == "xy") return ViewPlane::XY;
  if (text == "xz") return ViewPlane::XZ;
  if (text == "yz") return ViewPlane::YZ;
  return std::nullopt;
}

}  // namespace chordwright::preview
