#include "conversion/handler_tools.h"

#include <string>

#include "conversion/checked_math.h"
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
  std::string& out = line.OutLine;
  const ReadingRules& reading = *state.Run.Reading;
  if (reading.CommentsAsWritten) {
    // On a line of its own, and no blanks at the end of the line before it.
    while (!out.empty() && IsSpaceOrTab(out.back())) out.pop_back();
    if (!out.empty() && out.back() != '\n') out += reading.Form->LineEnd;
    out += '(';
  } else {
    out += "\n(";
  }
  out += letter;
  AppendNumberText(out, value);
  out += note;
  out += ')';
  out += reading.CommentsAsWritten ? reading.Form->LineEnd : "\n";
}

void KeepWordAsComment(Line& line, ConversionState& state) {
  KeepAsComment(line, state, line.WordLetter, line.WordValue);
  if (!state.Run.Reading->CommentsAsWritten) line.OutLine += ' ';  // the next word starts a line of its own
}

bool HasMHandler(double code, const ReadingRules& reading) {
  const bool whole = code >= 0.0 && code <= 99.0 && code == static_cast<double>(static_cast<int>(code));
  if (!whole) return false;
  const int m = static_cast<int>(code);
  if ((m >= 0 && m <= 9) || m == 30 || m == 47 || m == 48 || m == 49 || m == 60) return true;
  if (m >= 70 && m <= 73) return reading.ModeContexts;
  return (m == 82 || m == 83) && reading.ExtruderAxis;
}

}  // namespace chordwright

namespace chordwright {

void ShiftAxis(ConversionState& state, std::size_t axis, bool deltaKnown, double delta) {
  if (!deltaKnown || !SetFlagOf(state, axis)) {
    LoseAxis(state, axis);
    return;
  }
  if (delta != 0.0) PositionOf(state, axis) = Add(PositionOf(state, axis), delta);
}

}  // namespace chordwright
