#include "conversion/arc_notes.h"

#include "conversion/checked_math.h"
#include "conversion/number_text.h"
#include "conversion/word_reader.h"

namespace chordwright {

namespace {
bool IsDigitOrPoint(char c) { return (c >= '0' && c <= '9') || c == '.'; }
bool StartsWord(char previous) { return IsSpaceOrTab(previous) || IsDigitOrPoint(previous) || previous == ')'; }
}  // namespace

void NoteArcOffCircle(ArcNotes& notes, std::int64_t sourceLine, double distance) {
  ++notes.OffCircleArcs;
  if (notes.OffCircleArcs > kMostOffCircleLines) return;
  notes.Lines.push_back("line " + std::to_string(sourceLine) + ": arc ends " + FixedText(distance, 4) +
                        " mm off its circle");
}

void NoteLegacyXzArc(ArcNotes& notes, std::int64_t sourceLine) {
  if (notes.LegacyXzNoted) return;
  notes.LegacyXzNoted = true;
  notes.Lines.push_back("line " + std::to_string(sourceLine) +
                        ": XZ arcs turn as the legacy reading has them, the other way from RS274 controllers "
                        "(--reading standard)");
}

std::vector<std::string> NoteLines(const ArcNotes& notes) {
  std::vector<std::string> lines = notes.Lines;
  if (notes.OffCircleArcs > kMostOffCircleLines)
    lines.push_back("... and " + std::to_string(notes.OffCircleArcs - kMostOffCircleLines) +
                    " more arcs off their circles");
  return lines;
}

std::string RadiusFormNote(std::string_view errorText, std::string_view sourceLine) {
  if (errorText != kInvalidOperationText || !HasRWord(sourceLine)) return {};
  return "arcs in the radius form need --reading standard";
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
    previous = c;
  }
  return false;
}

}  // namespace chordwright
