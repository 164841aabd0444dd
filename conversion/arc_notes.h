// Notes on a program's arcs for the user, gathered during a run. They never change the
// output: the command line prints them on standard error, the window ignores them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace chordwright {

inline constexpr double kOffCircleAllowance = 0.002;  // mm
inline constexpr std::int64_t kMostOffCircleLines = 20;

// What a run has noted so far.
struct ArcNotes {
  std::vector<std::string> Lines;
  std::int64_t OffCircleArcs = 0;  // every arc whose end lies off its circle
  bool LegacyXzNoted = false;
};

// "line N: arc ends D mm off its circle", for the first 20 such arcs of a run. (An arc that
// the other centre mode would put on its circle ends the run instead.)
void NoteArcOffCircle(ArcNotes& notes, std::int64_t sourceLine, double distance);

// The first XZ arc of a run in the legacy reading.
void NoteLegacyXzArc(ArcNotes& notes, std::int64_t sourceLine);

// The notes of a finished or failed run, with the count of off-circle arcs past the first
// 20 at the end.
std::vector<std::string> NoteLines(const ArcNotes& notes);

// The note that ends a run in the legacy reading that failed with "Invalid floating point
// operation" on a line with an R word (`sourceLine` as loaded), or empty.
std::string RadiusFormNote(std::string_view errorText, std::string_view sourceLine);

// True when the line has a word whose letter is R (r), outside comments.
bool HasRWord(std::string_view sourceLine);

}  // namespace chordwright
