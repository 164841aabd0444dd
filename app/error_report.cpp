#include "app/error_report.h"

#include <QGuiApplication>

namespace chordwright::app {
namespace {

constexpr qsizetype kShownSourceChars = 100;

QString PlaceText(const ErrorPlace& place) {
  QString source = QString::fromStdString(place.SourceText).trimmed();
  if (source.size() > kShownSourceChars) source = source.left(kShownSourceChars) + QChar(0x2026);
  return QStringLiteral("Line %1: %2").arg(place.LineNumber).arg(source);
}

}  // namespace

Message ErrorReport(std::string_view text, const std::optional<ErrorPlace>& place) {
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('.'))) shown += QLatin1Char('.');
  QString caption = QGuiApplication::applicationDisplayName();
  if (caption.isEmpty()) caption = QLatin1String(kApplicationTitle);
  return Message{MessageIcon::Critical, caption, shown, place ? PlaceText(*place) : QString()};
}

void ShowErrorReport(const WindowSeams& seams, QWidget* parent, std::string_view text,
                     const std::optional<ErrorPlace>& place) {
  seams.ShowMessage(parent, ErrorReport(text, place));
}

}  // namespace chordwright::app
