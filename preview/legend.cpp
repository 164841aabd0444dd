#include "preview/legend.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace chordwright::preview {

namespace {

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

std::string ExtentsText(const Extents& e) {
  if (e.Empty()) return "Extents: no moves";
  std::string s = "Extents:";
  const char* names[3] = {" X ", "  Y ", "  Z "};
  for (int a = 0; a < 3; ++a)
    s += names[a] + (e.AxisEmpty(a) ? std::string("not set") : Fixed(e.Min[a], 3) + " to " + Fixed(e.Max[a], 3));
  return s + " mm";
}

void DrawKey(Canvas& canvas, double x, double y, double text, double width) {
  struct Entry {
    Stroke stroke;
    const char* name;
  };
  const Entry entries[] = {{{kProgramColour, width * 1.5, false}, "program (feeds, arcs)"},
                           {{kRapidColour, width, true}, "rapids"},
                           {{kSegmentColour, width, false}, "segments written"}};
  for (const Entry& e : entries) {
    canvas.BeginPath(e.stroke);
    canvas.MoveTo({x, y - text * 0.35});
    canvas.LineTo({x + text * 2.5, y - text * 0.35});
    canvas.EndPath();
    canvas.Text({x + text * 3.0, y}, e.name, text, kTextColour);
    y += text * 1.4;
  }
}

}  // namespace

void DrawLegend(Canvas& canvas, const Scene& scene, double text, double width) {
  const Toolpath& path = scene.path;
  const Summary& s = path.Totals;
  const double margin = text;
  const double line = text * 1.4;
  double y = margin + text;
  const char* views[] = {"XY (top)", "XZ (front)", "YZ (side)"};
  canvas.Text({margin, y}, "Lines: " + std::to_string(s.Lines) + "   Arcs: " + std::to_string(s.Arcs) +
                               "   Segments: " + std::to_string(s.Segments),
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
  DrawKey(canvas, scene.options.Width * 0.62, margin + text, text, width);

  const double bottom = scene.options.Height - margin;
  DrawScaleBar(canvas, scene, margin, bottom - line, text);
  canvas.Text({margin, bottom}, ExtentsText(path.Bounds), text, kTextColour);
}

double TextSize(const DrawOptions& o) { return std::clamp(std::min(o.Width, o.Height) / 66.0, 9.0, 18.0); }

DeviceBox DrawingArea(const DrawOptions& options) {
  const double text = TextSize(options);
  const double margin = text;
  const double top = options.ShowLegend ? margin + text * 1.4 * 5 + text : margin;
  const double bottom = options.ShowLegend ? margin + text * 1.4 * 2 + text : margin;
  return {margin, top, std::max(1.0, options.Width - 2 * margin), std::max(1.0, options.Height - top - bottom)};
}

}  // namespace chordwright::preview
