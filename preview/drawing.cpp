// The one drawing code of the preview, for every canvas: the scene, then the legend
// around it.
#include "preview/drawing.h"

#include "preview/legend.h"
#include "preview/scene.h"

namespace chordwright::preview {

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

}  // namespace chordwright::preview
