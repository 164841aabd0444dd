// The preview as SVG text, written directly (no Qt): runs of one stroke go into one path
// element, numbers carry one decimal.
#pragma once

#include <string>
#include <utility>

#include "preview/canvas.h"
#include "preview/drawing.h"

namespace chordwright::preview {

struct SvgCanvas : Canvas {
  SvgCanvas(int width, int height);
  void BeginPath(const Stroke& stroke) override;
  void MoveTo(DevicePoint p) override;
  void LineTo(DevicePoint p) override;
  void ArcTo(DevicePoint centre, double radius, double start, double sweep) override;
  void EndPath() override {}
  void Marks(const DevicePoint* points, std::size_t count, double size, Colour colour) override;
  void Ring(DevicePoint centre, double radius, const Stroke& stroke) override;
  void FillBox(double x, double y, double width, double height, Colour colour, double opacity) override;
  void Text(DevicePoint baseline, std::string_view text, double size, Colour colour) override;
  // The whole document; the canvas is done with.
  std::string Finish();

  std::string Out;
  Stroke Current;
  bool PathOpen = false;  // a path element's d attribute is open
  char LastCommand = 0;   // 'M', 'l' or 'A': a pair after 'l' is one more line
  std::pair<long long, long long> Tenths;  // the current point as written, in tenths of a pixel
  std::size_t PathStart = 0;  // where the open element's d attribute begins in Out
  static constexpr std::size_t kMostPathText = 1 << 20;
  void ClosePath();
  void OpenPathIfNeeded(bool continuing);
};

// The whole preview as an SVG document.
std::string PreviewSvg(const Toolpath& path, const DrawOptions& options);

}  // namespace chordwright::preview
