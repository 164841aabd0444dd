#include "app/error_report.h"

#include <QGuiApplication>

namespace chordwright::app {

// The Reading drop-down's Standard reads centres as relative to the start; absolute centres
// in the standard reading are a Data.ini setting.
QString WindowRemedy(ErrorCause cause) {
  switch (cause) {
    case ErrorCause::ArcFitsIncrementalCentres:
      return QStringLiteral("Choose the Standard reading");
    case ErrorCause::ArcFitsAbsoluteCentres:
      return QStringLiteral("Set ArcCentres=Absolute in the [Chordwright] section of Data.ini");
    case ErrorCause::None:
      break;
  }
  return QString();
}

// The report is the error text, as users have always seen it, and the remedy for its cause
// when there is one: the place reaches the report, but the window does not show it yet.
Message ErrorReport(std::string_view text, [[maybe_unused]] const std::optional<ErrorPlace>& place,
                    ErrorCause cause) {
  QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  if (!shown.isEmpty() && !shown.endsWith(QLatin1Char('.'))) shown += QLatin1Char('.');
  QString caption = QGuiApplication::applicationDisplayName();
  if (caption.isEmpty()) caption = QLatin1String(kApplicationTitle);
  return Message{MessageIcon::Critical, caption, shown, WindowRemedy(cause)};
}

void ShowErrorReport(const WindowSeams& seams, QWidget* parent, std::string_view text,
                     const std::optional<ErrorPlace>& place, ErrorCause cause) {
  seams.ShowMessage(parent, ErrorReport(text, place, cause));
}

}  // namespace chordwright::app
