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

}  // namespace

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
  Status.setText(FromUtf8(text));
  Status.adjustSize();  // the status label is sized to its text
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
  Seams.ShowMessage(&Window, Message{MessageIcon::Critical, QStringLiteral("Warning"),
                                     FromUtf8(text), QString()});
}

void QtFrontEnd::ShowError(std::string_view text, const std::optional<ErrorPlace>& place,
                           const ConversionError* error) {
  // An error while the lines are run through: the progress shown may be a quarter second
  // old, so the status says where the run stopped, the line that failed when there is one.
  if (LastProgress) {
    SetStatus(ProgressText(place ? place->LineNumber : LastProgress->first, LastProgress->second));
    RepaintStatus();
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
