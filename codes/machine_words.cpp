// The top-level words that are not G words: D, F, M, N, O, P, R, S and T, and the letters
// that no handler takes.
#include "codes/codes.h"
#include "conversion/checked_math.h"
#include "conversion/running_time.h"

namespace chordwright {

// D, N, O, R and S pass through in general number form (N0010 is written N10).
void PassThroughWord(Line& line, ConversionState&) { AppendNumberWord(line, line.WordLetter, line.WordValue); }

// An O word is a program number, passed through as D, N, R and S are; followed by a control
// of subroutines or loops (O100 sub, O101 while ...) it ends the run, as parameters do.
void OWord(Line& line, ConversionState& state) {
  const std::string control = OWordControl(line);
  if (!control.empty()) ThrowParametersNotSupported("O" + std::string(line.WordText) + " " + control);
  PassThroughWord(line, state);
}

// A feed on its own: mm/min after conversion; it may raise the rapid rate.
void FWord(Line& line, ConversionState& state) {
  state.FeedRate = state.InchUnits ? Mul(line.WordValue, 25.4) : line.WordValue;
  AppendNumberWord(line, 'F', state.FeedRate);
  if (state.FeedRate > state.RapidRate) state.RapidRate = state.FeedRate;
}

namespace {
bool IsHandledMCode(std::int32_t code) {
  return (code >= 0 && code <= 9) || code == 30 || code == 47 || code == 48 || code == 49 || code == 60;
}
}  // namespace

// M codes the converter knows are written as their integer code; any other, and any number
// with a fraction (M3.5 is not M3), is kept as a comment on a line of its own and the user
// is told to check the file.
void MWord(Line& line, ConversionState& state) {
  const std::int32_t code = TruncToInt32(line.WordValue);
  const bool exact = line.WordValue == static_cast<double>(code);
  if (exact && IsHandledMCode(code)) {
    AppendIntegerWord(line, 'M', code);
    return;
  }
  // M82 and M83: the extruder's E absolute or relative, in a reading with an extruder.
  if (exact && (code == 82 || code == 83) && state.Run.Reading->ExtruderAxis) {
    state.RelativeE = code == 83;
    AppendIntegerWord(line, 'M', code);
    return;
  }
  KeepAsComment(line, state, 'M', line.WordValue);
  line.OutLine += ' ';  // as after every word
}

// Every P word that reaches the top level is a dwell in milliseconds.
void PWord(Line& line, ConversionState& state) {
  AppendNumberWord(line, 'P', line.WordValue);
  AddDwellTime(state, line.WordValue);
}

void TWord(Line& line, ConversionState& state) {
  state.ToolNumber = TruncToInt32(line.WordValue);
  AppendIntegerWord(line, 'T', state.ToolNumber);
}

// A word that no handler takes (an extruder's E, a peck's Q, a U, V or W axis, an axis word
// with no motion code in force) is kept as a comment, as an unknown M code is, for the user
// to check: a program never loses a word without a trace.
void UnknownLetter(Line& line, ConversionState& state) {
  KeepAsComment(line, state, line.WordLetter, line.WordValue);
  line.OutLine += ' ';  // as after every word
}

}  // namespace chordwright
