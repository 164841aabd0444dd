#include "preview/legend.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

#include "conversion/run_figures.h"

namespace chordwright::preview {

namespace {

// The legend's lines: the counts, the limits, the running time, the view, an error.
constexpr int kLegendLines = 5;
constexpr int kKeyLines = 3;
constexpr double kLineStep = 1.4;  // text sizes from one line to the next
// The key stands at 62 % of the width, clear of the widest of the first three lines (the
// limits with a deviation, some 42 text sizes) from 70 text sizes of width on.
constexpr double kKeyAt = 0.62;
constexpr double kWidthForKeyBeside = 70.0;
constexpr double kMostLegendShare = 0.6;  // of the height, for the two bands

// Fixed decimals without the sign of a zero: -0.0001 to 3 decimals gives 0.000.
std::string Fixed(double v, int decimals) {
  char buffer[400];  // the widest double in fixed form, with its decimals
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
  if (r.ec != std::errc()) return "?";
  std::string s(buffer, r.ptr);
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}
// 1, 2 or 5 times a power of ten, at most `most`.
double RoundLength(double most) {
  const double power = std::pow(10.0, std::floor(std::log10(most)));
  for (const double step : {5.0, 2.0, 1.0})
    if (step * power <= most) return step * power;
  return power;
}

std::string LengthText(double mm) {
  const int decimals = mm >= 1.0 ? 0 : static_cast<int>(std::ceil(-std::log10(mm)));
  return Fixed(mm, std::min(decimals, 6)) + " mm";
}

void DrawScaleBar(Canvas& canvas, const Scene& scene, double x, double y, double text) {
  if (!(scene.view.Scale > 0.0) || !std::isfinite(scene.view.Scale)) return;
  const double mm = RoundLength(scene.clip.Width / 5.0 / scene.view.Scale);
  const double length = mm * scene.view.Scale;
  canvas.BeginPath({kTextColour, 2.0, false});
  canvas.MoveTo({x, y - text * 0.4});
  canvas.LineTo({x, y});
  canvas.LineTo({x + length, y});
  canvas.LineTo({x + length, y - text * 0.4});
  canvas.EndPath();
  canvas.Text({x + length + text * 0.5, y}, LengthText(mm), text, kTextColour);
}

// "Extents (mm): X 0.000 to 60.000  Y 0.000 to 60.000  Z: not set"
std::string ExtentsText(const Extents& e) {
  if (e.Empty()) return "Extents: no moves";
  std::string s = "Extents (mm):";
  const char* names[3] = {" X", "  Y", "  Z"};
  for (int a = 0; a < 3; ++a)
    s += names[a] + (e.AxisEmpty(a) ? std::string(": not set") : " " + Fixed(e.Min[a], 3) + " to " + Fixed(e.Max[a], 3));
  return s;
}

// A printer program's moves without E are drawn as the rapids are, and named with them.
void DrawKey(Canvas& canvas, double x, double y, double text, double width, bool extrudes) {
  struct Entry {
    Stroke stroke;
    const char* name;
  };
  const Entry entries[] = {{{kProgramColour, width * 1.5, false}, "program (feeds, arcs)"},
                           {{kRapidColour, width, true}, extrudes ? "rapids, travel (no E)" : "rapids"},
                           {{kSegmentColour, width, false}, "segments written"}};
  for (const Entry& e : entries) {
    canvas.BeginPath(e.stroke);
    canvas.MoveTo({x, y - text * 0.35});
    canvas.LineTo({x + text * 2.5, y - text * 0.35});
    canvas.EndPath();
    canvas.Text({x + text * 3.0, y}, e.name, text, kTextColour);
    y += text * kLineStep;
  }
}

}  // namespace

LegendLayout LayOutLegend(const DrawOptions& o) {
  const double text = TextSize(o);
  const double margin = text;
  LegendLayout layout;
  layout.Margin = margin;
  layout.KeyBeside = o.Width >= kWidthForKeyBeside * text;
  const int lines = kLegendLines + (layout.KeyBeside ? 0 : kKeyLines);
  layout.Top = margin + text * kLineStep * lines + text;
  layout.Bottom = margin + text * kLineStep * 2 + text;
  layout.Shown = o.ShowLegend && layout.Top + layout.Bottom <= kMostLegendShare * o.Height;
  if (!layout.Shown) {
    // Margins alone, narrower in a small picture than the text would have them.
    layout.Margin = std::min(margin, std::min(o.Width, o.Height) / 16.0);
    layout.Top = layout.Bottom = layout.Margin;
  }
  return layout;
}

void DrawLegend(Canvas& canvas, const Scene& scene, double text, double width) {
  const LegendLayout layout = LayOutLegend(scene.options);
  if (!layout.Shown) return;
  const Toolpath& path = scene.path;
  const Summary& s = path.Totals;
  const double margin = text;
  const double line = text * kLineStep;
  double y = margin + text;
  const char* views[] = {"XY (top)", "XZ (front)", "YZ (side)"};
  canvas.Text({margin, y}, "Lines: " + GroupedDigits(s.Lines) + "   Arcs: " + GroupedDigits(s.Arcs) +
                               "   Segments: " + GroupedDigits(s.Segments),
              text, kTextColour);
  y += line;
  std::string limits = "Limits: segment length " + s.MaxSegmentLengthText + " mm, angle " + s.MaxAngleText + " degrees";
  if (!s.MaxDeviationText.empty()) limits += ", deviation " + s.MaxDeviationText + " mm";
  canvas.Text({margin, y}, limits, text, kTextColour);
  y += line;
  canvas.Text({margin, y}, "Running time: " + s.RunningTimeText, text, kTextColour);
  y += line;
  std::string view = std::string("View: ") + views[static_cast<int>(scene.options.Plane)];
  if (!path.NotedLines.empty()) view += "   Arcs with notes are marked with their line numbers";
  canvas.Text({margin, y}, view, text, kTextColour);
  if (path.Error) {
    y += line;
    canvas.Text({margin, y}, "Error on line " + std::to_string(path.Error->SourceLine) + ": " + path.Error->Text, text,
                kErrorColour);
  }
  if (layout.KeyBeside)
    DrawKey(canvas, scene.options.Width * kKeyAt, margin + text, text, width, path.Extrudes);
  else
    DrawKey(canvas, margin, margin + text + kLegendLines * line, text, width, path.Extrudes);

  const double bottom = scene.options.Height - margin;
  DrawScaleBar(canvas, scene, margin, bottom - line, text);
  canvas.Text({margin, bottom}, ExtentsText(path.Bounds), text, kTextColour);
}

double TextSize(const DrawOptions& o) { return std::clamp(std::min(o.Width, o.Height) / 66.0, 9.0, 18.0); }

DeviceBox DrawingArea(const DrawOptions& options) {
  const LegendLayout layout = LayOutLegend(options);
  return {layout.Margin, layout.Top, std::max(1.0, options.Width - 2 * layout.Margin),
          std::max(1.0, options.Height - layout.Top - layout.Bottom)};
}

}  // namespace chordwright::preview
