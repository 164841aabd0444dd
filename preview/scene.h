// The scene: the program as it means it, the segments written over it with their vertices,
// the noted arcs and the failing move, drawn through the thinning pen.
#pragma once

#include "preview/canvas.h"
#include "preview/drawing.h"
#include "preview/toolpath.h"
#include "preview/view.h"

namespace chordwright::preview {

inline constexpr Colour kBackground{255, 255, 255};
inline constexpr Colour kProgramColour{31, 78, 154};  // feeds and arcs, solid
inline constexpr Colour kRapidColour{128, 128, 128};  // rapids, dashed
inline constexpr Colour kSegmentColour{230, 120, 0};  // the segments written
inline constexpr Colour kVertexColour{190, 105, 0};
inline constexpr Colour kNoteColour{142, 36, 170};
inline constexpr Colour kErrorColour{220, 0, 0};
inline constexpr Colour kTextColour{30, 30, 30};
inline constexpr double kHoleRingShare = 0.4;  // a hole's ring: its radius in text sizes

// What is drawn and how it is seen.
struct Scene {
  const Toolpath& path;
  const DrawOptions& options;
  ViewTransform view;
  Projection projection;
  DeviceBox clip;

  DevicePoint Device(const PathPoint& p) const { return ToDevice(view, Axis(p, projection.U), Axis(p, projection.V)); }
  DevicePoint Device(const double p[3]) const { return ToDevice(view, p[projection.U], p[projection.V]); }
};

void DrawProgram(Canvas& canvas, const Scene& scene, double width);
void DrawSegments(Canvas& canvas, const Scene& scene, double width);
void DrawHoles(Canvas& canvas, const Scene& scene, double text);
void DrawNotes(Canvas& canvas, const Scene& scene, double text);
void DrawError(Canvas& canvas, const Scene& scene, double width, double text);

}  // namespace chordwright::preview
