// The window as the conversion driver's front end. Everything is synchronous: the status
// label and the window are brought up to date only by the driver's explicit repaints
// (QWidget::repaint paints at once). The window's events are processed only when the
// driver asks whether to stop, with the input controls locked, so that a click on Close
// is seen.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/seams.h"
#include "run/driver.h"

class QLabel;
class QWidget;

namespace chordwright::app {

// Shows `text` in the status label, sized to it but never past the window's right margin:
// a longer text is cut with an ellipsis and shown whole as the label's tooltip.
void ShowStatusText(QLabel& status, const QString& text);

// "Stopped at line 7 of 13: <the error>": the status after a run that failed on its lines.
QString StoppedText(std::int64_t line, std::int64_t lines, std::string_view error);

class QtFrontEnd final : public FrontEnd {
 public:
  // `lockedControls` are disabled and enabled in their order. `stopWanted`, when given,
  // says whether the user asked to stop the run; without it, no events are processed.
  QtFrontEnd(QWidget& window, QLabel& status, std::vector<QWidget*> lockedControls,
             const WindowSeams& seams, std::function<bool()> stopWanted = {});

  void SetStatus(std::string_view text) override;
  void RepaintStatus() override;
  void RepaintWindow() override;
  void ShowWarning(std::string_view text) override;
  void ShowError(std::string_view text, const std::optional<ErrorPlace>& place,
                 const ConversionError* error) override;
  void SetControlsEnabled(bool enabled) override;
  void OpenFile(const std::string& path) override;
  void ShowProgress(std::int64_t j, std::int64_t m) override;
  bool StopRequested() override;
  void ShowNotes(const std::vector<Note>& notes) override;
  void ShowUnknownCodes(const std::vector<UnknownCodeUse>& codes) override;
  void ShowPassedThrough(const std::vector<PassedThroughUse>& uses) override;

  // What the run noticed, for the notes box after it (NotesReport): the unknown codes kept
  // as comments, and the notes, as the driver gave them.
  const std::vector<UnknownCodeUse>& UnknownCodes() const { return UnknownCodes_; }
  const std::vector<Note>& Notes() const { return Notes_; }
  const std::vector<PassedThroughUse>& PassedThrough() const { return PassedThrough_; }

  // A paragraph added to a refusal's warning (such as the decimal separator to use).
  QString WarningHint;
  // When given and true as the run ends on the user's stop, the stop is not reported (the
  // window is closing).
  std::function<bool()> StopUnreported;

 private:
  QWidget& Window;
  QLabel& Status;
  std::vector<QWidget*> LockedControls;
  const WindowSeams& Seams;
  QRect StaleStatusArea;              // where earlier, longer status texts were painted
  QPointer<QWidget> FocusBeforeLock;  // given back when the controls are enabled again
  QElapsedTimer SinceProgressShown;
  std::function<bool()> StopWanted;
  QElapsedTimer SinceEventsProcessed;
  std::vector<UnknownCodeUse> UnknownCodes_;
  std::vector<Note> Notes_;
  std::vector<PassedThroughUse> PassedThrough_;
  // j and m of the latest progress report while the status shows the progress
  std::optional<std::pair<std::int64_t, std::int64_t>> LastProgress;
};

}  // namespace chordwright::app
