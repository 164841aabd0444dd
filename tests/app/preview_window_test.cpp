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
  EXPECT_TRUE(Form->Label3->text().startsWith(QStringLiteral("Finished: "))) << Form->Label3->text().toStdString();
  EXPECT_TRUE(handled);
  EXPECT_TRUE(lockedWhenHandled);
  EXPECT_TRUE(Form->PreviewButton->isEnabled());
  EXPECT_TRUE(Form->findChildren<PreviewWindow*>().isEmpty());
}

}  // namespace
}  // namespace chordwright::app::testing
