/*
 * Converts a program on a worker thread and shows the recorded moves in a view that can be zoomed,
 * dragged and hovered. The window starts the conversion as it is built; the finished
 * PreviewProgram comes back through a future watcher on the window's own thread and is handed to
 * the view. The view renders its pictures on a worker as well, and until a new one is ready it
 * paints the last one shifted and scaled to fit. Closing the window raises a cancel flag and
 * waits, because the conversion still uses the window's status label.
 */
#include "app/preview_window.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtConcurrent/QtConcurrentRun>

#include <cmath>
#include <optional>
#include <utility>
#include <vector>

#include "app/error_report.h"
#include "conversion/run_figures.h"
#include "preview/hit_test.h"
#include "preview/preview_run.h"
#include "preview/qt_canvas.h"
#include "run/driver.h"
#include "run/file_io.h"

namespace chordwright::app {
namespace {

// How near the pointer a move must be drawn to be hovered, in pixels.
constexpr double kHoverReach = 6.0;

bool SameView(const preview::ViewTransform& a, const preview::ViewTransform& b) {
  // Exact comparison is enough, since the view of a finished picture is a plain copy of an earlier
  // View and not a recalculation.
  return a.Scale == b.Scale && a.OffsetX == b.OffsetX && a.OffsetY == b.OffsetY;
}

// Thrown out of the conversion when the window closes before it is done.
struct PreviewCancelled {};

// Called on the worker thread. It holds only a reference to the flag and a pointer to the label,
// so both must outlive the conversion; the window's destructor sees to that by waiting.
struct PreviewProgress : ProgressSink {
  PreviewProgress(const std::atomic<bool>& cancel, QLabel* status)
      : Cancel(cancel), Status(status) {}
  void Progress(std::int64_t j, std::int64_t m) override {
    // Tested before the filter below, so a cancel takes effect at the next call and not at the
    // next multiple of 100000. The thrown type has no base class, so a handler for std::exception
    // does not catch it.
    if (Cancel.load()) throw PreviewCancelled{};
    // Keeps the window's event queue from filling up: 200000 updates the label, 200001 does not.
    if (j % 100000 != 0) return;
    const QString text =
        QStringLiteral("Converting for the preview: ") + QString::fromStdString(ProgressText(j, m));
    // Widgets may be touched only on their own thread, so the text is queued for the label. The
    // lambda copies the pointer and the text because this object may be gone from the worker's
    // stack when it runs.
    QMetaObject::invokeMethod(
        Status, [status = Status, text] { status->setText(text); }, Qt::QueuedConnection);
  }
  const std::atomic<bool>& Cancel;
  QLabel* Status;
};

// The input's lines as the conversion reads them, kept for the hover text.
struct KeptLines : LineSource {
  KeptLines(InputFile& file, PreviewProgram& program) : File(file), Program(program) {}
  bool NextLine(std::string_view& line) override {
    if (!File.NextLine(line)) return false;
    Program.Bytes.append(line);
    // Only the end offset is noted, because a later append may move the buffer and leave views
    // into it dangling.
    Ends.push_back(Program.Bytes.size());
    return true;
  }
  std::int64_t LineCount() const override { return File.LineCount(); }
  bool NoZeroBytes() const override { return true; }
  // Program.Lines into Bytes, once no more is read.
  void Keep() {
    // Turns the offsets into views: ends 1 and 4 give bytes 0 to 1 and 1 to 4. From then on Bytes
    // must stay as it is, since the lines point into it.
    Program.Lines.reserve(Ends.size());
    std::size_t start = 0;
    for (const std::size_t end : Ends) {
      Program.Lines.push_back(std::string_view(Program.Bytes).substr(start, end - start));
      start = end;
    }
  }
  InputFile& File;
  PreviewProgram& Program;
  std::vector<std::size_t> Ends;
};

// Runs on the worker thread. A null result means cancelled; a failure still gives a program, with
// ErrorText set.
std::shared_ptr<PreviewProgram> ConvertForPreview(const std::string& inputPath,
                                                  const ConversionSettings& settings,
                                                  const std::atomic<bool>& cancel, QLabel* status) {
  auto program = std::make_shared<PreviewProgram>();
  // Optional, so that opening the file can fail inside its own try block while the open file lives
  // on after it.
  std::optional<InputFile> input;
  try {
    input.emplace(inputPath);
  } catch (const ConversionError& e) {
    // The system's reason for a failed file operation follows the error's own text.
    program->ErrorText = e.what();
    if (!e.SystemReason.empty()) program->ErrorText += ": " + e.SystemReason;
    program->Outcome = program->ErrorText;
    program->Error = e;
    return program;
  }
  KeptLines source(*input, *program);
  PreviewProgress progress(cancel, status);
  try {
    const preview::RecordedRun run =
        preview::RecordLines(source, settings, program->Path, &progress);
    // A failed run does not return here: the lines read so far are kept, and the path is handed on
    // along with the error.
    if (run.Outcome == RunOutcome::Failed) {
      program->Outcome = "Error: " + run.ErrorText;
      program->ErrorText = run.ErrorText;
      program->Place = run.Place;
      program->Error = run.Error;
    }
  } catch (const PreviewCancelled&) {
    return nullptr;
  }
  source.Keep();
  return program;
}

}  // namespace

// ---- PreviewView ----

PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("PreviewView"));
  // Without tracking, move events come only while a button is held, and hovering would show
  // nothing.
  setMouseTracking(true);
  setMinimumSize(200, 150);
  connect(&Render, &QFutureWatcher<QImage>::finished, this, &PreviewView::RenderDone);
}

