// The word handlers, by letter and by G and M code. Every handler takes the current word
// (line.WordLetter, line.WordValue), may take the words that belong to it from the rest of
// the line, updates the state and appends its output text to line.OutLine.
#pragma once

#include "conversion/conversion_state.h"
#include "conversion/word_reader.h"

namespace chordwright {

using Handler = void (*)(Line& line, ConversionState& state);

// Hands the current word to the handler of its letter (and code, for G words).
void DispatchWord(Line& line, ConversionState& state);

// In the standard reading a line that runs an arc (a G2 or G3 word, or an arc mode continued
// by its words) acts as one block, as controllers read it: its words are put in the order in
// which they act, and the line is read again from the start in that order. First the
// comments in front of its first word and the N and O words; then the F, S and T words and
// the M words other than M0, M1, M2, M30 and M60, so that the arc runs at the block's feed,
// speed and tool; then the rest of the line in its order; then M0, M1, M2, M30 and M60; the
// comments after the last word stay last. Any other line is left as it is.
void OrderBlock(Line& line, const ConversionState& state);

// The G handler for a code (the word's value truncated toward zero).
Handler GHandler(std::int32_t code);

// A code the converter does not handle, kept for the user to check: OutLine gets a line
// feed, "(", the letter, the value in NumberText form, `note`, ")" and a line feed, and
// UnknownCodeSeen is set.
void KeepAsComment(Line& line, ConversionState& state, char letter, double value, std::string_view note = {});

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
  return ContinuesMotionCode(line) ? TakeCurrentWord(line, inchUnits)
                                   : TakeMoveWord(line, accepted, inchUnits);
}

// motion/straight_moves.cpp
void G0_G1(Line& line, ConversionState& state);
// motion/arcs.cpp
void G2_G3(Line& line, ConversionState& state);
// How many segments a deviation limit (mm) asks of an arc of this sweep (radians) and radius
// (mm), before the segment bound: none when the limit is off (0) or the radius is 0, one
// when the limit is at least the arc's diameter.
double DeviationCeiling(double sweepAngle, double radius, double maxDeviation);

// codes/plane_units_compensation.cpp
void G4(Line& line, ConversionState& state);
void G17_G18_G19(Line& line, ConversionState& state);
void G20_G70(Line& line, ConversionState& state);
void G21_G71(Line& line, ConversionState& state);
void G40(Line& line, ConversionState& state);
void G41_G42(Line& line, ConversionState& state);
void G43_G44(Line& line, ConversionState& state);

// codes/scaling_offsets.cpp
void G49(Line& line, ConversionState& state);
void G50(Line& line, ConversionState& state);
void G51(Line& line, ConversionState& state);
void G52_G92(Line& line, ConversionState& state);

// codes/work_offsets.cpp
void G54_to_G58(Line& line, ConversionState& state);
void G59(Line& line, ConversionState& state);
void G61(Line& line, ConversionState& state);
void G64(Line& line, ConversionState& state);
void G68(Line& line, ConversionState& state);

// codes/distance_modes.cpp
void G69(Line& line, ConversionState& state);
void G90(Line& line, ConversionState& state);
void G91(Line& line, ConversionState& state);
void G93_G94_G98_G99(Line& line, ConversionState& state);
void UnknownG(Line& line, ConversionState& state);

// codes/machine_words.cpp
void PassThroughWord(Line& line, ConversionState& state);  // D N O R S
void FWord(Line& line, ConversionState& state);
void MWord(Line& line, ConversionState& state);
void PWord(Line& line, ConversionState& state);
void TWord(Line& line, ConversionState& state);
// Any other letter: E, H, L, Q, U, V, W; X, Y, Z, A, B, C while no motion code is in force;
// I, J, K outside an arc mode.
void UnknownLetter(Line& line, ConversionState& state);

}  // namespace chordwright
