// Drawing a recorded toolpath on a canvas: the program as it means it (arcs as true arcs,
// rapids dashed, feeds solid), the segments written over it with their vertices, the
// noted arcs and the failing move, and around it a legend, a scale bar and the extents.
// Points closer than a pixel to the last one drawn are left out, so the work and the
// size of an SVG follow the picture, not the program.
#pragma once

#include <optional>

#include "preview/canvas.h"
#include "preview/toolpath.h"
#include "preview/view.h"

namespace chordwright::preview {

struct DrawOptions {
  int Width = 1600, Height = 1200;  // pixels
  ViewPlane Plane = ViewPlane::XY;
  bool ShowProgram = true;
  bool ShowSegments = true;
  bool ShowLegend = true;  // legend, scale bar and extents around the drawing
  std::optional<ViewTransform> View;  // empty: the whole toolpath fitted into DrawingArea
};

// Where the toolpath is drawn: the picture less its margins and the legend's bands.
DeviceBox DrawingArea(const DrawOptions& options);

void DrawToolpath(Canvas& canvas, const Toolpath& path, const DrawOptions& options);

// The same in two parts, drawn one after the other on one picture: the toolpath (the
// background, the program and the segments) within `band`, a part of the picture that may
// be drawn at once with other bands on canvases of their own; then the rest (the notes,
// the failing move and the legend) over the whole picture.
enum class DrawingPart { Toolpath, Rest };
void DrawToolpathPart(Canvas& canvas, const Toolpath& path, const DrawOptions& options, DrawingPart part,
                      const DeviceBox& band);

// The row that parts the picture into two bands of equal work: as many moves end above
// it as below, within the middle half of the picture.
int BalancedSplit(const Toolpath& path, const DrawOptions& options);

}  // namespace chordwright::preview
