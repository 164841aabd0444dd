#include "conversion/handler_tools.h"

#include <string>

#include "conversion/number_text.h"

namespace chordwright {

namespace {

// Counts the use for the summary: G and M codes by their number, other letters alone.
void CountUnknownCode(ConversionState& state, char letter, double value, std::int64_t sourceLine) {
  std::string code(1, letter);
  if (letter == 'G' || letter == 'M') AppendNumberText(code, value);
  for (UnknownCodeUse& use : state.UnknownCodes) {
    if (use.Code != code) continue;
    use.LastLine = sourceLine;
    ++use.Count;
    return;
  }
  state.UnknownCodes.push_back({std::move(code), sourceLine, sourceLine, 1});
}

}  // namespace

void KeepAsComment(Line& line, ConversionState& state, char letter, double value, std::string_view note) {
  state.UnknownCodeSeen = true;
  CountUnknownCode(state, letter, value, line.SourceLine);
  line.OutLine += "\n(";
  line.OutLine += letter;
  AppendNumberText(line.OutLine, value);
  line.OutLine += note;
  line.OutLine += ")\n";
}

}  // namespace chordwright
