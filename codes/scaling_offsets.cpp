// G49 (tool length compensation off), G50/G51 (scaling), G52/G92 and G92.1-G92.3
// (coordinate offsets). They pass through with their words; no later move is scaled by them,
// and the position follows the offsets into the program's new coordinates where the program
// gives them.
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
  const bool g92 = line.WordValue == 92.0;
  ConversionState::AxisOffsets& local = state.LocalOffset;
  for (std::size_t i = 0; i < offset.size(); ++i) {
    if (!given[i]) continue;
    if (g92) {
      // The tool is at the given point from now on: the offset is what takes it there.
      const bool known = local.Known[i] && SetFlagOf(state, i);
      local.Value[i] = known ? Sub(Add(PositionOf(state, i), local.Value[i]), offset[i]) : 0.0;
      local.Known[i] = known;
      state.SavedLocalOffset.Value[i] = local.Value[i];
      state.SavedLocalOffset.Known[i] = known;
      PositionOf(state, i) = offset[i];
      SetFlagOf(state, i) = true;
      state.LostAxes &= ~(1u << i);
    } else {
      // G52: the offset itself, in place of the one in force.
      ShiftAxis(state, i, local.Known[i], Sub(local.Value[i], offset[i]));
      local.Value[i] = offset[i];
      local.Known[i] = true;
      state.SavedLocalOffset.Known[i] = false;
    }
  }
  if (eGiven) {
    AppendExtruderWord(line, e);
    state.PosE = e;
  }
}

// G92.1 and G92.2 take the offset away (G92.1 also what G92.3 would bring back), G92.3
// brings the saved one back.
void FollowLocalOffsetCode(ConversionState& state, double code) {
  ConversionState::AxisOffsets& local = state.LocalOffset;
  ConversionState::AxisOffsets& saved = state.SavedLocalOffset;
  for (std::size_t i = 0; i < local.Value.size(); ++i) {
    if (code == 92.3) {
      ShiftAxis(state, i, local.Known[i] && saved.Known[i], Sub(local.Value[i], saved.Value[i]));
      local.Value[i] = saved.Value[i];
      local.Known[i] = saved.Known[i];
      continue;
    }
    ShiftAxis(state, i, local.Known[i], local.Value[i]);
    local.Value[i] = 0.0;
    local.Known[i] = true;
    if (code == 92.1) {
      saved.Value[i] = 0.0;
      saved.Known[i] = true;
    }
  }
}

}  // namespace chordwright
