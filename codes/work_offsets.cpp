// G54-G59.3 (work coordinate systems) and G10 L2/L20 (their offsets), G61/G64 (path
// modes), G68 (rotation). Passed through with their words; no rotation is kept. The path mode
// is kept for the drilling cycles, which run in G61 and restore it. The position follows a
// change of coordinate system, or of the offset of the one in force, where the program has
// given both offsets; otherwise the axes concerned are not known.
#include <array>

#include "codes/codes.h"
#include "conversion/checked_math.h"
#include "conversion/number_text.h"

namespace chordwright {

void SelectCoordinateSystem(ConversionState& state, int system) {
  const int from = state.ActiveSystem;
  state.ActiveSystem = system;
  if (from == system) return;
  for (std::size_t i = 0; i < 6; ++i) {
    if (from == 0) {
      LoseAxis(state, i);
      continue;
    }
    const ConversionState::AxisOffsets& old = state.SystemOffset[static_cast<std::size_t>(from - 1)];
    const ConversionState::AxisOffsets& now = state.SystemOffset[static_cast<std::size_t>(system - 1)];
    bool known = old.Known[i] && now.Known[i];
    // A rotation turns X and Y about the system's origin.
    if (i == kAxisX || i == kAxisY)
      known = known && state.SystemUnrotated[static_cast<std::size_t>(from - 1)] &&
              state.SystemUnrotated[static_cast<std::size_t>(system - 1)];
    ShiftAxis(state, i, known, known ? Sub(old.Value[i], now.Value[i]) : 0.0);
  }
}

// G10 L2 sets a system's offsets (P1-P9, P0 the one in force), G10 L20 sets them so that the
// tool is at the given point in that system. Any other G10 (the tool table) leaves the
// position unknown, as do values under G91, which the converter does not add up.
void FollowG10(const Line& line, ConversionState& state) {
  double l = -1.0, p = 0.0, r = 0.0;
  bool rGiven = false;
  std::array<double, 6> value{};
  std::array<bool, 6> given{};
  constexpr std::string_view kAxes = "ABCXYZ";
  // The line's words listed afresh from its start (the G10 may stand anywhere on it): the
  // scratch list of the line may be another step's, over a text since rewritten.
  Line whole(line.Reading);
  BeginLine(whole, line.Buffer);
  std::vector<LineItem> items;
  ListItems(whole, items);
  for (const LineItem& item : items) {
    const double v = NumberOrDefault(item.Text, 0.0);
    if (item.Letter == 'L') l = v;
    if (item.Letter == 'P') p = v;
    if (item.Letter == 'R') {
      r = v;
      rGiven = true;
    }
    const std::size_t i = kAxes.find(item.Letter);
    if (i == std::string_view::npos || item.Letter == 0) continue;
    value[i] = i >= kAxisX && state.InchUnits ? Mul(v, 25.4) : v;
    given[i] = true;
  }
  if ((l != 2.0 && l != 20.0) || p != std::floor(p) || p < 0.0 || p > 9.0 || state.Incremental) {
    UnsetAllAxes(state);
    state.LostAxes = 0x3Fu;
    return;
  }
  const int target = p == 0.0 ? state.ActiveSystem : static_cast<int>(p);
  // Whether the system set is the one in force: yes, no, or not known.
  const bool active = target != 0 && target == state.ActiveSystem;
  const bool maybeActive = target == 0 || state.ActiveSystem == 0;
  ConversionState::AxisOffsets* table =
      target != 0 ? &state.SystemOffset[static_cast<std::size_t>(target - 1)] : nullptr;
  for (std::size_t i = 0; i < 6; ++i) {
    if (!given[i]) continue;
    if (l == 2.0) {
      if (active) ShiftAxis(state, i, table->Known[i], Sub(table->Value[i], value[i]));
      if (maybeActive) LoseAxis(state, i);
      if (table) {
        table->Value[i] = value[i];
        table->Known[i] = true;
      }
    } else {
      if (active) {
        PositionOf(state, i) = value[i];
        SetFlagOf(state, i) = true;
        state.LostAxes &= ~(1u << i);
      }
      if (maybeActive) LoseAxis(state, i);
      if (table) table->Known[i] = false;
    }
  }
  if (rGiven && l == 2.0) {
    if (active || maybeActive) {
      const bool same = table && state.SystemUnrotated[static_cast<std::size_t>(target - 1)] && r == 0.0;
      if (!same) {
        LoseAxis(state, kAxisX);
        LoseAxis(state, kAxisY);
      }
    }
    if (table) state.SystemUnrotated[static_cast<std::size_t>(target - 1)] = r == 0.0;
  }
}

// G54 to G58 select systems 1 to 5; such a number with a fraction is written as it stands,
// and leaves the position unknown.
void G54_to_G58(Line& line, ConversionState& state) {
  AppendNumberWord(line, 'G', line.WordValue);
  const double code = line.WordValue;
  if (code == std::floor(code)) {
    SelectCoordinateSystem(state, static_cast<int>(code) - 53);
  } else {
    UnsetAllAxes(state);
    state.LostAxes = 0x3Fu;
  }
}

// Only the last P word is written, truncated; it is not a dwell.
void G59(Line& line, ConversionState& state) {
  AppendWord(line, "G59");
  SelectCoordinateSystem(state, 6);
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
