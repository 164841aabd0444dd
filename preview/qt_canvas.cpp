// The preview on a QPainter.
#include "preview/qt_canvas.h"

#include <QFont>
#include <QGuiApplication>
#include <QPen>
#include <algorithm>
#include <cmath>
#include <system_error>
#include <thread>

namespace chordwright::preview {

namespace {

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
  if (Piece.size() >= 2) {
    if (WideLines) {
      Lines.clear();
      for (qsizetype i = 1; i < Piece.size(); ++i) Lines.append(QLineF(Piece[i - 1], Piece[i]));
      Painter.drawLines(Lines);
    } else {
      Painter.drawPolyline(Piece);
    }
  }
  Piece.clear();
}

void QtCanvas::BeginPath(const Stroke& stroke) {
  DrawPiece();
  WideLines = stroke.Width > 1.0 && !stroke.Dashed;
  QPen pen = PenFor(stroke);
  if (WideLines) pen.setCapStyle(Qt::SquareCap);
  Painter.setPen(pen);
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
  // As a polyline whose chords stray from the circle by a quarter pixel at most: the
  // painter strokes a curve of a wide pen many times more slowly.
  const double widest = 2.0 * std::acos(std::max(-1.0, 1.0 - 0.25 / radius));
  const double n = std::ceil(std::fabs(sweep) / widest);
  const int points = static_cast<int>(std::clamp(n, 1.0, 65536.0));
  const double step = sweep / points;
  for (int k = 1; k <= points; ++k) {
    const double a = start + step * k;
    LineTo({centre.X + radius * std::cos(a), centre.Y + radius * std::sin(a)});
  }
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

namespace {

// Draws `part` of the picture on `image`, a view of the whole picture, within the rows of
// `band` alone. The painter meets the whole picture, not just the band's rows: a line that
// leaves the band is clipped to the picture as in a picture drawn in one band, and only the
// pixels it covers are left out, so the band's pixels are those one band would draw.
void DrawPart(QImage& image, const Toolpath& path, const DrawOptions& options, DrawingPart part,
              const DeviceBox& band) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  if (band.Y > 0 || band.Height < options.Height)
    painter.setClipRect(QRect(0, static_cast<int>(band.Y), options.Width, static_cast<int>(band.Height)));
  {
    QtCanvas canvas(painter);
    DrawToolpathPart(canvas, path, options, part, band);
  }
  painter.end();
}

}  // namespace

QImage PreviewImage(const Toolpath& path, const DrawOptions& options) {
  QImage image(options.Width, options.Height, QImage::Format_RGB32);
  image.fill(Qt::white);
  // The toolpath in two bands of about equal work, the top one on another thread and the
  // bottom one on this, each through an image of its own over the whole picture's pixels
  // (a painter draws on one image at a time), clipped to its band's rows; in one band when
  // no thread can be started.
  const int split = BalancedSplit(path, options);
  const DeviceBox whole{0, 0, double(options.Width), double(options.Height)};
  const DeviceBox top{0, 0, double(options.Width), double(split)};
  const DeviceBox bottom{0, double(split), double(options.Width), double(options.Height - split)};
  QImage topRows(image.bits(), options.Width, options.Height, image.bytesPerLine(), image.format());
  QImage bottomRows(image.bits(), options.Width, options.Height, image.bytesPerLine(), image.format());
  std::thread other;
  try {
    if (split > 0) other = std::thread([&] { DrawPart(topRows, path, options, DrawingPart::Toolpath, top); });
  } catch (const std::system_error&) {
  }
  if (other.joinable()) {
    DrawPart(bottomRows, path, options, DrawingPart::Toolpath, bottom);
    other.join();
  } else {
    DrawPart(image, path, options, DrawingPart::Toolpath, whole);
  }
  DrawPart(image, path, options, DrawingPart::Rest, whole);
  return image;
}

}  // namespace chordwright::preview
