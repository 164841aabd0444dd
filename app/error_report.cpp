#include "app/error_report.h"

#include <QGuiApplication>

#include "conversion/error_causes.h"

namespace chordwright::app {

// The report is the error text, as users have always seen it, and the remedy for its cause
// when there is one: the place reaches the report, but the window does not show it yet.
Message ErrorReport(std::string_view text, [[maybe_unused]] const std::optional<ErrorPlace>& place,
                    const ConversionError* error) {
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('.'))) shown += QLatin1Char('.');
  QString caption = QGuiApplication::applicationDisplayName();
  if (caption.isEmpty()) caption = QLatin1String(kApplicationTitle);
  // The window's remedies name its own controls and Data.ini's keys.
  const QString remedy = error ? QString::fromStdString(RemedyText(*error, NameForm::SettingsFile)) : QString();
  return Message{MessageIcon::Critical, caption, shown, remedy};
}

void ShowErrorReport(const WindowSeams& seams, QWidget* parent, std::string_view text,
                     const std::optional<ErrorPlace>& place, const ConversionError* error) {
  seams.ShowMessage(parent, ErrorReport(text, place, error));
}

}  // namespace chordwright::app
