#include "app/error_report.h"

#include <QGuiApplication>

namespace chordwright::app {

// The report is the error text alone, as users have always seen it; where the error arose
// is for the command line to tell.
Message ErrorReport(std::string_view text, const std::optional<ErrorPlace>&) {
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('.'))) shown += QLatin1Char('.');
  QString caption = QGuiApplication::applicationDisplayName();
  if (caption.isEmpty()) caption = QLatin1String(kApplicationTitle);
  return Message{MessageIcon::Critical, caption, shown, QString()};
}

void ShowErrorReport(const WindowSeams& seams, QWidget* parent, std::string_view text,
                     const std::optional<ErrorPlace>& place) {
  seams.ShowMessage(parent, ErrorReport(text, place));
}

}  // namespace chordwright::app
