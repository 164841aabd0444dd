// The preview window, offscreen: the Preview button opens it for the program in Edit1, it
// draws the bracket example in the background, shows the hovered move's line and zooms
// about the pointer; the window's controls are locked while the preview converts, and the
// Preview button while the window converts.
// GCC 12 at -O3 sees the fixture's std::optional<QString> copy as maybe uninitialized when
// inlined here (a false positive: the copy is of an engaged or empty optional).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWheelEvent>

#include "app/preview_window.h"
#include "preview/drawing.h"
#include "tests/app/window_fixture.h"

namespace chordwright::app::testing {
namespace {

class PreviewWindowTest : public WindowTest {
 protected:
  static bool WaitUntilReady(const PreviewWindow& window) {
    QDeadlineTimer deadline(60000);
    while (!window.Ready() && !deadline.hasExpired())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return window.Ready();
  }

  // The preview of the bracket example, opened with the Preview button.
  static PreviewWindow* OpenBracketPreview(TScaleForm& form) {
    ShowExposed(form);
    form.Edit1->setText(QStringLiteral(CHORDWRIGHT_SOURCE_DIR "/examples/bracket.nc"));
    form.PreviewButton->click();
    return form.findChild<PreviewWindow*>();
  }

  // The preview of the program `source`, opened with the Preview button.
  PreviewWindow* OpenPreview(TScaleForm& form, const QByteArray& source) {
    const QString input = Path(QStringLiteral("program.nc"));
    WriteFile(input, source);
    ShowExposed(form);
    form.Edit1->setText(input);
    form.PreviewButton->click();
    return form.findChild<PreviewWindow*>();
  }

  // The box around the ink of the drawing area, the legend and the scale bar left out.
  static QRect DrawnInk(PreviewView& view) {
    const QImage image = view.grab().toImage();
    preview::DrawOptions options;
    options.Width = view.width();
    options.Height = view.height();
    const preview::DeviceBox area = preview::DrawingArea(options);
    QRect box;
    for (int y = static_cast<int>(area.Y);
         y < static_cast<int>(area.Y + area.Height) && y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() < 200 || c.green() < 200 || c.blue() < 200) box |= QRect(x, y, 1, 1);
      }
    return box;
  }

  static int InkedPixels(const QImage& image) {
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() < 200 || c.green() < 200 || c.blue() < 200) ++inked;
      }
    return inked;
  }
};

TEST_F(PreviewWindowTest, OpensThePreviewOfTheBracketAndDrawsIt) {
  const auto form = MakeForm();
  auto* window = OpenBracketPreview(*form);
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(window->isVisible());  // at once, before anything is drawn
  ASSERT_TRUE(WaitUntilReady(*window));
  EXPECT_TRUE(Recorder.Messages.empty());

  const QImage shot = window->View->grab().toImage();
  const int inked = InkedPixels(shot);
  EXPECT_GT(inked, 2000);  // the outline, the hole, the segments and the legend
  EXPECT_LT(inked, shot.width() * shot.height() / 4);
  EXPECT_TRUE(
      window->StatusLine->text().startsWith(QStringLiteral("Lines: 24   Arcs: 2   Segments: 52")))
      << window->StatusLine->text().toStdString();

  // Hovering the top edge of the plate (line N90 .. N100: Y30 from X40 to X0) names its line.
  const preview::DevicePoint top = preview::ToDevice(window->View->CurrentView(), 20.0, 30.0);
  QMouseEvent hover(QEvent::MouseMove, QPointF(top.X, top.Y),
                    window->View->mapToGlobal(QPointF(top.X, top.Y)), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
  QApplication::sendEvent(window->View, &hover);
  EXPECT_EQ(window->StatusLine->text(), QStringLiteral("Line 13: N100 X0"));

  // The wheel zooms in about the pointer: the point under it stays.
  const double scale = window->View->CurrentView().Scale;
  QWheelEvent wheel(QPointF(top.X, top.Y), window->View->mapToGlobal(QPointF(top.X, top.Y)),
                    QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                    false);
  QApplication::sendEvent(window->View, &wheel);
  EXPECT_GT(window->View->CurrentView().Scale, scale);
  const preview::DevicePoint after = preview::ToDevice(window->View->CurrentView(), 20.0, 30.0);
  EXPECT_NEAR(after.X, top.X, 1e-6);
  EXPECT_NEAR(after.Y, top.Y, 1e-6);

  // Without the program and the segments only the legend is left.
  window->ProgramBox->setChecked(false);
  window->SegmentsBox->setChecked(false);
  window->FitButton->click();
  ASSERT_TRUE(WaitUntilReady(*window));
  EXPECT_LT(InkedPixels(window->View->grab().toImage()), inked / 2);
}

// A lathe program, its arcs in XZ, opens in the front view, where its profile has ink both
// across and up; from the top it is a flat line (Y is never set), and from the side a line up.
TEST_F(PreviewWindowTest, OpensOntoThePlaneOfMostArcs) {
  const auto form = MakeForm();
  form->ReadingBox->setCurrentIndex(0);  // its centres are positions
  auto* window = OpenPreview(*form,
                             "G18 G21 G90\nG0 X20 Z5\nG1 X20 Z-20 F100\nG2 X30 Z-30 I30 K-20\n"
                             "G1 X40 Z-30\nG3 X50 Z-40 I40 K-40\nG1 X50 Z-60\nG0 X60 Z5\n");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitUntilReady(*window));
  EXPECT_EQ(window->View->Plane(), preview::ViewPlane::XZ);
  EXPECT_TRUE(window->FrontButton->isChecked());
  EXPECT_FALSE(window->TopButton->isChecked());
  QRect ink = DrawnInk(*window->View);
  EXPECT_GT(ink.width(), 100);
  EXPECT_GT(ink.height(), 100);

  const struct {
    QPushButton* Button;
    preview::ViewPlane Plane;
    bool Flat, Upright;  // a line across, or up
  } views[] = {{window->TopButton, preview::ViewPlane::XY, true, false},
               {window->SideButton, preview::ViewPlane::YZ, false, true},
               {window->FrontButton, preview::ViewPlane::XZ, false, false}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.Button->text().toStdString());
    v.Button->click();
    EXPECT_TRUE(v.Button->isChecked());
    EXPECT_EQ(window->View->Plane(), v.Plane);
    ASSERT_TRUE(WaitUntilReady(*window));
    ink = DrawnInk(*window->View);
    EXPECT_EQ(ink.height() * 10 < ink.width(), v.Flat) << ink.width() << " x " << ink.height();
    EXPECT_EQ(ink.width() * 10 < ink.height(), v.Upright) << ink.width() << " x " << ink.height();
  }
}

