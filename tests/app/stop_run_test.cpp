// Close during a run: the run stops as an error would, nothing is saved, no scratch file
// is left, and the window stays open, unlocked, ready for the next run. Closing the window
// during a run asks first, then stops the run and closes.
#include <QDir>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace chordwright::app::testing {
namespace {

class StopRun : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Input = Path(QStringLiteral("part.nc"));
    Output = Path(QStringLiteral("part Chordwright.nc"));
    WriteFile(Input, "G1 X10 F100\n" + QByteArray("G1 Y5\nG1 Y0\n").repeated(10000));
  }
  QStringList FilesNow() const {
    return QDir(Scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  }
  QString Input, Output;
};

// The Close button during a run stops it: nothing saved, the window open and unlocked, and
// the stop told as information (the user asked for it), with where it stopped.
TEST_F(StopRun, CloseDuringARunStopsItAndSavesNothing) {
  const auto form = MakeForm();
  ShowExposed(*form);
  const QStringList filesBefore = FilesNow();
  form->Edit1->setText(Input);
  form->Edit2->setText(Output);

  // Handled during the run, at the first progress report.
  bool closedDuringRun = false, lockedThen = false, closeEnabledThen = false;
  QTimer::singleShot(0, form.get(), [&] {
    closedDuringRun = form->IsRunning();
    lockedThen = AllDisabled(form->LockedControls());
    closeEnabledThen = form->CloseButton->isEnabled();
    form->CloseButton->click();
  });
  form->ConvertButton->click();

  EXPECT_TRUE(closedDuringRun);
  EXPECT_TRUE(lockedThen);
  EXPECT_TRUE(closeEnabledThen);
  EXPECT_TRUE(Recorder.Questions.empty());
  ASSERT_EQ(Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorder.Messages[0].Icon, MessageIcon::Information);
  EXPECT_EQ(Recorder.Messages[0].Text, "Conversion stopped.");
  EXPECT_TRUE(Recorder.ControlsEnabledAtMessage[0]);
  EXPECT_EQ(form->Label3->text(), "Stopped at line 0 of 20001: Conversion stopped");
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(AllEnabled(form->LockedControls()));
  EXPECT_FALSE(QFile::exists(Output));
  EXPECT_EQ(FilesNow(), filesBefore);

  // The next run is not stopped, and Close then closes the window.
  Recorder.Messages.clear();
  form->ConvertButton->click();
  EXPECT_TRUE(form->Label3->text().startsWith(QStringLiteral("Finished: ")))
      << form->Label3->text().toStdString();
  EXPECT_TRUE(Recorder.Messages.empty());
  ASSERT_TRUE(QFile::remove(Output));
  form->CloseButton->click();
  EXPECT_FALSE(form->isVisible());
}

// Closing the window during a run asks "Stop the conversion and close?". No: the run goes
// on to its end and the window stays. Yes: the run stops, nothing is saved, and the window
// closes without a box to answer.
TEST_F(StopRun, ClosingTheWindowDuringARunAsksFirst) {
  for (const bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    Recorder.Messages.clear();
    Recorder.Questions.clear();
    Recorder.Replies = {yes};
    QFile::remove(Output);
    const auto form = MakeForm();
    ShowExposed(*form);
    const QStringList filesBefore = FilesNow();
    form->Edit1->setText(Input);
    form->Edit2->setText(Output);
    QTimer::singleShot(0, form.get(), [&] { form->windowHandle()->close(); });
    form->ConvertButton->click();

    ASSERT_EQ(Recorder.Questions.size(), 1u);
    EXPECT_EQ(Recorder.Questions[0].Text, "Stop the conversion and close?");
    EXPECT_EQ(Recorder.Questions[0].Icon, MessageIcon::Question);
    EXPECT_TRUE(Recorder.Messages.empty());
    EXPECT_EQ(form->isVisible(), !yes);
    EXPECT_EQ(QFile::exists(Output), !yes);
    if (yes) {
      EXPECT_EQ(FilesNow(), filesBefore);
    }
  }
}

}  // namespace
}  // namespace chordwright::app::testing
