// G54-G59 (work coordinate systems), G61/G64 (path modes), G68 (rotation). Passed through
// with their words; no offset or rotation is kept. The path mode is kept for the drilling
// cycles, which run in G61 and restore it.
#include <array>

#include "codes/codes.h"
#include "conversion/checked_math.h"

namespace chordwright {

void G54_to_G58(Line& line, ConversionState&) { AppendNumberWord(line, 'G', line.WordValue); }

// Only the last P word is written, truncated; it is not a dwell.
void G59(Line& line, ConversionState& state) {
  AppendWord(line, "G59");
  bool pGiven = false;
  std::int32_t offsetNumber = 0;
  while (TakeFollowingWord(line, "P", false, state.InchUnits)) {
    offsetNumber = TruncToInt32(line.FollowingValue);
    pGiven = true;
  }
  if (pGiven) AppendIntegerWord(line, 'P', offsetNumber);
}

void G61(Line& line, ConversionState& state) {
  AppendWord(line, "G61");
  state.ExactPath = true;
}

// In a reading that gives a block's words to their code, G64 takes its P and Q tolerances
// (lengths); otherwise a P after it is a dwell, as anywhere.
// The words written are kept: a drilling cycle restores the mode with them.
void G64(Line& line, ConversionState& state) {
  const std::size_t at = line.OutLine.size();
  AppendWord(line, "G64");
  if (state.Run.Reading->BlockWordsAnywhere) {
    while (TakeFollowingWord(line, "PQ", false, state.InchUnits))
      AppendFixedWord(line, line.FollowingLetter, Mul(line.FollowingValue, line.UnitFactor));
  }
  state.ExactPath = false;
  state.PathModeWords.assign(line.OutLine, at, line.OutLine.size() - at - 1);
}

// A, B, R and I as read (never converted), written in the order A, B, I, R.
void G68(Line& line, ConversionState& state) {
  AppendWord(line, "G68");
  constexpr char kRead[] = "ABRI";
  constexpr char kWritten[] = "ABIR";
  std::array<double, 4> value{};
  std::array<bool, 4> given{};
  while (TakeFollowingWord(line, kRead, false, state.InchUnits)) {
    const std::size_t i = std::string_view(kWritten).find(line.FollowingLetter);
    value[i] = line.FollowingValue;
    given[i] = true;
  }
  for (std::size_t i = 0; i < value.size(); ++i)
    if (given[i]) AppendFixedWord(line, kWritten[i], value[i]);
}

}  // namespace chordwright
