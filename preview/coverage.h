// Thinning what is drawn: the pixels a layer has covered, a pen that leaves out what adds
// no pixel, and a grid that keeps vertex marks apart. Used by the scene for every canvas.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "preview/canvas.h"
#include "preview/view.h"

namespace chordwright::preview {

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
// Marks at most one vertex in every few pixels.
// The cells lie on the whole picture's grid, whatever part of it is drawn, and a point a
// cell beyond the part is taken too (its mark may reach into the part): a band of the
// picture keeps the marks the whole picture keeps there.
struct MarkGrid {
  MarkGrid(const DeviceBox& clip, double cell) : clip(clip), cell(cell) {
    firstColumn = std::floor(clip.X / cell) - 1.0;
    firstRow = std::floor(clip.Y / cell) - 1.0;
    columns = static_cast<std::size_t>(std::max(1.0, std::floor((clip.X + clip.Width) / cell) + 2.0 - firstColumn));
    rows = static_cast<std::size_t>(std::max(1.0, std::floor((clip.Y + clip.Height) / cell) + 2.0 - firstRow));
    taken.assign(columns * rows, false);
  }
  bool Take(DevicePoint p) {
    if (!(p.X >= clip.X - cell && p.Y >= clip.Y - cell && p.X <= clip.X + clip.Width + cell &&
          p.Y <= clip.Y + clip.Height + cell))
      return false;
    const double c = std::floor(p.X / cell) - firstColumn, r = std::floor(p.Y / cell) - firstRow;
    const std::size_t i = std::min(static_cast<std::size_t>(std::max(r, 0.0)), rows - 1) * columns +
                          std::min(static_cast<std::size_t>(std::max(c, 0.0)), columns - 1);
    if (taken[i]) return false;
    taken[i] = true;
    return true;
  }
  DeviceBox clip;
  double cell;
  double firstColumn = 0.0, firstRow = 0.0;  // of the whole picture's grid, at the cell before the part
  std::size_t columns = 1, rows = 1;
  std::vector<bool> taken;
};

}  // namespace chordwright::preview
