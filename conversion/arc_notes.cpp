/*
 * Collects a run's arc notes in one ArcNotes record and builds the final list from it. Entries in
 * Listed are appended or updated in place, never removed or reordered, so an index stored into
 * Listed stays valid. NotesOf adds the summary of unlisted arcs to its copy alone, so calling it
 * again does not add it twice.
 */
#include "conversion/arc_notes.h"

#include <algorithm>

#include "conversion/word_reader.h"

namespace chordwright {

namespace {
bool IsDigitOrPoint(char c) { return (c >= '0' && c <= '9') || c == '.'; }
bool StartsWord(char previous) { return IsSpaceOrTab(previous) || IsDigitOrPoint(previous) || previous == ')'; }
}  // namespace

void NoteArcOffCircle(ArcNotes& notes, std::int64_t sourceLine, double distance) {
  ++notes.OffCircleArcs;
  // Counted before the test, so the 20th arc is still listed and the 21st is the first summarised;
  // after 23 arcs NotesOf gives a Count of 3.
  if (notes.OffCircleArcs > kMostOffCircleNotes) {
    notes.UnlistedLargest = std::max(notes.UnlistedLargest, distance);
    notes.UnlistedLastLine = sourceLine;
    return;
  }
  notes.Listed.push_back({.Kind = NoteKind::ArcOffCircle, .Line = sourceLine, .Distance = distance});
}

void NoteLegacyXzArc(ArcNotes& notes, std::int64_t sourceLine) {
  if (notes.LegacyXzNoted) return;
  notes.LegacyXzNoted = true;
  notes.Listed.push_back({.Kind = NoteKind::LegacyXzArc, .Line = sourceLine});
}

void NoteArcUnderCompensation(ArcNotes& notes, std::int64_t sourceLine) {
  // The index starts as the largest size_t, so this holds until the first such arc is noted.
  if (notes.UnderCompensationAt >= notes.Listed.size()) {
    notes.UnderCompensationAt = notes.Listed.size();
    notes.Listed.push_back(
        {.Kind = NoteKind::ArcsUnderCompensation, .Line = sourceLine, .Count = 1, .LastLine = sourceLine});
    return;
  }
  Note& note = notes.Listed[notes.UnderCompensationAt];
  ++note.Count;
  note.LastLine = sourceLine;
}

std::vector<Note> NotesOf(const ArcNotes& notes) {
  std::vector<Note> all = notes.Listed;
  if (notes.OffCircleArcs > kMostOffCircleNotes)
    all.push_back({.Kind = NoteKind::MoreArcsOffCircle,
                   .Distance = notes.UnlistedLargest,
                   .Count = notes.OffCircleArcs - kMostOffCircleNotes,
                   .LastLine = notes.UnlistedLastLine});
  return all;
}

// A word starts the line or follows a blank, a number (words may stand glued together,
// as in g2r.25x-.25) or a comment. Comments in "( )" and after ";" are skipped.
bool HasRWord(std::string_view sourceLine) {
  char previous = ' ';
  bool inComment = false;
  for (char c : sourceLine) {
    if (inComment) {
      inComment = c != ')';
    } else if (c == '(') {
      inComment = true;
    } else if (c == ';') {
      return false;
    } else if ((c == 'R' || c == 'r') && StartsWord(previous)) {
      return true;
    }
    // Updated inside comments too, so an R right after the closing ')' counts as a word, while the
    // R in "XR5" does not.
    previous = c;
  }
  return false;
}

}  // namespace chordwright
