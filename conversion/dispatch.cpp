#include "conversion/dispatch.h"

#include <array>

#include "conversion/checked_math.h"
#include "conversion/number_text.h"

namespace chordwright {

namespace {

// One row a G code; every code not listed has no handler.
constexpr std::array<Handler, 100> MakeGTable() {
  std::array<Handler, 100> t{};
  for (Handler& h : t) h = UnknownG;
  t[0] = t[1] = G0_G1;
  t[2] = t[3] = G2_G3;
  t[4] = G4;
  t[17] = t[18] = t[19] = G17_G18_G19;
  t[20] = t[70] = G20_G70;
  t[21] = t[71] = G21_G71;
  t[40] = G40;
  t[41] = t[42] = G41_G42;
  t[43] = t[44] = G43_G44;
  t[49] = G49;
  t[50] = G50;
  t[51] = G51;
  t[52] = t[92] = G52_G92;
  t[54] = t[55] = t[56] = t[57] = t[58] = G54_to_G58;
  t[59] = G59;
  t[61] = G61;
  t[64] = G64;
  t[68] = G68;
  t[69] = G69;
  t[90] = G90;
  t[91] = G91;
  t[93] = t[94] = t[98] = t[99] = G93_G94_G98_G99;
  return t;
}

constexpr std::array<Handler, 100> kGTable = MakeGTable();

bool IsAxisLetter(char c) { return c == 'X' || c == 'Y' || c == 'Z' || c == 'A' || c == 'B' || c == 'C'; }
bool IsCentreLetter(char c) { return c == 'I' || c == 'J' || c == 'K'; }

// A bare axis word continues the motion code in force, as if the line had repeated that
// G word in front of it ("X2 Y2" after "G1 X1"). Arc modes also take I, J and K, and in
// the standard reading R.
bool ContinuesMotion(const Line& line, const ConversionState& state) {
  if (!state.MotionModeSet) return false;
  const char c = line.WordLetter;
  if (IsAxisLetter(c)) return true;
  const std::int32_t code = TruncToInt32(state.MotionMode);
  const bool arcMode = code == 2 || code == 3;
  if (arcMode && IsCentreLetter(c)) return true;
  return arcMode && c == 'R' && state.Run.Reading == ReadingMode::Standard;
}

}  // namespace

Handler GHandler(std::int32_t code) {
  if (code < 0 || code >= static_cast<std::int32_t>(kGTable.size())) return UnknownG;
  return kGTable[static_cast<std::size_t>(code)];
}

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

void DispatchWord(Line& line, ConversionState& state) {
  if (ContinuesMotion(line, state)) {
    GHandler(TruncToInt32(state.MotionMode))(line, state);  // from the word just read
    return;
  }
  switch (line.WordLetter) {
    case 'D':
    case 'N':
    case 'O':
    case 'R':
    case 'S':
      PassThroughWord(line, state);
      return;
    case 'F':
      FWord(line, state);
      return;
    case 'G':
      GHandler(TruncToInt32(line.WordValue))(line, state);
      return;
    case 'M':
      MWord(line, state);
      return;
    case 'P':
      PWord(line, state);
      return;
    case 'T':
      TWord(line, state);
      return;
    default:
      if (line.WordLetter >= 'A' && line.WordLetter <= 'Z') UnknownLetter(line, state);
      return;  // a word that starts with any other character is dropped without a trace
  }
}

}  // namespace chordwright
