// G4 (dwell), G17-G19 (arc plane), G20/G21 and G70/G71 (units), G40-G42 (cutter radius
// compensation), G43/G44 (tool length compensation). None of them moves the tool.
#include "codes/codes.h"
#include "conversion/checked_math.h"

namespace chordwright {

// The P word of a dwell reaches the word loop on its own and is counted there.
void G4(Line& line, ConversionState&) { AppendWord(line, "G4"); }

void G17_G18_G19(Line& line, ConversionState& state) {
  switch (TruncToInt32(line.WordValue)) {
    case 17:
      state.Plane = ArcPlane::XY;
      AppendWord(line, "G17");
      break;
    case 18:
      state.Plane = ArcPlane::XZ;
      AppendWord(line, "G18");
      break;
    default:
      state.Plane = ArcPlane::YZ;
      AppendWord(line, "G19");
      break;
  }
}

// The output is always in millimetres: both unit codes are written as G21.
void G20_G70(Line& line, ConversionState& state) {
  state.InchUnits = true;
  AppendWord(line, "G21");
}

void G21_G71(Line& line, ConversionState& state) {
  state.InchUnits = false;
  AppendWord(line, "G21");
}

void G40(Line& line, ConversionState& state) {
  AppendWord(line, "G40");
  state.CutterCompensation = false;
}

// D (register, truncated) and P (a length, converted) follow; D is written first.
void G41_G42(Line& line, ConversionState& state) {
  AppendWord(line, line.WordValue == 41.0 ? "G41" : "G42");
  state.CutterCompensation = true;
  bool dGiven = false, pGiven = false;
  std::int32_t d = 0;
  double p = 0.0;
  while (TakeFollowingWord(line, "DP", false, state.InchUnits)) {
    if (line.FollowingLetter == 'D') {
      d = TruncToInt32(line.FollowingValue);
      dGiven = true;
    } else {
      p = Mul(line.FollowingValue, line.UnitFactor);
      pGiven = true;
    }
  }
  if (dGiven) AppendIntegerWord(line, 'D', d);
  if (pGiven) AppendFixedWord(line, 'P', p);
}

void G43_G44(Line& line, ConversionState& state) {
  AppendWord(line, line.WordValue == 43.0 ? "G43" : "G44");
  bool hGiven = false;
  std::int32_t h = 0;
  while (TakeFollowingWord(line, "H", false, state.InchUnits)) {
    h = TruncToInt32(line.FollowingValue);
    hGiven = true;
  }
  if (hGiven) AppendIntegerWord(line, 'H', h);
}

}  // namespace chordwright