// A task started by QtConcurrent::run cannot be cancelled, so a render under way is waited for.
PreviewView::~PreviewView() { Render.waitForFinished(); }

bool PreviewView::UpToDate() const {
  // True only when nothing is running or queued and the picture was drawn for exactly the current
  // view. ShownView is tested before it is dereferenced.
  return !Shown.isNull() && !RenderRunning && !RenderAgain && ShownView &&
         SameView(*ShownView, View);
}

void PreviewView::SetProgram(std::shared_ptr<const PreviewProgram> program) {
  Program = std::move(program);
  FitToWindow();
}

preview::DrawOptions PreviewView::Options() const {
  preview::DrawOptions options;
  // At least 16 pixels each way, so a view squeezed to nothing still asks for a picture with an
  // area.
  options.Width = std::max(width(), 16);
  options.Height = std::max(height(), 16);
  options.ShowProgram = ShowProgram;
  options.ShowSegments = ShowSegments;
  options.Plane = Plane_;
  options.View = View;
  return options;
}

void PreviewView::FitToWindow() {
  if (!Program) return;
  preview::DrawOptions options = Options();
  View = preview::FitView(Program->Path, options.Plane, preview::DrawingArea(options));
  // While this is set, a resize fits the path again; zooming or dragging clears it.
  Fitted = true;
  RequestRender();
}

void PreviewView::SetShowProgram(bool show) {
  ShowProgram = show;
  Shown = QImage();  // the old picture would show what is no longer asked for
  RequestRender();
}

void PreviewView::SetShowSegments(bool show) {
  ShowSegments = show;
  Shown = QImage();
  RequestRender();
}

void PreviewView::SetPlane(preview::ViewPlane plane) {
  // Choosing the plane already shown leaves the user's zoom and position alone.
  if (plane == Plane_) return;
  Plane_ = plane;
  Shown = QImage();  // a picture of another plane says nothing of this one
  // FitToWindow does nothing without a program, so the cleared view has to be repainted directly.
  if (Program)
    FitToWindow();
  else
    update();
}

void PreviewView::RequestRender() {
  // Repaints at once with the old picture moved to the new view, so dragging stays smooth while
  // the worker draws.
  update();
  if (!Program) return;
  // At most one render runs at a time. However many changes arrive meanwhile, they set the same
  // flag and lead to a single further render.
  if (RenderRunning) {
    RenderAgain = true;  // one more when the running one is done, for the latest view
    return;
  }
  StartRender();
}

void PreviewView::StartRender() {
  RenderRunning = true;
  RenderAgain = false;
  const preview::DrawOptions options = Options();
  // Remembers which view this picture is for, as View may have changed by the time it is done.
  PendingView = View;
  // The task holds its own share of the program and a copy of the options, and uses nothing of the
  // widget, so later changes here cannot disturb it.
  Render.setFuture(QtConcurrent::run(
      [program = Program, options] { return preview::PreviewImage(program->Path, options); }));
}

void PreviewView::RenderDone() {
  RenderRunning = false;
  Shown = Render.result();
  ShownView = PendingView;
  update();
  // Rendered is emitted only when no further render follows, so a listener does not get it for a
  // picture already known to be out of date.
  if (RenderAgain)
    StartRender();
  else
    emit Rendered();
}

