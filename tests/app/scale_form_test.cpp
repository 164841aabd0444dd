// The window itself: its controls, the settings it reads at start and writes at close,
// the Browse buttons with their dialogs, Help and Close.
#include <QComboBox>
#include <QDir>

#include <gtest/gtest.h>

#include "app/error_report.h"
#include "app/file_names.h"
#include "window_fixture.h"

namespace chordwright::app::testing {
namespace {

using ScaleForm = WindowTest;

// A failed qobject_cast gives nullptr, so the branches try one type after the other. A combo box
// matches none of them and yields "?", the text the control table expects for ReadingBox and
// ArcCentresBox.
QString TextOf(const QWidget* control) {
  if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(control)) return edit->text();
  if (const auto* button = qobject_cast<const QPushButton*>(control)) return button->text();
  return QStringLiteral("?");
}

TEST_F(ScaleForm, HasTheControlsOfItsLayout) {
  const auto form = MakeForm();
  EXPECT_EQ(form->objectName(), "ScaleForm");
  EXPECT_STREQ(form->metaObject()->className(), "chordwright::app::TScaleForm");
  EXPECT_EQ(form->windowTitle(), "Chordwright Program");
  // Equal minimum and maximum sizes are what fix the window's size; the missing maximize button
  // below goes with that.
  EXPECT_EQ(form->minimumSize(), QSize(455, 254));
  EXPECT_EQ(form->maximumSize(), QSize(455, 254));
  EXPECT_FALSE(form->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(form->windowFlags() & Qt::WindowMinimizeButtonHint);

  // Labels may be wider than their place when the font is; right-aligned ones keep their
  // right edge. Width and height 0 in the table: not checked.
  const struct {
    // The pointer is also looked up by Name below, which ties the public member to its object
    // name.
    QWidget* Member;
    const char* Name;
    const char* Text;
    // Given as left, top, width, height. A right-aligned label needs the width even though its
    // size is not checked: for Label5 the edge is 255 + 69 - 1 = 323, one pixel before 324 and
    // clear of Edit4 at 328.
    QRect Place;
    bool RightAligned;
    const char* Hint;
  } controls[] = {
      {form->Label1, "Label1", "Original G Code File", {13, 13, 0, 0}, false, ""},
      {form->Edit1, "Edit1", "", {13, 33, 348, 21}, false, ""},
      {form->OriginalGCodeButton, "OriginalGCodeButton", "Browse", {381, 33, 65, 20}, false, ""},
      {form->Label2, "Label2", "New G Code File", {13, 59, 0, 0}, false, ""},
      {form->Edit2, "Edit2", "", {13, 78, 348, 21}, false, ""},
      {form->NewGCodeButton, "NewGCodeButton", "Browse", {381, 78, 65, 20}, false, ""},
      {form->Label3, "Label3", "", {13, 111, 0, 0}, false, ""},
      {form->Label4, "Label4", "Max Segment Length (mm)", {8, 124, 105, 0}, true, ""},
      {form->Edit3, "Edit3", "1.0", {120, 128, 121, 21}, false,
       "Maximum length of a segment simulating an arc"},
      {form->Label5, "Label5", "Max Arc Angle (degrees)", {255, 124, 69, 0}, true, ""},
      {form->Edit4, "Edit4", "10", {328, 128, 121, 21}, false,
       "Maximum angle subtended by a segment around the arc centre (degrees)"},
      {form->Label7, "Label7", "Max Deviation (mm)", {8, 159, 105, 0}, true, ""},
      {form->Edit5, "Edit5", "", {120, 155, 121, 21}, false,
       "Largest distance between a segment and its arc (mm); empty for no limit"},
      {form->Label6, "Label6", "Reading", {255, 159, 69, 0}, true, ""},
      {form->ReadingBox, "ReadingBox", "?", {328, 155, 121, 21}, false, ""},
      {form->Label8, "Label8", "Arc Centres", {255, 186, 69, 0}, true, ""},
      {form->ArcCentresBox, "ArcCentresBox", "?", {328, 182, 121, 21}, false,
       "How I, J and K are read until G90.1 or G91.1"},
      {form->ConvertButton, "ConvertButton", "Convert", {21, 216, 72, 27}, false, ""},
      {form->CloseButton, "CloseButton", "Close", {119, 216, 65, 27}, false, ""},
      {form->HelpButton, "HelpButton", "Help", {374, 216, 72, 27}, false, ""},
      {form->PreviewButton, "PreviewButton", "Preview", {276, 216, 72, 27}, false, ""},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.Name);
    ASSERT_NE(c.Member, nullptr);
    EXPECT_EQ(form->findChild<QWidget*>(QLatin1String(c.Name)), c.Member);
    EXPECT_EQ(TextOf(c.Member), QString::fromUtf8(c.Text));
    EXPECT_EQ(c.Member->toolTip(), QString::fromUtf8(c.Hint));
    const QRect actual = c.Member->geometry();
    // A wider font pushes the left edge of a right-aligned label outwards, so its right edge is
    // compared; the others are held by their top left corner.
    if (c.RightAligned) {
      EXPECT_EQ(actual.right(), c.Place.right());
    } else {
      EXPECT_EQ(actual.topLeft(), c.Place.topLeft());
    }
    EXPECT_EQ(actual.top(), c.Place.top());
    // Height 0 marks a label whose size depends on the font; for edits, boxes and buttons both
    // dimensions have to match.
    if (c.Place.height() > 0) {
      EXPECT_EQ(actual.size(), c.Place.size());
    }
    // This also bounds the labels whose size is not checked: they may grow, but not beyond the
    // window.
    EXPECT_TRUE(QRect(0, 0, 455, 254).contains(actual));
  }

  // Tab order 0 to 12, starting at the focus.
  const QWidget* expectedOrder[] = {form->Edit1,          form->Edit2,      form->ConvertButton,
                                    form->OriginalGCodeButton, form->NewGCodeButton,
                                    form->HelpButton,     form->CloseButton, form->Edit3,
                                    form->Edit4,          form->Edit5,       form->ReadingBox,
                                    form->ArcCentresBox,  form->PreviewButton, form->Edit1};
  // The array has 14 entries for 13 stops, because Edit1 closes it again: the last step proves
  // that the chain returns to its start with no further stop in between.
  QWidget* control = form->Edit1;
  for (std::size_t i = 1; i < std::size(expectedOrder); ++i) {
    // One step is taken before the skipping loop; without it the walk would stay where it is, as
    // the current control accepts focus itself.
    control = control->nextInFocusChain();
    while (control->focusPolicy() == Qt::NoFocus) control = control->nextInFocusChain();
    EXPECT_EQ(control, expectedOrder[i]) << "tab stop " << i;
  }
}

TEST_F(ScaleForm, FirstStartShowsTheDefaultsAndWritesThemAtClose) {
  // The window is destroyed untouched, so what the file then holds are the start values.
  MakeForm().reset();
  // Just these four keys are written: an empty Max Deviation, the first Arc Centres item and an
  // unknown last folder leave no line.
  EXPECT_EQ(ReadFile(UserFile()),
            "[Chordwright]\nMaxSegmentLength=1.0\nMaxAngle=10\nReading=Standard\n");
  EXPECT_TRUE(Recorder.Messages.empty());
}

TEST_F(ScaleForm, KeepsTheBoxTextsAsTheyStood) {
  const struct {
    const char* MaxSegmentLength;
    const char* MaxAngle;
  } cases[] = {{"abc", ""}, {"0,5", " 7 "}, {"", "1e3"}};
  for (const auto& c : cases) {
    {
      // The inner block destroys this window, and so saves its texts, before the second window is
      // made to read them.
      const auto form = MakeForm();
      form->Edit3->setText(QString::fromUtf8(c.MaxSegmentLength));
      form->Edit4->setText(QString::fromUtf8(c.MaxAngle));
    }
    const auto form = MakeForm();
    EXPECT_EQ(form->Edit3->text(), QString::fromUtf8(c.MaxSegmentLength));
    EXPECT_EQ(form->Edit4->text(), QString::fromUtf8(c.MaxAngle));
  }
}

// The output name is the engine's rule (tests/output_names_test.cpp); the folder is where
// the dialogs open next.
TEST(OutputName, KeepsTheExtensionAndTheFolder) {
  // The rows mark the edges of the rule. A dot in a folder name is no extension, so
  // "/jobs.old/part" gets .nc; of two dots in a file name the last one counts, so "b.c.gcode"
  // keeps .gcode; and the folder of "/part.nc" is "/" rather than empty.
  const struct {
    const char* Input;
    const char* Output;
    const char* Folder;
  } cases[] = {
      {"/cnc/Part.tap", "/cnc/Part Chordwright.tap", "/cnc"},
      {"/jobs.old/part", "/jobs.old/part Chordwright.nc", "/jobs.old"},
      {"/a/b.c.gcode", "/a/b.c Chordwright.gcode", "/a"},
      {"/part.nc", "/part Chordwright.nc", "/"},
      {"/cnc/Fr\xc3\xa4se.ngc", "/cnc/Fr\xc3\xa4se Chordwright.ngc", "/cnc"},
  };
  for (const auto& c : cases) {
    // Both sides are UTF-8 bytes here, so the row with a non-ASCII name also checks that the name
    // survives the conversion to QString and back.
    EXPECT_EQ(DerivedOutputName(QString::fromUtf8(c.Input)).toStdString(), c.Output);
    EXPECT_EQ(FolderPartOf(QString::fromUtf8(c.Input)).toStdString(), c.Folder);
  }
}

TEST_F(ScaleForm, BrowsingFillsTheNamesAndMovesTheDialogsFolders) {
  const QString cnc = Path(QStringLiteral("cnc"));
  const QString out = Path(QStringLiteral("out"));
  // The folders must exist, because a dialog is not started in a folder that is missing.
  QDir().mkpath(cnc);
  QDir().mkpath(out);
  const auto form = MakeForm();
  // The answers are used up in the order of the four clicks; std::nullopt stands for a cancelled
  // dialog.
  Recorder.Answers = {cnc + "/Part.tap", out + "/x.nc", std::nullopt, std::nullopt};

  form->OriginalGCodeButton->click();
  EXPECT_EQ(form->Edit1->text(), cnc + "/Part.tap");
  // Choosing an input also proposes an output beside it. Choosing an output, as done next, leaves
  // the input alone.
  EXPECT_EQ(form->Edit2->text(), cnc + "/Part Chordwright.tap");

  form->NewGCodeButton->click();
  EXPECT_EQ(form->Edit2->text(), out + "/x.nc");
  EXPECT_EQ(form->Edit1->text(), cnc + "/Part.tap");

  form->OriginalGCodeButton->click();  // cancelled
  form->NewGCodeButton->click();       // cancelled
  // A cancelled dialog must change neither name, though it is still recorded in Dialogs.
  EXPECT_EQ(form->Edit1->text(), cnc + "/Part.tap");
  EXPECT_EQ(form->Edit2->text(), out + "/x.nc");

  // Both dialogs offer the same G-code types and all files.
  const QStringList filters = {"G-code files (*.nc *.ngc *.gcode *.gc *.tap *.cnc *.txt)",
                               "All files (*)"};
  using Kind = FileDialogSettings::Kind;
  // One row for each click above. The two dialogs follow their own file: after the output has
  // moved to the folder out, the Open dialog still starts in cnc, where the input is.
  const struct {
    Kind Mode;
    const char* Title;
    QString InitialFolder;
    bool MustExist;
    // In the last row the output is x.nc, yet the suffix stays tap, since it comes from Part.tap
    // in Edit1 and not from the output's name.
    const char* DefaultSuffix;  // the Save dialog's: the input's extension, as the output keeps it
    const char* InitialName;    // the Save dialog proposes the output named now
  } shown[] = {
      {Kind::Open, "G Code File to Scale", QDir::homePath(), true, "nc", ""},
      {Kind::Save, "G Code Output Filename", cnc, false, "tap", "Part Chordwright.tap"},
      {Kind::Open, "G Code File to Scale", cnc, true, "nc", ""},
      {Kind::Save, "G Code Output Filename", out, false, "tap", "x.nc"},
  };
  // Asserted before the loop, which indexes Dialogs by the rows of the table.
  ASSERT_EQ(Recorder.Dialogs.size(), std::size(shown));
  for (std::size_t i = 0; i < std::size(shown); ++i) {
    const FileDialogSettings& dialog = Recorder.Dialogs[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(dialog.Mode, shown[i].Mode);
    EXPECT_EQ(dialog.Title, shown[i].Title);
    EXPECT_EQ(dialog.InitialFolder, shown[i].InitialFolder);
    EXPECT_EQ(dialog.MustExist, shown[i].MustExist);
    EXPECT_EQ(dialog.Filters, filters);
    EXPECT_EQ(dialog.DefaultSuffix, shown[i].DefaultSuffix);
    EXPECT_EQ(dialog.InitialName, shown[i].InitialName);
    // The dialog does not ask about an existing file; the help text tells the user that the
    // program asks before replacing one.
    EXPECT_FALSE(dialog.PromptOverwrite);
  }
}

// The Open dialog starts in the folder of the input named now, else in the last folder
// used (kept in Data.ini), else in the home folder.
TEST_F(ScaleForm, OpenDialogStartsWhereTheInputIs) {
  const QString jobs = Path(QStringLiteral("jobs"));
  const QString older = Path(QStringLiteral("older"));
  // Two folders are made, and "gone" deliberately is not: the rows naming it test the step down to
  // the next choice.
  QDir().mkpath(jobs);
  QDir().mkpath(older);
  const struct {
    const char* Name;
    QString LastFolder;  // in Data.ini; empty: none
    QString Input;       // typed in Edit1
    QString Expected;
  } cases[] = {
      {"nothing known", "", "", QDir::homePath()},
      {"the last folder", older, "", older},
      {"the input's folder first", older, jobs + "/part.nc", jobs},
      {"an input in no folder", older, Path(QStringLiteral("gone/part.nc")), older},
      {"a last folder gone", Path(QStringLiteral("gone")), "part.nc", QDir::homePath()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Written for each row, since the window of the row before saved its own settings when it was
    // destroyed. An empty file stands for a start without a last folder.
    WriteFile(UserFile(), c.LastFolder.isEmpty() ? QByteArray() : "[Chordwright]\nLastFolder=" + c.LastFolder.toUtf8() + "\n");
    Recorder.Dialogs.clear();
    const auto form = MakeForm();
    form->Edit1->setText(c.Input);
    // No answers are queued, so the dialog counts as cancelled; what matters is the folder it was
    // asked to open in.
    form->OriginalGCodeButton->click();
    ASSERT_EQ(Recorder.Dialogs.size(), 1u);
    EXPECT_EQ(Recorder.Dialogs[0].InitialFolder, c.Expected);
  }
}

// The folder of the last input is kept for the next start.
TEST_F(ScaleForm, KeepsTheLastFolderInDataIni) {
  const QString jobs = Path(QStringLiteral("jobs"));
  QDir().mkpath(jobs);
  Recorder.Answers = {jobs + "/part.nc"};
  // The dialog's answer and the save at destruction both happen within this statement, as the
  // window is a temporary.
  MakeForm()->OriginalGCodeButton->click();
  EXPECT_EQ(ReadFile(UserFile()), "[Chordwright]\nMaxSegmentLength=1.0\nMaxAngle=10\nReading=Standard\nLastFolder=" +
                                      jobs.toUtf8() + "\n");
  MakeForm()->OriginalGCodeButton->click();
  // The list holds the dialogs of both windows, so entry 1 belongs to the second one, which knows
  // the folder from Data.ini alone.
  ASSERT_EQ(Recorder.Dialogs.size(), 2u);
  EXPECT_EQ(Recorder.Dialogs[1].InitialFolder, jobs);
}

TEST_F(ScaleForm, SaveDialogStartsWhereThePlatformChooses) {
  const auto form = MakeForm();
  form->NewGCodeButton->click();
  ASSERT_EQ(Recorder.Dialogs.size(), 1u);
  // With no output named, the folder is left empty instead of falling back to the home folder as
  // the Open dialog does.
  EXPECT_TRUE(Recorder.Dialogs[0].InitialFolder.isEmpty());
  EXPECT_TRUE(form->Edit2->text().isEmpty());
}

TEST_F(ScaleForm, HelpExplainsTheWindowAndLeadsToAbout) {
  const auto form = MakeForm();
  form->HelpButton->click();
  ASSERT_EQ(Recorder.Messages.size(), 1u);
  // This is a copy, not a reference: the action called below adds a second message to the same
  // list, and a growing list may move its elements.
  const Message help = Recorder.Messages[0];
  EXPECT_EQ(help.Icon, MessageIcon::Information);
  EXPECT_EQ(help.Caption, "Help on Chordwright Conversion Program");
  // Each control with its unit, the two readings, the preview, the units of the output, the
  // question before an existing output is replaced, and the notes.
  for (const char* part :
       {"Original G Code File: ", "New G Code File: ", "extension kept", "Max Segment Length (mm): ",
        "Max Arc Angle (degrees): ", "Max Deviation (mm): ", "Reading: how the program is read", "Legacy converts",
        "Standard (the usual choice)", "written through as the program has them", "Convert (or Enter)", "Close closes the window; during a run it stops the run",
        "drop it on the window", "Preview shows the toolpath", "without writing anything", "The wheel zooms",
        "always in millimetres", "(G20) are multiplied by 25.4", "asked whether to replace it",
        "replaced only when the run succeeds", "Copy puts them on the clipboard"}) {
    // Parts are searched for instead of the whole text being compared, so the help can be reworded
    // around them.
    EXPECT_TRUE(help.Text.contains(QString::fromUtf8(part))) << part;
  }

  EXPECT_EQ(help.ExtraButton, "About");
  // Asserted before the call, as an empty action could not be called. Calling it does what
  // pressing About in the message would do.
  ASSERT_TRUE(help.ExtraAction);
  help.ExtraAction();
  ASSERT_EQ(Recorder.Messages.size(), 2u);
  const Message& about = Recorder.Messages[1];
  EXPECT_EQ(about.Caption, "About Chordwright");
  // The version comes from the build's macro, and the line break behind it rules out a longer
  // version that merely starts the same.
  EXPECT_TRUE(about.Text.startsWith("Chordwright " + QString::fromUtf8(CHORDWRIGHT_VERSION) + "\n"));
  EXPECT_TRUE(about.Text.contains("MIT licence"));
  EXPECT_TRUE(about.ExtraButton.isEmpty());
}

TEST_F(ScaleForm, CloseClosesTheWindowAndDestroyingItSavesTheLimits) {
  auto form = MakeForm();
  form->show();
  form->Edit3->setText(QStringLiteral("0,25"));
  // Close hides the window, but the object lives on until reset(), after which the file is
  // compared.
  form->CloseButton->click();
  EXPECT_FALSE(form->isVisible());
  form.reset();
  EXPECT_EQ(ReadFile(UserFile()),
            "[Chordwright]\nMaxSegmentLength=0,25\nMaxAngle=10\nReading=Standard\n");
}

TEST_F(ScaleForm, ReportsSettingsThatCannotBeWrittenAnywhere) {
  // A plain file with the name of the settings folder makes it impossible to create that folder,
  // and so to write Data.ini in the user's place.
  WriteFile(Path(QStringLiteral("config")), "a file where the folder should be");
  {
    // The first place lies in a folder that does not exist, which leaves the user's file as the
    // place to write. The block ends the window's life here, and the failed save has to arrive as
    // a message rather than as an exception.
    TScaleForm form(Recorder.Seams(), SettingsFile(Path(QStringLiteral("missing/Data.ini")), UserFile()));
  }
  ASSERT_EQ(Recorder.Messages.size(), 1u);
  const Message& report = Recorder.Messages[0];
  EXPECT_EQ(report.Icon, MessageIcon::Critical);
  EXPECT_EQ(report.Caption, "Chordwright Program");
  // The text is that of SettingsError with a full stop added by the window.
  EXPECT_EQ(report.Text, "Unable to write to " + UserFile() + ".");
}

// A Data.ini the user made read-only stays as it is; the window says once that the changed
// settings were not kept, and nothing when there was nothing to keep.
TEST_F(ScaleForm, LeavesAReadOnlyDataIniAloneAndSaysSoOnce) {
  // Each key that is written by default stands here, so closing an untouched window has nothing to
  // change and no reason to complain.
  const QByteArray before = "[Chordwright]\nMaxSegmentLength=2\nMaxAngle=10\nReading=Legacy\n";
  WriteFile(UserFile(), before);
  ASSERT_TRUE(QFile::setPermissions(UserFile(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));

  MakeForm().reset();  // nothing changed
  EXPECT_TRUE(Recorder.Messages.empty());

  {
    const auto form = MakeForm();
    EXPECT_EQ(form->Edit3->text(), "2");
    // Two boxes are changed, yet one message is expected: it reports the save as a whole, not the
    // single settings.
    form->Edit3->setText(QStringLiteral("0.5"));
    form->Edit4->setText(QStringLiteral("5"));
  }
  EXPECT_EQ(ReadFile(UserFile()), before);
  ASSERT_EQ(Recorder.Messages.size(), 1u);
  // Information, not Critical as for a place that cannot be written: a read-only file is respected
  // as the user's wish.
  EXPECT_EQ(Recorder.Messages[0].Icon, MessageIcon::Information);
  EXPECT_EQ(Recorder.Messages[0].Caption, "Chordwright Program");
  EXPECT_EQ(Recorder.Messages[0].Text, "The settings were not saved: " + UserFile() + " is read-only.");
}

}  // namespace
}  // namespace chordwright::app::testing
