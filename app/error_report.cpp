#include "app/error_report.h"

#include <QGuiApplication>

#include "conversion/error_causes.h"

namespace chordwright::app {
namespace {

// Longest source line a report quotes whole; a longer one is cut, with an ellipsis.
constexpr qsizetype kLongestQuotedLine = 160;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QString Sentence(QString text) {
  if (text.isEmpty()) return text;
  text[0] = text[0].toUpper();
  if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
  return text;
}

QString Caption() {
  QString caption = QGuiApplication::applicationDisplayName();
  if (caption.isEmpty()) caption = QLatin1String(kApplicationTitle);
  return caption;
}

}  // namespace

QString Shown(std::string_view text) {
  const QString from = FromUtf8(text);
  QString shown;
  shown.reserve(from.size());
  for (const QChar c : from) {
    const ushort u = c.unicode();
    const QChar::Category category = c.category();
    if (category == QChar::Other_Control) {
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
  if (shown.size() > kLongestQuotedLine) {
    shown.truncate(kLongestQuotedLine);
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
  if (place)
    shown += QStringLiteral("\n\nLine %1: %2").arg(place->LineNumber).arg(QuotedLine(place->SourceText));
  if (error) {
    // The window's remedies name its own controls and Data.ini's keys.
    const QString cause = Sentence(Shown(CauseText(*error)));
    const QString remedy = Sentence(Shown(RemedyText(*error, NameForm::SettingsFile)));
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

Message NotesReport(const std::vector<std::string>& notes) {
  QString text;
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (i) text += QLatin1Char('\n');
    text += Shown(notes[i]);
  }
  Message report{MessageIcon::Information, QLatin1String(kNotesCaption), text, QString()};
  report.Scrolls = true;
  return report;
}

}  // namespace chordwright::app
