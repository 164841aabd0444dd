// What the preview draws with: paths of lines and circular arcs, vertex marks, rings,
// filled boxes and text, in device pixels (x to the right, y down). One drawing code
// (drawing.h) serves every back end: SVG text (svg_canvas.h) and Qt's painter
// (qt_canvas.h) for PNG files and the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace chordwright::preview {

struct Colour {
  std::uint8_t R = 0, G = 0, B = 0;
};

struct DevicePoint {
  double X = 0.0, Y = 0.0;
};

struct Stroke {
  Colour Ink;
  double Width = 1.0;
  bool Dashed = false;
};

struct Canvas {
  virtual ~Canvas() = default;
  // A path: MoveTo starts a piece, LineTo and ArcTo continue it. Consecutive paths of one
  // stroke may be merged by the back end.
  virtual void BeginPath(const Stroke& stroke) = 0;
  virtual void MoveTo(DevicePoint p) = 0;
  virtual void LineTo(DevicePoint p) = 0;
  // From the current point, which lies on the circle about `centre` at angle `start`,
  // along the circle by `sweep` (radians; y down, so positive angles turn clockwise on
  // the screen). |sweep| is at most 2π.
  virtual void ArcTo(DevicePoint centre, double radius, double start, double sweep) = 0;
  virtual void EndPath() = 0;
  // Small filled squares `size` pixels wide centred on the points.
  virtual void Marks(const DevicePoint* points, std::size_t count, double size, Colour colour) = 0;
  virtual void Ring(DevicePoint centre, double radius, const Stroke& stroke) = 0;
  virtual void FillBox(double x, double y, double width, double height, Colour colour, double opacity) = 0;
  // Text starting at `baseline` (its left end), `size` pixels high.
  virtual void Text(DevicePoint baseline, std::string_view text, double size, Colour colour) = 0;
};

}  // namespace chordwright::preview
