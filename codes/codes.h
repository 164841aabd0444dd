// The handlers of the G and M codes and the words other than motions, one file per family
// of codes. Named in the dispatch table only.
#pragma once

#include "conversion/handler_tools.h"

namespace chordwright {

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
// G92.1, G92.2 or G92.3 (`code`), in a reading that passes them through: the position follows
// the offset they take away or bring back, where the program has given it.
void FollowLocalOffsetCode(ConversionState& state, double code);

// codes/work_offsets.cpp
void G54_to_G58(Line& line, ConversionState& state);
// Coordinate system 1 (G54) to 9 (G59.3) in force from now on.
void SelectCoordinateSystem(ConversionState& state, int system);
// The G10 of a line passed through (the words of its whole line): the offsets it sets.
void FollowG10(const Line& line, ConversionState& state);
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

// codes/drilling_cycles.cpp: in the standard reading G73, G81, G82, G83, G85 and G89 are
// written as moves and G80, G98 and G99 are written as they stand; in the legacy reading the cycles and
// G80 have no handler and G98/G99 are passed through.
// A cycle's moves are written once the rest of its line has been read: by the driver at the
// end of the line, through WritePendingCycle (when state.Cycle.Pending).
void G73_G81_to_G89(Line& line, ConversionState& state);
void WritePendingCycle(Line& line, ConversionState& state);
void G80(Line& line, ConversionState& state);
void G98_G99(Line& line, ConversionState& state);
// G98 or G99 on a line that passes through (with G84, G86-G88): written, and in force.
void G98_G99AsWritten(Line& line, ConversionState& state);

// codes/pass_through.cpp: in a reading that passes codes through.
// A G code without a handler: written as itself; a code of the motion group (G33, G38.x,
// G5.x, G76, G84, G86-G88) becomes the motion in force, and after homing, probing, offsets
// and the like (G28, G30, G10, G38.x, G92.1-G92.3, ...) no axis is set. Codes that change how
// later words are read (G7, G16, G17.1-G19.1, G51.1) end the run.
void PassThroughG(Line& line, ConversionState& state);
// Whether a line's motion still acts with the code without a handler `code` on it: the code
// takes no axis words and leaves the position known (G8, G15, G61.1, G95, G96, G97).
bool PassedCodeKeepsMotion(double code);
// G0-G3, a drilling cycle or G80 (`endsMotion`) on a line that passes through: the code alone,
// as the motion in force from now on; no move is made.
void MotionCodeAsWritten(Line& line, ConversionState& state, bool endsMotion);
// A word of a line that passes through: X Y Z I J K R Q as lengths, other letters as numbers.
void WordAsWritten(Line& line, ConversionState& state);
// A letter no handler takes, on a line that runs no arc: as WordAsWritten, and noted.
void LetterInPlace(Line& line, ConversionState& state);
// The rest of the line from an M code without a handler (Line::PassedTail), as it stands, after
// the line's other words.
void WritePassedTail(Line& line, ConversionState& state, double code);

// codes/machine_words.cpp
void PassThroughWord(Line& line, ConversionState& state);  // D N R S
void OWord(Line& line, ConversionState& state);
void FWord(Line& line, ConversionState& state);
void MWord(Line& line, ConversionState& state);
// M70-M73 (`code`): the modes saved, forgotten or restored.
void FollowModeContext(const Line& line, ConversionState& state, std::int32_t code);
void PWord(Line& line, ConversionState& state);
void TWord(Line& line, ConversionState& state);
// Any other letter: E, H, L, Q, U, V, W; X, Y, Z, A, B, C while no motion code is in force;
// I, J, K outside an arc mode.
void UnknownLetter(Line& line, ConversionState& state);

}  // namespace chordwright
