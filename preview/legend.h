// Around the drawing: the legend with the run's figures and the key, the scale bar and the
// extents.
#pragma once

#include "preview/canvas.h"
#include "preview/drawing.h"
#include "preview/scene.h"

namespace chordwright::preview {

// The size of the legend's text, by the picture's size.
double TextSize(const DrawOptions& o);

// Where the legend goes: a band above the drawing for its five lines, with the key beside
// them (or, in a picture too narrow for both, under them), and a band below for the scale
// bar and the extents. The drawing keeps at least 40 % of the picture's height: a picture
// too small for that has no legend, only margins.
struct LegendLayout {
  bool Shown = false;
  bool KeyBeside = true;
  double Margin = 0.0;             // left and right of the drawing
  double Top = 0.0, Bottom = 0.0;  // the bands' heights, margins included
};
LegendLayout LayOutLegend(const DrawOptions& o);

// The legend as LayOutLegend places it; nothing when it has no room.
void DrawLegend(Canvas& canvas, const Scene& scene, double text, double width);

}  // namespace chordwright::preview
