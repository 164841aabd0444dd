// The view of the preview: the plane looked at, the transform from mm to device pixels,
// fitting, zooming and panning, and where an arc's points are in the view.
#pragma once

#include <cstdint>

#include "conversion/arc_plane.h"
#include "preview/canvas.h"
#include "preview/toolpath.h"

namespace chordwright::preview {

enum class ViewPlane : std::uint8_t { XY, XZ, YZ };  // top, front (X across, Z up), side (Y across, Z up)

// The arc plane a view looks onto: its first axis across, its second up.
constexpr ArcPlane ArcPlaneOf(ViewPlane view) {
  return view == ViewPlane::XZ ? ArcPlane::XZ : view == ViewPlane::YZ ? ArcPlane::YZ : ArcPlane::XY;
}

// From mm in the view plane (u across, v up) to device pixels: x = OffsetX + Scale * u,
// y = OffsetY - Scale * v. A window zooms and pans by changing it.
struct ViewTransform {
  double Scale = 1.0;  // pixels per mm
  double OffsetX = 0.0, OffsetY = 0.0;
};

struct DeviceBox {
  double X = 0.0, Y = 0.0, Width = 0.0, Height = 0.0;
};

inline DevicePoint ToDevice(const ViewTransform& t, double u, double v) {
  return {t.OffsetX + t.Scale * u, t.OffsetY - t.Scale * v};
}

// The view onto the plane most of the toolpath's arcs turn in: a lathe program's arcs are
// in XZ. XY for a toolpath without arcs; of planes with as many arcs, the first of XY, XZ, YZ.
ViewPlane BusiestPlane(const Toolpath& path);

// The transform that shows the whole toolpath, centred, in `area`.
ViewTransform FitView(const Toolpath& path, ViewPlane plane, const DeviceBox& area);

// Zooms by `factor` keeping the mm point under `pointer` in place (the mouse wheel).
void ZoomAbout(ViewTransform& view, double factor, DevicePoint pointer);
// Moves the picture by (dx, dy) pixels (dragging).
void PanBy(ViewTransform& view, double dx, double dy);

// What the view plane shows of a point: across and up.
struct Projection {
  int U = 0, V = 1;
};

inline Projection ProjectionOf(ViewPlane plane) {
  const PlaneAxes& axes = AxesOf(ArcPlaneOf(plane));
  return {axes.First, axes.Second};
}

// The point of an arc that starts at `start` at `t` (0 start, 1 end of its sweep), in mm.
void ArcPointAt(const PathMove& move, const PathPoint& start, const PathArc& arc, double t, double out[3]);

}  // namespace chordwright::preview
