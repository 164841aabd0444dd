// The view's arithmetic.
#include "preview/view.h"

#include <algorithm>
#include <cmath>

namespace chordwright::preview {

// The direction comes from the sign of SweepAngle alone; Clockwise is not read, and t is not
// clamped to 0..1.
void ArcPointAt(const PathMove& move, const PathPoint& start, const PathArc& arc, double t, double out[3]) {
  const auto [first, second, normal] = AxesOf(arc.Plane);
  const double a = double{arc.StartAngle} + double{arc.SweepAngle} * t;
  out[first] = arc.CentreFirst + arc.Radius * std::cos(a);
  out[second] = arc.CentreSecond + arc.Radius * std::sin(a);
  // Off the plane the point moves evenly from start to end, so a helix climbs in step with its
  // sweep.
  out[normal] = Axis(start, normal) + (Axis(move.End, normal) - Axis(start, normal)) * t;
}

ViewPlane BusiestPlane(const Toolpath& path) {
  std::size_t arcs[3] = {0, 0, 0};
  for (const PathArc& arc : path.Arcs) ++arcs[static_cast<int>(arc.Plane)];
  // The views in the order of the planes (ArcPlaneOf).
  constexpr ViewPlane kViews[3] = {ViewPlane::XY, ViewPlane::XZ, ViewPlane::YZ};
  static_assert(ArcPlaneOf(kViews[1]) == ArcPlane::XZ && ArcPlaneOf(kViews[2]) == ArcPlane::YZ);
  int busiest = 0;
  // The strict comparison keeps the earlier plane on a tie, and XY when there are no arcs.
  for (int plane = 1; plane < 3; ++plane)
    if (arcs[plane] > arcs[busiest]) busiest = plane;
  return kViews[busiest];
}

ViewTransform FitView(const Toolpath& path, ViewPlane plane, const DeviceBox& area) {
  ViewTransform view;
  const Projection p = ProjectionOf(plane);
  const Extents& e = path.Bounds;
  // Empty bounds are infinite and would spoil the offsets, so the mm origin goes mid-area at the
  // default scale.
  if (e.Empty()) {
    view.OffsetX = area.X + area.Width / 2;
    view.OffsetY = area.Y + area.Height / 2;
    return view;
  }
  // An axis the program never set shows at 0.
  const double minU = e.AxisEmpty(p.U) ? 0.0 : e.Min[p.U], minV = e.AxisEmpty(p.V) ? 0.0 : e.Min[p.V];
  const double du = e.AxisEmpty(p.U) ? 0.0 : e.Max[p.U] - minU, dv = e.AxisEmpty(p.V) ? 0.0 : e.Max[p.V] - minV;
  // The tighter axis decides: 100 x 50 mm in 800 x 600 pixels gives min(8, 12) = 8. A flat axis
  // sets no limit.
  double scale = std::min(du > 0 ? area.Width / du : HUGE_VAL, dv > 0 ? area.Height / dv : HUGE_VAL);
  if (!std::isfinite(scale) || !(scale > 0)) scale = std::min(area.Width, area.Height) / 10.0;  // a point: 10 mm across
  view.Scale = scale;
  view.OffsetX = area.X + area.Width / 2 - scale * (minU + du / 2);
  // Plus, because device y grows downwards while v grows up.
  view.OffsetY = area.Y + area.Height / 2 + scale * (minV + dv / 2);
  return view;
}

// With the pointer at 100, an offset of 40 and factor 2, the new offset is 100 - 60 * 2 = -20.
void ZoomAbout(ViewTransform& view, double factor, DevicePoint pointer) {
  view.OffsetX = pointer.X - (pointer.X - view.OffsetX) * factor;
  view.OffsetY = pointer.Y - (pointer.Y - view.OffsetY) * factor;
  view.Scale *= factor;
}

void PanBy(ViewTransform& view, double dx, double dy) {
  view.OffsetX += dx;
  view.OffsetY += dy;
}

}  // namespace chordwright::preview
