// Notes on a program's arcs for the user, gathered during a run. They never change the
// output. A note is a record of what was found, where, and its figures; each front end
// words it (the command line on standard error, the window in its notes box).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace chordwright {

inline constexpr double kOffCircleAllowance = 0.002;  // mm
inline constexpr std::int64_t kMostOffCircleNotes = 20;

enum class NoteKind : std::uint8_t {
  ArcOffCircle,       // an arc's end lies Distance mm off its circle
  LegacyXzArc,        // the first XZ arc of a run in the legacy reading, which turns them the
                      // other way from RS274 controllers (the remedy: the standard reading)
  MoreArcsOffCircle,  // Count more arcs off their circles than the notes list (no Line): the
                      // largest Distance among them, the last on LastLine
  ArcsUnderCompensation,  // Count arcs written as segments while G41/G42 was in force, the first
                          // on Line, the last on LastLine: the controller offsets the segments as
                          // lines, and may refuse some of their corners with a real tool
};

struct Note {
  NoteKind Kind = NoteKind::ArcOffCircle;
  std::int64_t Line = 0;  // the 1-based source line; 0 for a note on no one line
  double Distance = 0;    // ArcOffCircle: mm
  std::int64_t Count = 0; // MoreArcsOffCircle, ArcsUnderCompensation: arcs
  std::int64_t LastLine = 0;  // MoreArcsOffCircle, ArcsUnderCompensation: the line of the last of them
  bool operator==(const Note&) const = default;
};

// What a run has noted so far.
struct ArcNotes {
  std::vector<Note> Listed;
  std::int64_t OffCircleArcs = 0;  // every arc whose end lies off its circle
  double UnlistedLargest = 0.0;    // of those past the listed ones: the largest distance
  std::int64_t UnlistedLastLine = 0;  // and the line of the last
  bool LegacyXzNoted = false;
  // The one ArcsUnderCompensation record in Listed, once there is one.
  std::size_t UnderCompensationAt = static_cast<std::size_t>(-1);
};

// An arc whose end lies `distance` mm off its circle, listed for the first 20 such arcs of a
// run. (An arc that the other centre mode would put on its circle ends the run instead.)
void NoteArcOffCircle(ArcNotes& notes, std::int64_t sourceLine, double distance);

// The first XZ arc of a run in the legacy reading.
void NoteLegacyXzArc(ArcNotes& notes, std::int64_t sourceLine);

// An arc written as segments while cutter compensation (G41/G42) is in force: one note for all
// of a run, counting them, where it arose.
void NoteArcUnderCompensation(ArcNotes& notes, std::int64_t sourceLine);

// The notes of a finished or failed run, in the order they arose, with the off-circle arcs
// past the first 20 at the end (their count, largest distance and last line).
std::vector<Note> NotesOf(const ArcNotes& notes);

// True when the line has a word whose letter is R (r), outside comments.
bool HasRWord(std::string_view sourceLine);

}  // namespace chordwright
