// The one drawing code of the preview, for every canvas: the scene, then the legend
// around it.
#include "preview/drawing.h"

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
  DrawNotes(canvas, scene, text);
  if (path.Error) DrawError(canvas, scene, width, text);
  if (options.ShowLegend) DrawLegend(canvas, scene, text, width);
}

void DrawToolpath(Canvas& canvas, const Toolpath& path, const DrawOptions& options) {
  const DeviceBox whole{0, 0, double(options.Width), double(options.Height)};
  DrawToolpathPart(canvas, path, options, DrawingPart::Toolpath, whole);
  DrawToolpathPart(canvas, path, options, DrawingPart::Rest, whole);
}

}  // namespace chordwright::preview
