// The table of word handlers, by letter and by G and M code: the one place that names the
// handlers of motion/ and codes/. Every handler takes the current word (line.WordLetter,
// line.WordValue), may take the words that belong to it from the rest of the line, updates
// the state and appends its output text to line.OutLine.
#pragma once

#include "conversion/handler_tools.h"

namespace chordwright {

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

// In a reading that passes codes through, a look at the line before its words are read: a
// line that holds a G code without a handler (G53 without a G0/G1 move among them), or whose
// axis words continue a motion code passed through, passes through as written
// (Line::PassThrough). Otherwise the words a code takes from its block follow that code: H
// after G43/G44, D after G41/G42, P and Q after G64, and G53 after the first word of the
// line's G0/G1 move; the line is then read again in that order.
void PrepareBlock(Line& line, ConversionState& state);

// Where a source line has an M code without a handler (outside comments), and its number.
struct PassedMCode {
  std::size_t At = static_cast<std::size_t>(-1);  // the M's offset in the source line; -1 for none
  double Code = 0.0;
};
PassedMCode FindPassedMCode(std::string_view source, const ReadingRules& reading);

// The G handler for a G word's value, by its exact number: a code is never cut to another
// (G59.1 is not G59, nor G43.1 G43). A number with a fraction has a handler only where that
// code is handled (G90.1, G91.1, and G54 to G58 with any fraction, written as they stand);
// every other is a code without a handler (UnknownG), as any number not in the table.
Handler GHandler(double code);
// GHandler in a reading: in one that passes codes through, G70 and G71 have none.
Handler HandlerIn(double code, const ReadingRules& reading);

}  // namespace chordwright
