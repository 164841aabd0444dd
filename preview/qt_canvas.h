// The preview through Qt's painter: PNG files offscreen, and the window's preview widget,
// which draws with the same canvas on its own painter (zoom and pan through
// DrawOptions::View).
#pragma once

#include <QImage>
#include <QPainter>
#include <QLineF>
#include <QPolygonF>
#include <QVector>
#include <string>

#include "preview/canvas.h"
#include "preview/drawing.h"

namespace chordwright::preview {

struct QtCanvas : Canvas {
  explicit QtCanvas(QPainter& painter) : Painter(painter) {}
  ~QtCanvas() override { EndPath(); }
  void BeginPath(const Stroke& stroke) override;
  void MoveTo(DevicePoint p) override;
  void LineTo(DevicePoint p) override;
  void ArcTo(DevicePoint centre, double radius, double start, double sweep) override;
  void EndPath() override;
  void Marks(const DevicePoint* points, std::size_t count, double size, Colour colour) override;
  void Ring(DevicePoint centre, double radius, const Stroke& stroke) override;
  void FillBox(double x, double y, double width, double height, Colour colour, double opacity) override;
  // Needs a QGuiApplication (fonts); without one, text is left out.
  void Text(DevicePoint baseline, std::string_view text, double size, Colour colour) override;

  QPainter& Painter;
  QPolygonF Piece;  // the open run of lines, drawn at the next MoveTo, ArcTo or EndPath
  bool WideLines = false;
  QVector<QLineF> Lines;
  void DrawPiece();
};

// The preview as an image (antialiased, white background).
QImage PreviewImage(const Toolpath& path, const DrawOptions& options);

}  // namespace chordwright::preview
