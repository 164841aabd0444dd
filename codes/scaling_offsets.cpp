// G49 (tool length compensation off), G50/G51 (scaling), G52/G92 (coordinate offsets).
// They pass through with their words; no later move is scaled or shifted by them.
#include <array>

#include "codes/codes.h"
#include "conversion/checked_math.h"
#include "conversion/number_text.h"

namespace chordwright {

namespace {
constexpr char kLetters[] = "ABCXYZ";  // also the order in which they are written
std::size_t LetterIndex(char c) { return static_cast<std::size_t>(std::string_view(kLetters).find(c)); }
}  // namespace

void G49(Line& line, ConversionState&) { AppendWord(line, "G49"); }

void G50(Line& line, ConversionState&) { AppendWord(line, "G50"); }

// Factors are never converted; a factor of exactly 1 is not written.
void G51(Line& line, ConversionState& state) {
  AppendWord(line, "G51");
  std::array<double, 6> factor;
  factor.fill(1.0);
  while (TakeFollowingWord(line, kLetters, false, state.InchUnits))
    factor[LetterIndex(line.FollowingLetter)] = line.FollowingValue;
  for (std::size_t i = 0; i < factor.size(); ++i)
    if (factor[i] != 1.0) AppendFixedWord(line, kLetters[i], factor[i]);
}

// X, Y and Z are lengths and become millimetres; A, B and C are not converted. Every
// offset whose word was given is written, zero included. In a reading with an extruder G92
// also takes E, the extruder's position from now on, written last with 5 decimals.
void G52_G92(Line& line, ConversionState& state) {
  AppendNumberWord(line, 'G', line.WordValue);
  const bool takesE = state.Run.Reading->ExtruderAxis && TruncToInt32(line.WordValue) == 92;
  std::array<double, 6> offset{};
  std::array<bool, 6> given{};
  bool eGiven = false;
  double e = 0.0;
  while (TakeFollowingWord(line, takesE ? "ABCXYZE" : kLetters, false, state.InchUnits)) {
    if (line.FollowingLetter == 'E') {
      e = Mul(line.FollowingValue, line.UnitFactor);
      eGiven = true;
      continue;
    }
    const std::size_t i = LetterIndex(line.FollowingLetter);
    offset[i] = i < 3 ? line.FollowingValue : Mul(line.FollowingValue, line.UnitFactor);
    given[i] = true;
  }
  for (std::size_t i = 0; i < offset.size(); ++i)
    if (given[i]) AppendFixedWord(line, kLetters[i], offset[i]);
  if (eGiven) {
    AppendExtruderWord(line, e);
    state.PosE = e;
  }
}

}  // namespace chordwright
