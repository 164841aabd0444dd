// The top-level words that are not G words: D, F, M, N, O, P, R, S and T, and the letters
// that no handler takes.
#include "codes/codes.h"
#include "conversion/checked_math.h"
#include "conversion/running_time.h"

namespace chordwright {

// D, N, O, R and S pass through in general number form (N0010 is written N10).
void PassThroughWord(Line& line, ConversionState&) {
  AppendNumberWord(line, line.WordLetter, line.WordValue);
  if (line.WordLetter == 'S') line.SettingsWritten = true;
}

// An O word is a program number, passed through as D, N, R and S are; followed by a control
// of subroutines or loops (O100 sub, O101 while ...) it ends the run, as parameters do.
void OWord(Line& line, ConversionState& state) {
  const std::string control = OWordControl(line);
  if (!control.empty()) ThrowParametersNotSupported("O" + std::string(line.WordText) + " " + control);
  PassThroughWord(line, state);
}

// A feed on its own: mm/min after conversion; it may raise the rapid rate. In inverse time
// (G93) it is 1 over the minutes of a move, as written.
void FWord(Line& line, ConversionState& state) {
  state.FeedRate = state.InchUnits && !state.InverseTime ? Mul(line.WordValue, 25.4) : line.WordValue;
  AppendNumberWord(line, 'F', state.FeedRate);
  if (!state.InverseTime && state.FeedRate > state.RapidRate) state.RapidRate = state.FeedRate;
}

// M70 and M73 save the modes the converter follows (units, distance, plane, arc centres,
// inverse time) and the feed, M72 brings them back, M71 forgets them. The controller saves
// and restores the output's modes alike: they are the program's (in millimetres). At the top
// level, where M73 would restore at the end of a subroutine, it saves as M70 does.
void FollowModeContext(const Line& line, ConversionState& state, std::int32_t code) {
  ConversionState::SavedModes& saved = state.ModeContext;
  if (code == 70 || code == 73) {
    saved = {true, state.InchUnits, state.Incremental, state.IncrementalArcCentre, state.InverseTime, state.Plane,
             state.FeedRate};
  } else if (code == 71) {
    saved.Saved = false;
  } else {
    if (!saved.Saved)
      throw ConversionError("M72 on line " + std::to_string(line.SourceLine) +
                            " restores modes that no M70 or M73 saved");
    state.InchUnits = saved.InchUnits;
    state.Incremental = saved.Incremental;
    state.IncrementalArcCentre = saved.IncrementalArcCentre;
    state.InverseTime = saved.InverseTime;
    state.Plane = saved.Plane;
    state.FeedRate = saved.FeedRate;
  }
}

// M codes the converter knows are written as their integer code; any other, and any number
// with a fraction (M3.5 is not M3), is kept as a comment on a line of its own and the user
// is told to check the file. (A reading that passes codes through never hands one here: the
// line loop takes it and the rest of its line first.)
void MWord(Line& line, ConversionState& state) {
  if (!HasMHandler(line.WordValue, *state.Run.Reading)) {
    KeepWordAsComment(line, state);
    return;
  }
  const std::int32_t code = TruncToInt32(line.WordValue);
  // M82 and M83: the extruder's E absolute or relative.
  if (code == 82 || code == 83) state.RelativeE = code == 83;
  if (code >= 70 && code <= 73) FollowModeContext(line, state, code);
  AppendIntegerWord(line, 'M', code);
  line.SettingsWritten = true;
}

// Every P word that reaches the top level is a dwell in milliseconds.
void PWord(Line& line, ConversionState& state) {
  AppendNumberWord(line, 'P', line.WordValue);
  AddDwellTime(state, line.WordValue);
}

void TWord(Line& line, ConversionState& state) {
  state.ToolNumber = TruncToInt32(line.WordValue);
  AppendIntegerWord(line, 'T', state.ToolNumber);
  line.SettingsWritten = true;
}

// A word that no handler takes (an extruder's E, a peck's Q, a U, V or W axis, an axis word
// with no motion code in force) is kept as a comment, as an unknown M code is, for the user
// to check: a program never loses a word without a trace.
void UnknownLetter(Line& line, ConversionState& state) { KeepWordAsComment(line, state); }

}  // namespace chordwright
