/*
 * Measures in device pixels how far the pointer is from each move whose start is known, and keeps
 * the nearest. A straight move is measured as one segment and an arc as a chain of short chords,
 * both through the same point-to-segment distance.
 */
#include "preview/hit_test.h"

#include <algorithm>
#include <cmath>

namespace chordwright::preview {

namespace {

double DistanceToLine(DevicePoint p, DevicePoint a, DevicePoint b) {
  const double dx = b.X - a.X, dy = b.Y - a.Y;
  const double lengthSquared = dx * dx + dy * dy;
  // Beyond an end, the distance is to that end: for (13, 4) and the segment (0, 0) to (10, 0), t
  // is 1.3, clamped to 1, giving 5.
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
    const PathPoint start = StartOf(path, i);
    // kNoArc is ruled out before it could index Arcs; an arc without a positive radius is measured
    // as a straight line.
    if (move.Arc == kNoArc || !(path.Arcs[move.Arc].Radius > 0.0f)) {
      const double a[3] = {start.X, start.Y, start.Z};
      const double b[3] = {move.End.X, move.End.Y, move.End.Z};
      distance = DistanceToLine(pointer, device(a), device(b));
    } else {
      // Along the true arc, a few pixels at a time.
      const PathArc& arc = path.Arcs[move.Arc];
      const double length = std::fabs(double{arc.SweepAngle}) * arc.Radius * view.Scale;
      // 100 pixels of arc give 25 chords; clamping before the cast keeps a huge length within int.
      const int n = static_cast<int>(std::clamp(std::ceil(length / 4.0), 1.0, 1024.0));
      double p[3];
      ArcPointAt(move, start, arc, 0.0, p);
      DevicePoint from = device(p);
      distance = HUGE_VAL;
      for (int k = 1; k <= n; ++k) {
        ArcPointAt(move, start, arc, static_cast<double>(k) / n, p);
        const DevicePoint to = device(p);
        distance = std::min(distance, DistanceToLine(pointer, from, to));
        from = to;
      }
    }
    // As best starts at reach, a move exactly that far away still counts.
    if (distance <= best) {
      best = distance;
      nearest = i;
    }
  }
  return nearest;
}

}  // namespace chordwright::preview
