// What the handlers of motion/ and codes/ share: their signature, keeping a code they do
// not handle for the user, and how a motion handler finds the code it acts for.
#pragma once

#include <string_view>

#include "conversion/conversion_state.h"
#include "conversion/word_reader.h"

namespace chordwright {

using Handler = void (*)(Line& line, ConversionState& state);

// A code the converter does not handle, kept for the user to check: OutLine gets a line
// feed, "(", the letter, the value in NumberText form, `note`, ")" and a line feed, and
// UnknownCodeSeen is set.
void KeepAsComment(Line& line, ConversionState& state, char letter, double value, std::string_view note = {});

// KeepAsComment for the current word, and in the legacy form the space after it as after
// every word.
void KeepWordAsComment(Line& line, ConversionState& state);

// Whether an M code has a handler: M0-M9, M30, M47-M49 and M60, in a reading with an
// extruder M82 and M83, and in a reading that follows them M70-M73. A code with a fraction has none (M3.5 is not M3).
bool HasMHandler(double code, const ReadingRules& reading);

// The motion handlers are called for their G word, and also for a bare axis word (or I,
// J, K, R in an arc mode) that continues the motion code in force: the motion then starts
// from that word, already read, as the first of its words.
inline bool ContinuesMotionCode(const Line& line) { return line.WordLetter != 'G'; }
// The motion code a motion handler acts for.
inline double MotionCode(const Line& line, const ConversionState& state) {
  return ContinuesMotionCode(line) ? state.MotionMode : line.WordValue;
}
// The first of a motion's words: the word that continued the motion code, or else the
// first following word of those `accepted` (and G53), as TakeMoveWord takes it.
inline bool TakeFirstMotionWord(Line& line, std::string_view accepted, bool inchUnits) {
  return ContinuesMotionCode(line) ? TakeCurrentWord(line, inchUnits) : TakeMoveWord(line, accepted, inchUnits);
}

}  // namespace chordwright
