// The preview window: the toolpath of a program as the conversion makes it, converted for
// the preview alone (nothing is written), recorded and drawn on worker threads so that the
// window opens at once and never freezes. Seen from the top, the front or the side (XY, XZ,
// YZ), at first onto the plane most of the program's arcs turn in. Zoom with the wheel about
// the pointer, pan by dragging, fit to the window, show or hide the program and the
// segments; the move under the pointer shows its source line and text. A run that fails
// shows the main window's report of it: the error, its line, the cause and the remedy.
#pragma once

#include <QFutureWatcher>
#include <QImage>
#include <QWidget>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "conversion/conversion_error.h"
#include "conversion/run_settings.h"
#include "preview/drawing.h"
#include "preview/toolpath.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace chordwright::app {

// A program converted for its preview: the toolpath and the source lines for the hover text.
struct PreviewProgram {
  std::string Bytes;                    // the lines read, one after the other without breaks
  std::vector<std::string_view> Lines;  // into Bytes
  preview::Toolpath Path;
  std::string Outcome;  // the error that ended the run, or empty
  std::string ErrorText;                 // the error's own text, for its report
  std::optional<ErrorPlace> Place;       // the error's line, when it arose on one
  std::optional<ConversionError> Error;  // the error, when the engine raised one
};

// The drawing: a picture rendered on a worker thread for the current view, shown when ready
// (until then the last one, moved and scaled to the current view).
class PreviewView : public QWidget {
  Q_OBJECT

 public:
  explicit PreviewView(QWidget* parent = nullptr);
  ~PreviewView() override;

  void SetProgram(std::shared_ptr<const PreviewProgram> program);
  void FitToWindow();
  void SetShowProgram(bool show);
  void SetShowSegments(bool show);
  // Looks onto `plane`, the whole toolpath fitted.
  void SetPlane(preview::ViewPlane plane);
  preview::ViewPlane Plane() const { return Plane_; }
  // True once a picture of the current view is shown.
  bool UpToDate() const;
  const preview::ViewTransform& CurrentView() const { return View; }

 signals:
  void Hovered(const QString& text);  // the move under the pointer, or empty
  void Rendered();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  preview::DrawOptions Options() const;
  void RequestRender();
  void StartRender();
  void RenderDone();

  std::shared_ptr<const PreviewProgram> Program;
  preview::ViewTransform View;
  preview::ViewPlane Plane_ = preview::ViewPlane::XY;
  bool Fitted = false;
  bool ShowProgram = true, ShowSegments = true;
  QImage Shown;
  std::optional<preview::ViewTransform> ShownView;
  std::optional<preview::ViewTransform> PendingView;
  QFutureWatcher<QImage> Render;
  bool RenderRunning = false, RenderAgain = false;
  std::optional<QPointF> DragFrom;
};

class PreviewWindow : public QWidget {
  Q_OBJECT

 public:
  PreviewWindow(std::string inputPath, ConversionSettings settings, QWidget* parent = nullptr);
  ~PreviewWindow() override;  // stops the conversion and waits for the workers

  // The program is converted and a picture of it shown.
  bool Ready() const { return Program != nullptr && View->UpToDate(); }
  std::shared_ptr<const PreviewProgram> Recorded() const { return Program; }

 signals:
  void ConversionEnded();  // the program is converted (or failed); not sent when closed before

 public:
  PreviewView* View = nullptr;
  QPushButton* TopButton = nullptr;    // XY
  QPushButton* FrontButton = nullptr;  // XZ
  QPushButton* SideButton = nullptr;   // YZ
  QPushButton* FitButton = nullptr;
  QCheckBox* ProgramBox = nullptr;
  QCheckBox* SegmentsBox = nullptr;
  QLabel* StatusLine = nullptr;
  QLabel* ErrorReportLabel = nullptr;  // the report of a failed run; hidden otherwise

 private:
  void ShowPlane(preview::ViewPlane plane);
  void ShowRecorded(std::shared_ptr<PreviewProgram> program);

  std::shared_ptr<std::atomic<bool>> Cancel = std::make_shared<std::atomic<bool>>(false);
  QFutureWatcher<std::shared_ptr<PreviewProgram>> Conversion;
  std::shared_ptr<const PreviewProgram> Program;
  QString Summary;  // the status line when nothing is hovered
};

}  // namespace chordwright::app
