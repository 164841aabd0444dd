// Around the drawing: the legend with the run's figures and the key, the scale bar and the
// extents.
#pragma once

#include "preview/canvas.h"
#include "preview/drawing.h"
#include "preview/scene.h"

namespace chordwright::preview {

// The size of the legend's text, by the picture's size.
double TextSize(const DrawOptions& o);

void DrawLegend(Canvas& canvas, const Scene& scene, double text, double width);

}  // namespace chordwright::preview
