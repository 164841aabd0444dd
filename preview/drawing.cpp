// The one drawing code of the preview, for every canvas: the scene, then the legend
// around it.
#include "preview/drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "preview/legend.h"
#include "preview/scene.h"

namespace chordwright::preview {

void DrawToolpathPart(Canvas& canvas, const Toolpath& path, const DrawOptions& options, DrawingPart part,
                      const DeviceBox& band) {
  const double text = TextSize(options);
  const double width = 1.0;
  const DeviceBox area = DrawingArea(options);
  Scene scene{path, options, options.View ? *options.View : FitView(path, options.Plane, area),
              ProjectionOf(options.Plane), band};
  if (part == DrawingPart::Toolpath) {
    canvas.FillBox(band.X, band.Y, band.Width, band.Height, kBackground, 1.0);
    if (options.ShowProgram) DrawProgram(canvas, scene, width);
    if (options.ShowSegments) DrawSegments(canvas, scene, width);
    return;
  }
  if (options.ShowProgram) DrawHoles(canvas, scene, text);
  DrawNotes(canvas, scene, text);
  if (path.Error) DrawError(canvas, scene, width, text);
  if (options.ShowLegend) DrawLegend(canvas, scene, text, width);
}

int BalancedSplit(const Toolpath& path, const DrawOptions& options) {
  const int height = options.Height;
  if (height < 2) return height / 2;
  const ViewTransform view = options.View ? *options.View : FitView(path, options.Plane, DrawingArea(options));
  const Projection projection = ProjectionOf(options.Plane);
  std::vector<std::int64_t> ends(static_cast<std::size_t>(height), 0);  // moves ending on each row
  std::int64_t counted = 0;
  for (const PathMove& move : path.Moves) {
    const double y = ToDevice(view, Axis(move.End, projection.U), Axis(move.End, projection.V)).Y;
    if (!(y >= 0.0 && y < height)) continue;
    ++ends[static_cast<std::size_t>(y)];
    ++counted;
  }
  if (counted == 0) return height / 2;
  int row = 0;
  std::int64_t above = 0;
  for (; 2 * (above + ends[static_cast<std::size_t>(row)]) <= counted; ++row) above += ends[static_cast<std::size_t>(row)];
  // At a tie (half the moves end above a gap of rows where none ends) the bands meet in the
  // middle of the gap, clear of what either half draws, not at the edge of the lower half.
  if (2 * above == counted) {
    int last = row - 1;  // the lowest row where a move of the upper half ends
    while (last > 0 && ends[static_cast<std::size_t>(last)] == 0) --last;
    row = (last + 1 + row) / 2;
  }
  // Each band goes through every move to find its own, so neither is made thinner than a
  // quarter of the picture.
  return std::clamp(row, std::max(1, height / 4), std::min(height - 1, height - height / 4));
}

void DrawToolpath(Canvas& canvas, const Toolpath& path, const DrawOptions& options) {
  const DeviceBox whole{0, 0, double(options.Width), double(options.Height)};
  DrawToolpathPart(canvas, path, options, DrawingPart::Toolpath, whole);
  DrawToolpathPart(canvas, path, options, DrawingPart::Rest, whole);
}

}  // namespace chordwright::preview
