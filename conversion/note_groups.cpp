/*
 * Condenses a run's notes into one group per kind, caps how many groups are shown, and words their
 * line ranges and the count left out.
 */
#include "conversion/note_groups.h"

#include <algorithm>

namespace chordwright {

// Groups stand in the order their kinds are first met, which decides what NoteLinesOf cuts off.
std::vector<NoteGroup> GroupNotes(const std::vector<Note>& notes) {
  std::vector<NoteGroup> groups;
  for (const Note& note : notes) {
    const NoteKind kind = GroupKindOf(note.Kind);
    auto group = std::find_if(groups.begin(), groups.end(), [&](const NoteGroup& g) { return g.Kind == kind; });
    // The insertion may reallocate the vector, so the iterator is taken afresh from its result.
    if (group == groups.end()) group = groups.insert(groups.end(), NoteGroup{.Kind = kind});
    // A record may stand for several notes (Count), the last of them on LastLine.
    group->Count += note.Count > 0 ? note.Count : 1;
    group->Largest = std::max(group->Largest, note.Distance);
    for (const std::int64_t line : {note.Line, note.LastLine}) {
      if (line <= 0) continue;
      group->FirstLine = group->FirstLine == 0 ? line : std::min(group->FirstLine, line);
      group->LastLine = std::max(group->LastLine, line);
    }
  }
  return groups;
}

NoteLines NoteLinesOf(const std::vector<Note>& notes) {
  NoteLines lines;
  lines.Shown = GroupNotes(notes);
  if (lines.Shown.size() > kMostNoteLines) {
    // Taken before the resize, which discards the surplus.
    lines.LeftOut = lines.Shown.size() - kMostNoteLines;
    lines.Shown.resize(kMostNoteLines);
  }
  return lines;
}

std::string LinesText(const NoteGroup& group) {
  if (group.FirstLine == 0) return {};
  if (group.FirstLine == group.LastLine) return "line " + std::to_string(group.FirstLine);
  return "lines " + std::to_string(group.FirstLine) + "-" + std::to_string(group.LastLine);
}

std::string MoreNoteLinesText(std::size_t leftOut) {
  return "... and " + std::to_string(leftOut) + (leftOut == 1 ? " more line" : " more lines") + " of notes";
}

}  // namespace chordwright
