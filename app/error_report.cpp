#include "app/error_report.h"

#include <QGuiApplication>

namespace chordwright::app {

// The report is the error text alone, as users have always seen it: the place reaches the
// report, but the window does not show it yet (Details stays empty).
Message ErrorReport(std::string_view text,
                    [[maybe_unused]] const std::optional<ErrorPlace>& place) {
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