void PreviewView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Qt::white);
  if (Shown.isNull() || !ShownView) return;
  // The last picture, moved and scaled from the view it was drawn for to the current one.
  const double k = View.Scale / ShownView->Scale;
  // The painter scales first and shifts afterwards, so an old pixel p lands on k * p plus the
  // shift. Going from scale 2, offset 10 to scale 4, offset 30 gives k = 2 and a shift of 30 - 2 *
  // 10 = 10, which puts old pixel 20 at 50.
  painter.translate(View.OffsetX - k * ShownView->OffsetX, View.OffsetY - k * ShownView->OffsetY);
  painter.scale(k, k);
  painter.drawImage(QPointF(0, 0), Shown);
}

void PreviewView::resizeEvent(QResizeEvent*) {
  // A view the user has zoomed or dragged keeps its place when the window is resized.
  if (Fitted && Program) FitToWindow();
}

void PreviewView::wheelEvent(QWheelEvent* event) {
  // Qt reports 120 for one notch of an ordinary wheel; finer devices give fractions, which zoom by
  // less. A purely sideways scroll gives 0 and is ignored.
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0.0) return;
  const QPointF at = event->position();
  // Two notches up scale by 1.25 * 1.25 = 1.5625, one notch down by 0.8, so equal turns up and
  // down cancel out.
  preview::ZoomAbout(View, std::pow(1.25, notches), {at.x(), at.y()});
  Fitted = false;
  RequestRender();
}

void PreviewView::mousePressEvent(QMouseEvent* event) {
  // A value in DragFrom means that a drag is in progress.
  if (event->button() == Qt::LeftButton) DragFrom = event->position();
}

void PreviewView::mouseMoveEvent(QMouseEvent* event) {
  const QPointF at = event->position();
  if (DragFrom) {
    preview::PanBy(View, at.x() - DragFrom->x(), at.y() - DragFrom->y());
    // Each event pans by the step since the last one. Were the start kept, a pointer 10 and then
    // 15 pixels away would pan by 25 in all instead of 15.
    DragFrom = at;
    Fitted = false;
    RequestRender();
    return;
  }
  if (!Program) return;
  const std::optional<std::size_t> move =
      preview::MoveAt(Program->Path, Plane_, View, {at.x(), at.y()}, kHoverReach);
  if (!move) {
    // An empty text tells the window to show its summary again.
    emit Hovered(QString());
    return;
  }
  const std::int64_t line = Program->Path.Moves[*move].SourceLine;
  QString text = QStringLiteral("Line %1").arg(line);
  if (line >= 1 && static_cast<std::size_t>(line) <= Program->Lines.size()) {
    const std::string_view source = Program->Lines[static_cast<std::size_t>(line - 1)];
    text += QStringLiteral(": ") +
            QString::fromUtf8(source.data(), static_cast<qsizetype>(source.size()));
  }
  emit Hovered(text);
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) DragFrom.reset();
}

// ---- PreviewWindow ----