// A run that fails shows the report the main window would: the error, its line, the cause
// and the remedy; the failing move is still drawn.
TEST_F(PreviewWindowTest, AFailedRunShowsTheWholeReport) {
  const auto form = MakeForm();
  auto* window = OpenPreview(*form, "G0 X0 Y0\nG1 X5 Y5 F100\nG2 X10 Y0\n");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitUntilReady(*window));
  EXPECT_TRUE(window->ErrorReportLabel->isVisible());
  EXPECT_EQ(window->ErrorReportLabel->text().toStdString(),
            "Arc on line 3 has no centre: give I, J, K or R.\n\nLine 3: G2 X10 Y0\n\n"
            "The arc has no centre words (no I, J, K or R). "
            "Give the arc its centre with I, J or K, or write it as a straight move.");
  EXPECT_TRUE(Recorder.Messages.empty());

  // A program that converts shows none.
  const auto other = MakeForm();
  window = OpenPreview(*other, "G0 X0 Y0\nG1 X5 Y5 F100\n");
  ASSERT_NE(window, nullptr);
  ASSERT_TRUE(WaitUntilReady(*window));
  EXPECT_FALSE(window->ErrorReportLabel->isVisible());
}

// A conversion for the preview locks the controls as a run does, until it ends, or until
// its window closes before that.
TEST_F(PreviewWindowTest, LocksTheControlsWhileItConverts) {
  const auto form = MakeForm();
  auto* window = OpenBracketPreview(*form);
  ASSERT_NE(window, nullptr);
  // The end of the conversion is told through the event loop, so this is before it.
  EXPECT_TRUE(AllDisabled(form->LockedControls()));
  EXPECT_FALSE(form->PreviewButton->isEnabled());
  EXPECT_TRUE(form->CloseButton->isEnabled());
  ASSERT_TRUE(WaitUntilReady(*window));
  EXPECT_TRUE(AllEnabled(form->LockedControls()));

  form->PreviewButton->click();
  window = form->findChildren<PreviewWindow*>().back();
  EXPECT_TRUE(AllDisabled(form->LockedControls()));
  delete window;  // before its conversion is told to have ended
  EXPECT_TRUE(AllEnabled(form->LockedControls()));
  QCoreApplication::processEvents();
  EXPECT_TRUE(AllEnabled(form->LockedControls()));
}

class PreviewButtonDuringARun : public ConvertingWindowTest {};

TEST_F(PreviewButtonDuringARun, IsLockedWithTheOtherControls) {
  WriteFile(Input, "G0 X10 Y0\nG3 X0 Y10 I0 J0\n" + QByteArray("G1 Y5\n").repeated(1000));
  bool handled = false;
  bool lockedWhenHandled = false;
  QTimer::singleShot(0, Form.get(), [&] {
    handled = true;
    lockedWhenHandled = !Form->PreviewButton->isEnabled();
  });
  Convert(Input, Output);
  EXPECT_TRUE(Form->Label3->text().startsWith(QStringLiteral("Finished: ")))
      << Form->Label3->text().toStdString();
  EXPECT_TRUE(handled);
  EXPECT_TRUE(lockedWhenHandled);
  EXPECT_TRUE(Form->PreviewButton->isEnabled());
  EXPECT_TRUE(Form->findChildren<PreviewWindow*>().isEmpty());
}

}  // namespace
}  // namespace chordwright::app::testing
