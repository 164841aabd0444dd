// Drawing a recorded toolpath on a canvas: the program as it means it (arcs as true arcs,
// rapids dashed, feeds solid), the segments written over it with their vertices, the
// noted arcs and the failing move, and around it a legend, a scale bar and the extents.
// Points closer than a pixel to the last one drawn are left out, so the work and the
// size of an SVG follow the picture, not the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "preview/canvas.h"
#include "preview/toolpath.h"

namespace chordwright::preview {

enum class ViewPlane : std::uint8_t { XY, XZ, YZ };  // top, front (X across, Z up), side (Y across, Z up)

// From mm in the view plane (u across, v up) to device pixels: x = OffsetX + Scale * u,
// y = OffsetY - Scale * v. A window zooms and pans by changing it.
struct ViewTransform {
  double Scale = 1.0;  // pixels per mm
  double OffsetX = 0.0, OffsetY = 0.0;
};

struct DeviceBox {
  double X = 0.0, Y = 0.0, Width = 0.0, Height = 0.0;
};

struct DrawOptions {
  int Width = 1600, Height = 1200;  // pixels
  ViewPlane Plane = ViewPlane::XY;
  bool ShowProgram = true;
  bool ShowSegments = true;
  bool ShowLegend = true;  // legend, scale bar and extents around the drawing
  std::optional<ViewTransform> View;  // empty: the whole toolpath fitted into DrawingArea
};

inline DevicePoint ToDevice(const ViewTransform& t, double u, double v) {
  return {t.OffsetX + t.Scale * u, t.OffsetY - t.Scale * v};
}

// Where the toolpath is drawn: the picture less its margins and the legend's bands.
DeviceBox DrawingArea(const DrawOptions& options);

// The transform that shows the whole toolpath, centred, in `area`.
ViewTransform FitView(const Toolpath& path, ViewPlane plane, const DeviceBox& area);

// Zooms by `factor` keeping the mm point under `pointer` in place (the mouse wheel).
void ZoomAbout(ViewTransform& view, double factor, DevicePoint pointer);
// Moves the picture by (dx, dy) pixels (dragging).
void PanBy(ViewTransform& view, double dx, double dy);

void DrawToolpath(Canvas& canvas, const Toolpath& path, const DrawOptions& options);

// The move drawn nearest to `pointer`, within `reach` pixels (hovering in the window): its
// index in Toolpath::Moves. Later moves win ties, as they are drawn on top.
std::optional<std::size_t> MoveAt(const Toolpath& path, ViewPlane plane, const ViewTransform& view,
                                  DevicePoint pointer, double reach);

// "1600x1200" gives 1600 and 1200; sizes from 16 to 16384 pixels.
std::optional<std::pair<int, int>> ParsePreviewSize(std::string_view text);
// "xy", "xz" or "yz".
std::optional<ViewPlane> ParseViewPlane(std::string_view text);

}  // namespace chordwright::preview
