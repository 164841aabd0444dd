// Notes taken together for the user: every note of one kind in one line, with how many there
// are, the largest figure and the lines they are on ("37 arcs end up to 0.0021 mm off their
// circle: lines 12-418"), and no more than kMostNoteLines such lines. Each front end words
// a group its own way; what goes together and how many are shown is decided here, once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "conversion/arc_notes.h"

namespace chordwright {

inline constexpr std::size_t kMostNoteLines = 20;

struct NoteGroup {
  NoteKind Kind = NoteKind::ArcOffCircle;    // never MoreArcsOffCircle: those arcs count with
                                             // ArcOffCircle
  std::int64_t Count = 0;                    // notes (arcs, for the arcs off their circles)
  double Largest = 0.0;                      // the largest Distance
  std::int64_t FirstLine = 0, LastLine = 0;  // 0 when no note names a line
};

// The kind a note counts as: the arcs past those listed count with those listed.
constexpr NoteKind GroupKindOf(NoteKind kind) {
  return kind == NoteKind::MoreArcsOffCircle ? NoteKind::ArcOffCircle : kind;
}

// The notes of a run by kind, the kinds in the order their first notes arose.
std::vector<NoteGroup> GroupNotes(const std::vector<Note>& notes);

// What a front end lists: the first kMostNoteLines groups, and how many are left out.
struct NoteLines {
  std::vector<NoteGroup> Shown;
  std::size_t LeftOut = 0;
};
NoteLines NoteLinesOf(const std::vector<Note>& notes);

// "line 12", "lines 12-418"; empty for a group on no line.
std::string LinesText(const NoteGroup& group);

// The line that ends a list with groups left out: "... and 3 more lines of notes".
std::string MoreNoteLinesText(std::size_t leftOut);

}  // namespace chordwright
