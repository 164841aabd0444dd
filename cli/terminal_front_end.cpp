/*
 * Puts what a run reports into words for a terminal. Messages pass through Say, which adds them to
 * Lines for the caller to print, while progress is written at once to its own stream and redrawn
 * in place. Warnings, errors and notes are first reworded to fit single lines and to name command
 * line options. Finish has to be called after the run and before Lines is printed, because it
 * clears the progress line and may add a last message.
 */
#include "cli/terminal_front_end.h"

#include "cli/options.h"
#include "conversion/note_groups.h"
#include "conversion/number_text.h"
#include "conversion/run_figures.h"

namespace chordwright {

namespace {

// A remedy in the options' terms.
std::string RemedyWords(Remedy remedy) {
  // Only remedies that correspond to an option are worded here; the others leave the switch and
  // get the general RemedyText.
  switch (remedy) {
    case Remedy::StandardReading:
      return "use --reading standard";
    case Remedy::RaiseSegmentLimits:
      return "raise --max-segment-length or --max-angle";
    case Remedy::RaiseDeviationLimit:
      return "raise --max-deviation";
    case Remedy::StandardReadingOrIncrementalCentres:
      return "use --reading standard, or --arc-centres incremental";
    case Remedy::AbsoluteCentres:
      return "use --arc-centres absolute";
    case Remedy::LegacyReading:
      return "for an old program whose G70 and G71 mean inches and millimetres, use --reading legacy";
    case Remedy::None:
    case Remedy::GiveArcCentre:
    case Remedy::MoveComment:
    case Remedy::WritePlainNumber:
    case Remedy::MoveToArcStart:
    case Remedy::PlainNumbers:
      break;
  }
  return RemedyText(remedy);
}

// The notes of one kind: a single note without its line, which the prefix gives; several
// with their count, largest figure and lines.
std::string NoteWords(const NoteGroup& group) {
  switch (group.Kind) {
    case NoteKind::ArcOffCircle:
    case NoteKind::MoreArcsOffCircle:  // counted with ArcOffCircle
      if (group.Count == 1) return "arc ends " + FixedText(group.Largest, 4) + " mm off its circle";
      return GroupedDigits(group.Count) + " arcs end up to " + FixedText(group.Largest, 4) +
             " mm off their circle: " + LinesText(group);
    case NoteKind::LegacyXzArc:
      return "XZ arcs turn as the legacy reading has them, the other way from RS274 controllers "
             "(--reading standard)";
    case NoteKind::ArcsUnderCompensation:
      if (group.Count == 1) return "arc under cutter compensation";
      return "arcs under cutter compensation: " + LinesText(group);
  }
  return {};
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Where char is signed, bytes from 128 up would be negative and fail the test below, and UTF-8
    // names would come out as escapes. Byte 27 becomes "\x1b": 27 >> 4 is 1 and 27 & 15 is 11, the
    // digit b.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u != 127) {
      out.push_back(c);
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out.push_back(kHex[u >> 4]);
    out.push_back(kHex[u & 15]);
  }
  return out;
}

// A line break inside the text is escaped as "\x0a", so each call adds exactly one line. A line
// number of 0 means that none is known and is left out.
void TerminalFrontEnd::Say(std::string_view text, std::int64_t lineNumber) {
  Lines += cli::kProgramName;
  Lines += ": ";
  Lines += Escaped(inputName);
  if (lineNumber > 0) Lines += ":" + std::to_string(lineNumber);
  Lines += ": ";
  Lines += Escaped(text);
  Lines += '\n';
}

void TerminalFrontEnd::EndProgressLine() {
  // progressShown is set only after writing to progress, so past this test the stream is not null.
  if (!progressShown) return;
  std::fputs("\r\033[K", progress);
  std::fflush(progress);
  progressShown = false;
}

void TerminalFrontEnd::ShowPhase(RunPhase phase) {
  if (verbose) {
    Say(PhaseText(phase));
  } else if (phase == RunPhase::UnknownCodes) {
    // Remembered, not said: Finish says it unless ShowUnknownCodes has given the fuller summary.
    unknownCodesStatus = true;
  }
}

void TerminalFrontEnd::ShowFinished(const RunFigures& figures) {
  if (verbose) Say(FinishedText(figures));
}

void TerminalFrontEnd::ShowProgress(std::int64_t j, std::int64_t m) {
  if (!progress) return;
  std::string text = cli::kProgramName;
  text += ": " + Escaped(inputName) + ": " + ProgressText(j, m);
  // Erases the old text first, or a shorter one would leave its tail behind. No line break
  // follows, hence the flush.
  std::fputs("\r\033[K", progress);
  std::fwrite(text.data(), 1, text.size(), progress);
  std::fflush(progress);
  progressShown = true;
}

// The check messages are laid out for a message box: one line here.
void TerminalFrontEnd::ShowWarning(std::string_view text) {
  std::string line;
  std::size_t start = 0;
  // Joins the lines that are not empty with single spaces: "A\n\nB" becomes "A B". At the end
  // start is size + 1, which stops the loop.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) {
      if (!line.empty()) line += ' ';
      line.append(text.substr(start, end - start));
    }
    start = end + 1;
  }
  Say(line);
}

void TerminalFrontEnd::ShowError(std::string_view text, const std::optional<ErrorPlace>& place,
                                 const ConversionError* error) {
  // Up to four lines follow under this one number: the message, the source line, the cause and the
  // remedy.
  errorLine = place ? place->LineNumber : 0;
  Say(text, errorLine);
  if (place) Say("the line reads: " + place->SourceText, errorLine);
  if (!error) return;
  const std::string cause = CauseText(*error);
  const std::string remedy = RemedyWords(RemedyFor(*error));
  if (!cause.empty()) Say(cause, errorLine);
  if (!remedy.empty()) Say(remedy, errorLine);
}

void TerminalFrontEnd::ShowUnknownCodes(const std::vector<UnknownCodeUse>& codes) {
  Say(UnknownCodesText(codes));
  unknownCodesSummary = true;
}

void TerminalFrontEnd::ShowPassedThrough(const std::vector<PassedThroughUse>& uses) {
  Say(PassedThroughText(uses));
}

void TerminalFrontEnd::ShowNotes(const std::vector<Note>& notes) {
  const NoteLines lines = NoteLinesOf(notes);
  // A single note carries its line in the prefix; a group passes 0, as its lines belong in the
  // text.
  for (const NoteGroup& group : lines.Shown) Say(NoteWords(group), group.Count == 1 ? group.FirstLine : 0);
  if (lines.LeftOut > 0) Say(MoreNoteLinesText(lines.LeftOut));
}

void TerminalFrontEnd::Finish() {
  EndProgressLine();
  if (unknownCodesStatus && !unknownCodesSummary) Say(PhaseText(RunPhase::UnknownCodes));
}

}  // namespace chordwright
