// The preview on a QPainter.
#include "preview/qt_canvas.h"

#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPen>
#include <cmath>

namespace chordwright::preview {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

QColor ToQt(Colour c) { return QColor(c.R, c.G, c.B); }

QPen PenFor(const Stroke& stroke) {
  QPen pen(ToQt(stroke.Ink), stroke.Width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  if (stroke.Dashed) {
    pen.setCapStyle(Qt::FlatCap);
    pen.setDashPattern({6.0, 4.0});  // in pen widths
  }
  return pen;
}

}  // namespace

void QtCanvas::DrawPiece() {
  if (Piece.size() >= 2) Painter.drawPolyline(Piece);
  Piece.clear();
}

void QtCanvas::BeginPath(const Stroke& stroke) {
  DrawPiece();
  Painter.setPen(PenFor(stroke));
  Painter.setBrush(Qt::NoBrush);
}

void QtCanvas::MoveTo(DevicePoint p) {
  DrawPiece();
  Piece.append(QPointF(p.X, p.Y));
}

void QtCanvas::LineTo(DevicePoint p) {
  Piece.append(QPointF(p.X, p.Y));
  // The painter strokes long polylines slowly: draw in runs of a few hundred points.
  if (Piece.size() >= 512) {
    const QPointF end = Piece.back();
    DrawPiece();
    Piece.append(end);
  }
}

void QtCanvas::ArcTo(DevicePoint centre, double radius, double start, double sweep) {
  DrawPiece();
  // Qt counts angles in degrees counter-clockwise on the screen; the canvas clockwise.
  QPainterPath arc;
  arc.arcMoveTo(QRectF(centre.X - radius, centre.Y - radius, 2 * radius, 2 * radius), -start * kDegreesPerRadian);
  arc.arcTo(QRectF(centre.X - radius, centre.Y - radius, 2 * radius, 2 * radius), -start * kDegreesPerRadian,
            -sweep * kDegreesPerRadian);
  Painter.drawPath(arc);
  Piece.append(arc.currentPosition());
}

void QtCanvas::EndPath() { DrawPiece(); }

void QtCanvas::Marks(const DevicePoint* points, std::size_t count, double size, Colour colour) {
  DrawPiece();
  const QColor c = ToQt(colour);
  for (std::size_t i = 0; i < count; ++i) Painter.fillRect(QRectF(points[i].X - size / 2, points[i].Y - size / 2, size, size), c);
}

void QtCanvas::Ring(DevicePoint centre, double radius, const Stroke& stroke) {
  DrawPiece();
  Painter.setPen(PenFor(stroke));
  Painter.setBrush(Qt::NoBrush);
  Painter.drawEllipse(QPointF(centre.X, centre.Y), radius, radius);
}

void QtCanvas::FillBox(double x, double y, double width, double height, Colour colour, double opacity) {
  DrawPiece();
  QColor c = ToQt(colour);
  c.setAlphaF(static_cast<float>(opacity));
  Painter.fillRect(QRectF(x, y, width, height), c);
}

void QtCanvas::Text(DevicePoint baseline, std::string_view text, double size, Colour colour) {
  DrawPiece();
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  QFont font(QStringLiteral("DejaVu Sans"));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
  Painter.setFont(font);
  Painter.setPen(ToQt(colour));
  Painter.drawText(QPointF(baseline.X, baseline.Y), QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

QImage PreviewImage(const Toolpath& path, const DrawOptions& options) {
  QImage image(options.Width, options.Height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  {
    QtCanvas canvas(painter);
    DrawToolpath(canvas, path, options);
  }
  painter.end();
  return image;
}

}  // namespace chordwright::preview
