// Codes and letters without a handler, in a reading that passes them through: written as the
// program has them, each noted for the user, none of them a move.
#include <cmath>
#include <string>

#include "codes/codes.h"
#include "conversion/checked_math.h"
#include "conversion/number_text.h"

namespace chordwright {

namespace {

std::string CodeName(char letter, double value) {
  std::string name(1, letter);
  AppendNumberText(name, value);
  return name;
}

// Codes that change how later words are read (diameter mode, polar coordinates, the planes
// of the .1 family, mirroring), which the converter cannot follow.
bool ChangesReading(double code) {
  return code == 7.0 || code == 16.0 || code == 17.1 || code == 18.1 || code == 19.1 || code == 51.1;
}

// Codes of the motion group: a line of axis words after them continues them.
bool IsMotionCode(double code) {
  const double whole = std::floor(code);
  return whole == 5.0 || whole == 33.0 || whole == 38.0 || code == 76.0 || code == 84.0 || code == 86.0 ||
         code == 87.0 || code == 88.0;
}

// Codes after which the converter cannot tell where the tool is: homing, probing, threading
// and splines, and the cycles it does not write as moves (the lathe's
// G70-G72 among them).
bool LeavesPositionUnknown(double code) {
  const double whole = std::floor(code);
  return code == 28.0 || code == 30.0 || code == 70.0 || code == 71.0 || code == 72.0 || whole == 38.0 ||
         whole == 33.0 || code == 76.0 || whole == 5.0 || code == 84.0 || code == 86.0 ||
         code == 87.0 || code == 88.0;
}

// Lengths, converted from inches like every length: X Y Z I J K R Q.
bool IsLengthLetter(char c) {
  return c == 'X' || c == 'Y' || c == 'Z' || c == 'I' || c == 'J' || c == 'K' || c == 'R' || c == 'Q';
}

}  // namespace

bool PassedCodeKeepsMotion(double code) {
  // Path control, spindle and feed modes, and the modes that undo codes refused (radius mode,
  // polar coordinates off): none takes axis words or moves the program's origin.
  return code == 8.0 || code == 15.0 || code == 61.1 || code == 95.0 || code == 96.0 || code == 97.0;
}

void PassThroughG(Line& line, ConversionState& state) {
  const double code = line.WordValue;
  if (ChangesReading(code))
    throw ConversionError(CodeName('G', code) + " is not supported: it changes how the program's coordinates are read",
                          ErrorCause::ChangesReading);
  AppendNumberWord(line, 'G', code);
  line.SettingsWritten = true;  // before an arc's or a cycle's moves, on a line of its own
  NotePassedThrough(state.PassedThrough, CodeName('G', code), line.SourceLine);
  if (IsMotionCode(code)) {
    state.MotionModeSet = true;
    state.MotionMode = code;
    state.MotionPassedThrough = true;
  }
  if (LeavesPositionUnknown(code)) UnsetAllAxes(state);
  if (code == 61.1) {  // exact stop: a drilling cycle restores it
    state.ExactPath = false;
    state.PathModeWords = "G61.1";
  }
  // Offsets: followed where the program gives them.
  if (code == 10.0) FollowG10(line, state);
  if (code == 92.1 || code == 92.2 || code == 92.3) FollowLocalOffsetCode(state, code);
  if (code == 59.1 || code == 59.2 || code == 59.3) SelectCoordinateSystem(state, code == 59.1 ? 7 : code == 59.2 ? 8 : 9);
}

void MotionCodeAsWritten(Line& line, ConversionState& state, bool endsMotion) {
  AppendNumberWord(line, 'G', line.WordValue);
  state.MotionModeSet = !endsMotion;
  state.MotionMode = line.WordValue;
  // A cycle written as it stands is not run as moves: its holes pass through as well.
  state.MotionPassedThrough = !endsMotion && line.WordValue > 3.0;
}

void WordAsWritten(Line& line, ConversionState& state) {
  const char letter = line.WordLetter;
  if (IsLengthLetter(letter) && !(letter == 'Q' && line.LatheCycle))
    AppendFixedWord(line, letter, state.InchUnits ? Mul(line.WordValue, 25.4) : line.WordValue);
  else
    AppendNumberWord(line, letter, line.WordValue);
}

void LetterInPlace(Line& line, ConversionState& state) {
  WordAsWritten(line, state);
  NotePassedThrough(state.PassedThrough, std::string(1, line.WordLetter), line.SourceLine);
}

void WritePassedTail(Line& line, ConversionState& state, double code) {
  std::string& out = line.OutLine;
  if (!out.empty() && !IsBlank(out.back())) out += ' ';
  out += TrimBlanks(line.PassedTail);
  NotePassedThrough(state.PassedThrough, CodeName('M', code), line.SourceLine);
}

}  // namespace chordwright
