/*
 * Builds the opening lines of a converted program as one string, each a comment in round brackets
 * closed by the output form's line end. The limits come from the run's settings, while the
 * caller's attribution is filtered before it goes in.
 */
#include "run/header.h"

#include "conversion/number_text.h"
#include "conversion/output_form.h"
#include "run/convert_lines.h"

namespace chordwright {

void AppendLine(std::string& out, std::string_view text) {
  out.append(text);
  out.append(kOutputForm.LineEnd);
}

std::string HeaderLines(const RunSettings& run, std::string_view attribution) {
  std::string header;
  AppendLine(header, "(Arcs turned to lines by the Hollyfen Chordwright Program.)");
  AppendLine(header, AttributionLine(attribution));
  std::string length = "(Max Straight segment length = ";
  AppendFixedText(length, run.MaxSegmentLength, 4);
  length += "mm)";
  AppendLine(header, length);
  std::string angle = "(Max arc angle of segment around centre = ";
  AppendFixedText(angle, MaxAngleDegrees(run), 4);
  angle += "degrees)";
  AppendLine(header, angle);
  if (run.MaxDeviation > 0.0) {
    std::string deviation = "(Max deviation from the arc = ";
    AppendFixedText(deviation, run.MaxDeviation, 4);
    deviation += "mm)";
    AppendLine(header, deviation);
  }
  AppendLine(header, "(Note: All dimensions are converted to mm)");
  return header;
}

std::string AttributionLine(std::string_view text) {
  std::string line = "(";
  // An inner bracket could end the comment early and a CR or LF would split the line, so "A (b)"
  // becomes "(A b)". Bytes from 128 up stay, which keeps UTF-8 intact.
  for (char c : text)
    if (c != '(' && c != ')' && !(static_cast<unsigned char>(c) < 32 || c == 127)) line.push_back(c);
  line.push_back(')');
  return line;
}

}  // namespace chordwright
