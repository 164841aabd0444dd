/*
 * Builds the texts of the error box and the notes box as Message values; only ShowErrorReport puts
 * one on the screen, through the seams. An error report grows in steps, from the error's text to
 * the source line, then the cause and the remedy, and each later part is left out when it is not
 * known. Source lines, causes, remedies and notes pass through Shown, which makes invisible
 * characters visible. Remedies are first put into words that name the window's controls.
 */
#include "app/error_report.h"

#include <QGuiApplication>

#include "conversion/error_causes.h"
#include "conversion/note_groups.h"
#include "conversion/number_text.h"
#include "conversion/run_figures.h"

namespace chordwright::app {
namespace {

// Longest source line a report quotes whole; a longer one is cut, with an ellipsis.
constexpr qsizetype kLongestQuotedLine = 160;

// The length is passed because a string_view need not end in a zero byte. Bytes that are not valid
// UTF-8 become replacement characters.
QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "raise Max Deviation" becomes "Raise Max Deviation." An empty text stays empty, which
// ErrorReport relies on to tell that there is nothing to say.
QString Sentence(QString text) {
  if (text.isEmpty()) return text;
  text[0] = text[0].toUpper();
  if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
  return text;
}

// A remedy in the window's terms: its controls, as Help names them.
std::string RemedyWords(Remedy remedy) {
  switch (remedy) {
    case Remedy::StandardReading:
      return "Choose the Standard reading";
    case Remedy::StandardReadingOrIncrementalCentres:
      return "Choose the Standard reading, or Incremental under Arc Centres";
    case Remedy::RaiseSegmentLimits:
      return "raise Max Segment Length or Max Angle";
    case Remedy::RaiseDeviationLimit:
      return "raise Max Deviation";
    case Remedy::AbsoluteCentres:
      return "Choose Absolute under Arc Centres";
    case Remedy::LegacyReading:
      return "For an old program whose G70 and G71 mean inches and millimetres, choose the Legacy reading";
    // These have no control of their own in the window, so they fall through to the general
    // wording of RemedyText.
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

// The notes of one kind: a single note with the line it names, several with their count,
// largest figure and lines.
std::string NoteLine(const NoteGroup& group) {
  switch (group.Kind) {
    case NoteKind::ArcOffCircle:
    case NoteKind::MoreArcsOffCircle:  // counted with ArcOffCircle
      if (group.Count == 1)
        return LinesText(group) + ": arc ends " + FixedText(group.Largest, 4) +
               " mm off its circle";
      return GroupedDigits(group.Count) + " arcs end up to " + FixedText(group.Largest, 4) +
             " mm off their circle: " + LinesText(group);
    case NoteKind::LegacyXzArc:
      return LinesText(group) +
             ": XZ arcs turn as the legacy reading has them, the other way from RS274 controllers "
             "(--reading standard)";
    case NoteKind::ArcsUnderCompensation:
      if (group.Count == 1) return LinesText(group) + ": arc under cutter compensation";
      return "arcs under cutter compensation: " + LinesText(group);
  }
  // Reached only by a value outside the enumerators; it gives an empty line.
  return {};
}

QString Caption() {
  // Qt gives the application's name here when no display name has been set, and main sets that
  // name to kApplicationTitle.
  QString caption = QGuiApplication::applicationDisplayName();
  if (caption.isEmpty()) caption = QLatin1String(kApplicationTitle);
  return caption;
}

}  // namespace

QString Shown(std::string_view text) {
  const QString from = FromUtf8(text);
  QString shown;
  shown.reserve(from.size());
  // The loop goes over UTF-16 units. A character outside the basic plane arrives as two
  // surrogates, which match neither test below and are copied unchanged, so the pair stays whole.
  for (const QChar c : from) {
    const ushort u = c.unicode();
    const QChar::Category category = c.category();
    if (category == QChar::Other_Control) {
      // Two hex digits, padded with a zero: a tab becomes \x09 and a line feed \x0a, so a text
      // cannot start a new line of its own.
      shown += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    } else if (category == QChar::Other_Format || category == QChar::Separator_Line ||
               category == QChar::Separator_Paragraph) {
      // Direction overrides and line separators would rearrange or break the box's text.
      shown += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
    } else {
      shown += c;
    }
  }
  return shown;
}

QString QuotedLine(std::string_view line) {
  QString shown = Shown(line);
  // The length is measured after escaping: a line of 100 tabs comes to 400 characters and is cut.
  if (shown.size() > kLongestQuotedLine) {
    shown.truncate(kLongestQuotedLine);
    // The cut may fall between the two halves of a surrogate pair. The stranded first half is
    // dropped, leaving 159 units before the ellipsis.
    if (shown.back().isHighSurrogate()) shown.chop(1);
    shown += QChar(0x2026);
  }
  return shown;
}

// The error text, as users have always seen it; then the line the run ended on, as it was
// loaded; then why, and what to do about it, when the converter can tell.
Message ErrorReport(std::string_view text, const std::optional<ErrorPlace>& place,
                    const ConversionError* error) {
  QString shown = FromUtf8(text);
  if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('.'))) shown += QLatin1Char('.');
  // The source text goes in with the last arg() call, so a "%1" or "%2" in the program's own line
  // is not taken for a placeholder.
  if (place)
    shown += QStringLiteral("\n\nLine %1: %2").arg(place->LineNumber).arg(QuotedLine(place->SourceText));
  if (error) {
    const QString cause = Sentence(Shown(CauseText(*error)));
    const QString remedy = Sentence(Shown(RemedyWords(RemedyFor(*error))));
    // The blank line appears when there is a cause or a remedy, and the space below only between
    // the two, so no stray gap is left when one is missing.
    if (!cause.isEmpty() || !remedy.isEmpty()) shown += QStringLiteral("\n\n");
    shown += cause;
    if (!cause.isEmpty() && !remedy.isEmpty()) shown += QLatin1Char(' ');
    shown += remedy;
  }
  return Message{MessageIcon::Critical, Caption(), shown, QString()};
}

void ShowErrorReport(const WindowSeams& seams, QWidget* parent, std::string_view text,
                     const std::optional<ErrorPlace>& place, const ConversionError* error) {
  seams.ShowMessage(parent, ErrorReport(text, place, error));
}

Message NotesReport(const std::vector<UnknownCodeUse>& unknownCodes, const std::vector<PassedThroughUse>& passedThrough,
                    const std::vector<Note>& runNotes) {
  std::vector<std::string> notes;
  if (!unknownCodes.empty()) notes.push_back(UnknownCodesText(unknownCodes));
  if (!passedThrough.empty()) notes.push_back(PassedThroughText(passedThrough));
  const NoteLines lines = NoteLinesOf(runNotes);
  for (const NoteGroup& group : lines.Shown) notes.push_back(NoteLine(group));
  if (lines.LeftOut > 0) notes.push_back(MoreNoteLinesText(lines.LeftOut));
  QString text;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (i) text += QLatin1Char('\n');
    // The line breaks are added outside Shown, which would turn them into \x0a.
    text += Shown(notes[i]);
  }
  Message report{MessageIcon::Information, QLatin1String(kNotesCaption), text, QString()};
  // This sends the message to the scrolling box in ShowMessageBox. A run with nothing to note
  // still gives a message, with an empty text.
  report.Scrolls = true;
  return report;
}

}  // namespace chordwright::app