PreviewWindow::PreviewWindow(std::string inputPath, ConversionSettings settings, QWidget* parent)
    : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("PreviewWindow"));
  // Closing the window deletes it, and that runs the destructor which stops the conversion. The
  // window must therefore be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Preview - ") + QString::fromStdString(inputPath));
  resize(900, 700);

  View = new PreviewView(this);
  // The views, one of them chosen at a time; the keys Alt+T, Alt+F and Alt+S choose them.
  auto* views = new QButtonGroup(this);
  // Button is a reference to the window's own member, so the loop below fills in TopButton,
  // FrontButton and SideButton themselves.
  const struct {
    QPushButton*& Button;
    const char* Name;
    const char* Text;
    preview::ViewPlane Plane;
  } viewButtons[] = {{TopButton, "TopButton", "&Top (XY)", preview::ViewPlane::XY},
                     {FrontButton, "FrontButton", "&Front (XZ)", preview::ViewPlane::XZ},
                     {SideButton, "SideButton", "&Side (YZ)", preview::ViewPlane::YZ}};
  for (const auto& v : viewButtons) {
    v.Button = new QPushButton(QString::fromUtf8(v.Text), this);
    v.Button->setObjectName(QString::fromUtf8(v.Name));
    v.Button->setCheckable(true);
    // The button's id is the plane's enumerator value, which the idClicked handler casts back.
    views->addButton(v.Button, static_cast<int>(v.Plane));
  }
  TopButton->setChecked(true);
  FitButton = new QPushButton(QStringLiteral("Fit to Window"), this);
  FitButton->setObjectName(QStringLiteral("FitButton"));
  ProgramBox = new QCheckBox(QStringLiteral("Program"), this);
  ProgramBox->setObjectName(QStringLiteral("ProgramBox"));
  ProgramBox->setChecked(true);
  SegmentsBox = new QCheckBox(QStringLiteral("Segments"), this);
  SegmentsBox->setObjectName(QStringLiteral("SegmentsBox"));
  SegmentsBox->setChecked(true);
  StatusLine = new QLabel(QStringLiteral("Converting for the preview"), this);
  StatusLine->setObjectName(QStringLiteral("StatusLine"));
  // The label also shows source lines on hover, which must not be taken for markup.
  StatusLine->setTextFormat(Qt::PlainText);
  ErrorReportLabel = new QLabel(this);
  ErrorReportLabel->setObjectName(QStringLiteral("ErrorReportLabel"));
  ErrorReportLabel->setTextFormat(Qt::PlainText);
  ErrorReportLabel->setWordWrap(true);
  ErrorReportLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
  ErrorReportLabel->setStyleSheet(QStringLiteral("color: #b00000;"));
  ErrorReportLabel->hide();

  auto* tools = new QHBoxLayout;
  tools->addWidget(TopButton);
  tools->addWidget(FrontButton);
  tools->addWidget(SideButton);
  tools->addSpacing(12);
  tools->addWidget(FitButton);
  tools->addWidget(ProgramBox);
  tools->addWidget(SegmentsBox);
  tools->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(tools);
  layout->addWidget(ErrorReportLabel);
  layout->addWidget(View, 1);
  layout->addWidget(StatusLine);

  // idClicked comes from the user's clicks and not from setChecked, so ShowPlane can check a
  // button without calling itself again.
  connect(views, &QButtonGroup::idClicked, this,
          [this](int id) { ShowPlane(static_cast<preview::ViewPlane>(id)); });
  connect(FitButton, &QPushButton::clicked, View, &PreviewView::FitToWindow);
  connect(ProgramBox, &QCheckBox::toggled, View, &PreviewView::SetShowProgram);
  connect(SegmentsBox, &QCheckBox::toggled, View, &PreviewView::SetShowSegments);
  connect(View, &PreviewView::Hovered, this,
          [this](const QString& text) { StatusLine->setText(text.isEmpty() ? Summary : text); });
  // Connected before the future is set, so even a conversion that ends at once is noticed.
  connect(&Conversion, &QFutureWatcher<std::shared_ptr<PreviewProgram>>::finished, this, [this] {
    ShowRecorded(Conversion.result());
    emit ConversionEnded();
  });

  // The path and settings are moved into the task, which outlives this constructor's parameters.
  // The window title above uses the path and so has to come before this.
  Conversion.setFuture(QtConcurrent::run(
      [inputPath = std::move(inputPath), settings = std::move(settings), cancel = Cancel,
       status = StatusLine] { return ConvertForPreview(inputPath, settings, *cancel, status); }));
}

PreviewWindow::~PreviewWindow() {
  // The flag comes first: waiting without it would hold the closing window until the whole program
  // was converted.
  Cancel->store(true);
  Conversion.waitForFinished();
}

void PreviewWindow::ShowPlane(preview::ViewPlane plane) {
  // Indexed by the enumerator's value, so the order here must match that of ViewPlane.
  QPushButton* const buttons[] = {TopButton, FrontButton, SideButton};
  buttons[static_cast<int>(plane)]->setChecked(true);  // the others unchecked by their group
  View->SetPlane(plane);
}

void PreviewWindow::ShowRecorded(std::shared_ptr<PreviewProgram> program) {
  // A cancelled conversion gives null, and there is nothing to show.
  if (!program) return;
  // An error does not end the function: the report appears above the view, and the path is still
  // handed over.
  if (!program->ErrorText.empty()) {
    ErrorReportLabel->setText(
        ErrorReport(program->ErrorText, program->Place, program->Error ? &*program->Error : nullptr)
            .Text);
    ErrorReportLabel->show();
  }
  const preview::Summary& totals = program->Path.Totals;
  Summary = QString::fromStdString("Lines: " + GroupedDigits(totals.Lines) + "   Arcs: " +
                                   GroupedDigits(totals.Arcs) + "   Segments: " + GroupedDigits(totals.Segments));
  if (!program->Outcome.empty())
    Summary += QStringLiteral("   ") + QString::fromStdString(program->Outcome);
  StatusLine->setText(Summary);
  Program = program;
  // The plane is chosen while the view has no program, so this only repaints. SetProgram then fits
  // and renders once, in the right plane.
  ShowPlane(preview::BusiestPlane(program->Path));
  View->SetProgram(std::move(program));
}

}  // namespace chordwright::app
