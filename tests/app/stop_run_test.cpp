// Close during a run: the run stops as an error would, nothing is saved, no scratch file
// is left, and the window stays open, unlocked, ready for the next run.
#include <QDir>
#include <QTimer>
#include <QWindow>

#include <functional>

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace chordwright::app::testing {
namespace {

using StopRun = WindowTest;

TEST_F(StopRun, CloseDuringARunStopsItAndSavesNothing) {
  const QString input = Path(QStringLiteral("part.nc"));
  const QString output = Path(QStringLiteral("part Chordwright.nc"));
  WriteFile(input, "G1 X10 F100\n" + QByteArray("G1 Y5\nG1 Y0\n").repeated(10000));
  const auto filesNow = [&] {
    return QDir(Scratch.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  };

  const struct {
    const char* Name;
    std::function<void(TScaleForm&)> Close;
  } cases[] = {
      {"the Close button", [](TScaleForm& form) { form.CloseButton->click(); }},
      {"the frame's close box", [](TScaleForm& form) { form.windowHandle()->close(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Recorder.Messages.clear();
    Recorder.ControlsEnabledAtMessage.clear();
    const auto form = MakeForm();
    ShowExposed(*form);
    const QStringList filesBefore = filesNow();
    form->Edit1->setText(input);
    form->Edit2->setText(output);

    // Handled during the run, at the first progress report.
    bool closedDuringRun = false, lockedThen = false, closeEnabledThen = false;
    QTimer::singleShot(0, form.get(), [&] {
      closedDuringRun = form->IsRunning();
      lockedThen = AllDisabled(form->LockedControls());
      closeEnabledThen = form->CloseButton->isEnabled();
      c.Close(*form);
    });
    form->ConvertButton->click();

    EXPECT_TRUE(closedDuringRun);
    EXPECT_TRUE(lockedThen);
    EXPECT_TRUE(closeEnabledThen);
    ASSERT_EQ(Recorder.Messages.size(), 1u);
    EXPECT_EQ(Recorder.Messages[0].Icon, MessageIcon::Critical);
    EXPECT_EQ(Recorder.Messages[0].Text, "Conversion stopped.");
    EXPECT_TRUE(Recorder.ControlsEnabledAtMessage[0]);
    EXPECT_EQ(form->Label3->text(), "Line 0 of 20001");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(AllEnabled(form->LockedControls()));
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_EQ(filesNow(), filesBefore);

    // The next run is not stopped, and Close then closes the window.
    Recorder.Messages.clear();
    form->ConvertButton->click();
    EXPECT_TRUE(form->Label3->text().startsWith(QStringLiteral("Finished: ")))
        << form->Label3->text().toStdString();
    EXPECT_TRUE(Recorder.Messages.empty());
    ASSERT_TRUE(QFile::remove(output));
    c.Close(*form);
    EXPECT_FALSE(form->isVisible());
  }
}

}  // namespace
}  // namespace chordwright::app::testing
