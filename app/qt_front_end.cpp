#include "app/qt_front_end.h"

#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "app/error_report.h"

namespace chordwright::app {
namespace {

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The status label keeps the form's left margin on its right too.
constexpr int kStatusRightMargin = 13;

}  // namespace

void ShowStatusText(QLabel& status, const QString& text) {
  const QWidget* window = status.parentWidget();
  const int room = window ? window->width() - status.x() - kStatusRightMargin : 0;
  const QString shown = room > 0 ? status.fontMetrics().elidedText(text, Qt::ElideRight, room) : text;
  status.setText(shown);
  status.setToolTip(shown == text ? QString() : text);
  status.adjustSize();  // the status label is sized to its text
  if (room > 0 && status.width() > room) status.resize(room, status.height());
}

QString StoppedText(std::int64_t line, std::int64_t lines, std::string_view error) {
  return QStringLiteral("Stopped at line %1 of %2: %3").arg(line).arg(lines).arg(FromUtf8(error));
}

QtFrontEnd::QtFrontEnd(QWidget& window, QLabel& status, std::vector<QWidget*> lockedControls,
                       const WindowSeams& seams, std::function<bool()> stopWanted)
    : Window(window),
      Status(status),
      LockedControls(std::move(lockedControls)),
      Seams(seams),
      StopWanted(std::move(stopWanted)) {}

void QtFrontEnd::SetStatus(std::string_view text) {
  LastProgress.reset();  // the status no longer shows the progress
  StaleStatusArea |= Status.geometry();
  ShowStatusText(Status, FromUtf8(text));
}

void QtFrontEnd::RepaintStatus() {
  // The label's own area, and what an earlier, longer text left beside it.
  Window.repaint(StaleStatusArea | Status.geometry());
  StaleStatusArea = QRect();
}

void QtFrontEnd::RepaintWindow() {
  Window.repaint();
  StaleStatusArea = QRect();
}

// A repaint goes through the display server and costs far more than converting a thousand
// lines, so after the first line the progress is shown at most every quarter second, with
// the latest count: the user sees the same progress at a fraction of the cost.
void QtFrontEnd::ShowProgress(std::int64_t j, std::int64_t m) {
  constexpr qint64 kProgressIntervalMs = 250;
  if (j != 0 && SinceProgressShown.isValid() &&
      SinceProgressShown.elapsed() < kProgressIntervalMs) {
    LastProgress = {j, m};
    return;
  }
  SinceProgressShown.start();
  FrontEnd::ShowProgress(j, m);
  LastProgress = {j, m};
}

// The events that came in since last time: a click on Close among them sets the wish to
// stop. At most every 50 ms, the first time at once, so that a long run answers at once
// and a short one is not slowed down.
bool QtFrontEnd::StopRequested() {
  if (!StopWanted) return false;
  constexpr qint64 kEventIntervalMs = 50;
  if (!SinceEventsProcessed.isValid() || SinceEventsProcessed.elapsed() >= kEventIntervalMs) {
    SinceEventsProcessed.start();
    QCoreApplication::processEvents();
  }
  return StopWanted();
}

void QtFrontEnd::ShowWarning(std::string_view text) {
  QString shown = FromUtf8(text);
  if (!WarningHint.isEmpty()) shown += QStringLiteral("\n\n") + WarningHint;
  Seams.ShowMessage(&Window, Message{MessageIcon::Critical, QStringLiteral("Warning"), shown, QString()});
}

void QtFrontEnd::ShowError(std::string_view text, const std::optional<ErrorPlace>& place,
                           const ConversionError* error) {
  // An error while the lines are run through: the progress shown may be a quarter second
  // old, so the status says where the run stopped (the line that failed when there is
  // one) and why.
  if (LastProgress) {
    const QString stopped =
        StoppedText(place ? place->LineNumber : LastProgress->first, LastProgress->second, text);
    StaleStatusArea |= Status.geometry();
    ShowStatusText(Status, stopped);
    LastProgress.reset();
    RepaintStatus();
  }
  // A stop the user asked for is no error: it is told as information, or not at all when
  // the window closes.
  const bool userStop = StopWanted && StopWanted() && error && text == kConversionStoppedText;
  if (userStop) {
    if (StopUnreported && StopUnreported()) return;
    Message report = ErrorReport(text);
    report.Icon = MessageIcon::Information;
    Seams.ShowMessage(&Window, report);
    return;
  }
  ShowErrorReport(Seams, &Window, text, place, error);
}

void QtFrontEnd::ShowUnknownCodes(const std::vector<UnknownCodeUse>& codes) { UnknownCodes_ = codes; }

void QtFrontEnd::ShowPassedThrough(const std::vector<PassedThroughUse>& uses) { PassedThrough_ = uses; }

void QtFrontEnd::ShowNotes(const std::vector<Note>& notes) { Notes_ = notes; }

void QtFrontEnd::SetControlsEnabled(bool enabled) {
  if (!enabled) {
    QWidget* focus = QApplication::focusWidget();
    const bool ours = std::find(LockedControls.begin(), LockedControls.end(), focus) !=
                      LockedControls.end();
    FocusBeforeLock = ours ? focus : nullptr;
  }
  for (QWidget* control : LockedControls) control->setEnabled(enabled);
  if (enabled && FocusBeforeLock) FocusBeforeLock->setFocus();
}

void QtFrontEnd::OpenFile(const std::string& path) {
  Seams.OpenFile(QString::fromStdString(path));
}

}  // namespace chordwright::app
