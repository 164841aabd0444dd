// G90/G91 (distance modes), G90.1/G91.1 (arc-centre modes), G93/G94 (feed modes),
// G98/G99 (return modes), G69 (rotation off), and every G code without a handler.
#include "codes/codes.h"

namespace chordwright {

void G69(Line& line, ConversionState&) { AppendWord(line, "G69"); }

// G90 and G90.1 (the only fraction the table hands here), told apart by exact equality.
void G90(Line& line, ConversionState& state) {
  if (line.WordValue == 90.1) {
    state.IncrementalArcCentre = false;
    AppendWord(line, "G90.1");
  } else {
    state.Incremental = false;
    AppendWord(line, "G90");
  }
}

void G91(Line& line, ConversionState& state) {
  if (line.WordValue == 91.1) {
    state.IncrementalArcCentre = true;
    AppendWord(line, "G91.1");
  } else {
    state.Incremental = true;
    AppendWord(line, "G91");
  }
}

void G93_G94_G98_G99(Line& line, ConversionState& state) {
  if (line.WordValue == 93.0) state.InverseTime = true;
  if (line.WordValue == 94.0) state.InverseTime = false;
  AppendNumberWord(line, 'G', line.WordValue);
}

// A code the converter does not know (G28, G53 on its own, drilling cycles, a known code's
// number with a fraction such as G59.1 or G43.1, ...) is kept as a comment on a line of its
// own and the user is told to check the file. The axis words after it are not moves: the
// modal motion ends here.
void UnknownG(Line& line, ConversionState& state) {
  state.MotionModeSet = false;
  KeepWordAsComment(line, state);
}

}  // namespace chordwright
