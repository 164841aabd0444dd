// The ways a file reaches the window besides Browse: the command line, a drop, typing its
// name; and Enter, which converts.
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/file_names.h"
#include "window_fixture.h"

namespace chordwright::app::testing {
namespace {

using WindowInput = WindowTest;

// Problem, not an empty InputFile, marks a bad command line: no arguments at all give both empty.
// A good name comes back absolute and tidied, so "/jobs/../cnc/Part 1.ngc" becomes "/cnc/Part
// 1.ngc", and a file URL is decoded.
TEST(WindowCommandLine, NamesTheInputOrSaysWhatIsWrong) {
  const QString here = QDir::currentPath();
  const struct {
    QStringList Arguments;
    QString InputFile;
    const char* Problem;
    // The file given to --preview counts as the input, so --preview a.nc b.nc makes two files.
    // After a bare --, the word --preview is itself a file name and this stays false.
    bool Preview = false;
  } cases[] = {
      {{}, "", ""},
      {{"--preview", "part.nc"}, here + "/part.nc", "", true},
      {{"--preview=/cnc/part.nc"}, "/cnc/part.nc", "", true},
      {{"--", "--preview"}, here + "/--preview", ""},
      {{"--preview"}, "", "option '--preview' requires an argument"},
      {{"--preview", "a.nc", "b.nc"}, "", "one input file at most (2 given)"},
      {{"part.nc"}, here + "/part.nc", ""},
      {{"/jobs/../cnc/Part 1.ngc"}, "/cnc/Part 1.ngc", ""},
      {{"file:///cnc/Part%201.gcode"}, "/cnc/Part 1.gcode", ""},
      {{"--", "-odd.nc"}, here + "/-odd.nc", ""},
      {{"--bogus", "part.nc"}, "", "unrecognized option '--bogus'"},
      {{"-x"}, "", "unrecognized option '-x'"},
      {{"a.nc", "b.nc"}, "", "one input file at most (2 given)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments.join(QLatin1Char(' ')).toStdString());
    const WindowCommandLine line = ReadCommandLine(c.Arguments);
    EXPECT_EQ(line.InputFile, c.InputFile);
    EXPECT_EQ(line.Problem, c.Problem);
    // The rows with a problem state no expected value for the preview flag, so it is not compared
    // for them.
    if (line.Problem.empty()) {
      EXPECT_EQ(line.Preview, c.Preview);
    }
  }
}

// AnswerWithoutWindow gets plain argc and argv and a stream to write to, so the test makes no
// application object. The option is also found behind other arguments, but not behind a bare --.
TEST(WindowCommandLine, HelpAndVersionAreAnsweredBeforeQtStarts) {
  const std::string version = std::string("chordwright ") + CHORDWRIGHT_VERSION + "\n";
  const struct {
    std::vector<std::string> Arguments;
    const char* Output;  // nullptr: not answered
  } cases[] = {
      {{"--help"}, "usage"},
      {{"-h"}, "usage"},
      {{"-platform", "offscreen", "--version"}, "version"},
      {{"part.nc", "-V"}, "version"},
      {{"--", "--help"}, nullptr},
      {{"part.nc"}, nullptr},
      {{}, nullptr},
  };
  for (const auto& c : cases) {
    // A copy, since argv needs writable strings. The program name goes in before the pointers are
    // taken, because a later insert could move the strings and leave argv dangling.
    std::vector<std::string> arguments = c.Arguments;
    arguments.insert(arguments.begin(), "chordwright");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    const std::optional<int> status = AnswerWithoutWindow(static_cast<int>(argv.size()), argv.data(), out);
    std::string written(4096, '\0');
    // The stream has to be rewound between writing and reading. The buffer is then cut to the
    // bytes read; a text over 4096 bytes would arrive shortened and fail the comparison.
    std::rewind(out);
    written.resize(std::fread(written.data(), 1, written.size(), out));
    std::fclose(out);
    const std::string name = arguments.back();
    if (!c.Output) {
      // An optional holding 0 still counts as true, so this checks that there is no status at all,
      // not that it is zero.
      EXPECT_FALSE(status) << name;
      EXPECT_EQ(written, "") << name;
      continue;
    }
    EXPECT_EQ(status, 0) << name;
    EXPECT_EQ(written, std::string(c.Output) == "usage" ? UsageText() : version) << name;
  }
}

// The real program, with no display at all: --help and --version still answer.
TEST(WindowCommandLine, HelpAndVersionNeedNoDisplay) {
  // QT_QPA_PLATFORM is removed along with the display variables, since an inherited value such as
  // offscreen would let Qt start without a display and the test would prove nothing.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) environment.remove(QLatin1String(name));
  const struct {
    QStringList Arguments;
    int Status;
    QByteArray Out, Err;
  } cases[] = {
      {{"--version"}, 0, "chordwright " CHORDWRIGHT_VERSION "\n", ""},
      {{"--help"}, 0, QByteArray::fromStdString(UsageText()), ""},
  };
  for (const auto& c : cases) {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(CHORDWRIGHT_WINDOW), c.Arguments);
    ASSERT_TRUE(program.waitForFinished(20000)) << c.Arguments.join(' ').toStdString();
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), c.Status);
    EXPECT_EQ(program.readAllStandardOutput(), c.Out);
    EXPECT_EQ(program.readAllStandardError(), c.Err);
  }
}

TEST(WindowCommandLine, ABadCommandLineIsRefused) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  QProcess program;
  program.setProcessEnvironment(environment);
  program.start(QStringLiteral(CHORDWRIGHT_WINDOW), {QStringLiteral("--bogus")});
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitCode(), 2);
  EXPECT_EQ(program.readAllStandardOutput(), "");
  // Only the end is compared, so earlier lines on standard error, such as warnings from Qt, do not
  // fail the test.
  EXPECT_TRUE(program.readAllStandardError().endsWith(
      "chordwright: unrecognized option '--bogus'\nTry 'chordwright --help' for more information.\n"));
}

// A file named on the command line is the input, as if chosen with Browse.
TEST_F(WindowInput, TheCommandLineFileIsTheInput) {
  const QString jobs = Path(QStringLiteral("jobs"));
  QDir().mkpath(jobs);
  const auto form = MakeForm();
  // Only the folder exists, as Part.gcode is never written: the name is enough to fill both boxes.
  // The detour through /../jobs must be gone from them.
  form->UseInputFile(ReadCommandLine({jobs + "/../jobs/Part.gcode"}).InputFile);
  EXPECT_EQ(form->Edit1->text(), jobs + "/Part.gcode");
  EXPECT_EQ(form->Edit2->text(), jobs + "/Part Chordwright.gcode");
  // No answers are queued, so both dialogs count as cancelled, but the recorder has kept their
  // settings by then.
  form->NewGCodeButton->click();
  form->OriginalGCodeButton->click();
  ASSERT_EQ(Recorder.Dialogs.size(), 2u);
  EXPECT_EQ(Recorder.Dialogs[0].InitialFolder, jobs);
  EXPECT_EQ(Recorder.Dialogs[1].InitialFolder, jobs);
}

// The first local file among the URLs wins and folders are passed over, so a folder followed by
// Part.ngc gives Part.ngc. The folder is really made, so that it can be told from a file.
TEST_F(WindowInput, ADroppedFileIsTheInput) {
  const QString jobs = Path(QStringLiteral("jobs"));
  QDir().mkpath(jobs);
  const QUrl file = QUrl::fromLocalFile(jobs + "/Part.ngc");
  const QUrl other = QUrl::fromLocalFile(jobs + "/Other.nc");
  const QUrl folder = QUrl::fromLocalFile(jobs);
  const QUrl remote(QStringLiteral("https://example.com/Part.nc"));
  const struct {
    const char* Name;
    QList<QUrl> Urls;
    QString Input;  // empty: refused
  } cases[] = {
      {"a file", {file}, jobs + "/Part.ngc"},
      {"two files: the first", {other, file}, jobs + "/Other.nc"},
      {"a folder and a file", {folder, file}, jobs + "/Part.ngc"},
      {"a folder", {folder}, ""},
      {"not a local file", {remote}, ""},
      {"no URL", {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto form = MakeForm();
    EXPECT_TRUE(form->acceptDrops());
    form->Edit1->setText(QStringLiteral("before.nc"));
    form->Edit2->setText(QStringLiteral("mine.nc"));
    QMimeData data;
    // Without URLs the data holds text alone, and that row shows that dropped text is not taken
    // for a file name.
    if (!c.Urls.isEmpty()) data.setUrls(c.Urls);
    data.setText(QStringLiteral("text"));
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Ignored beforehand, so that an accepted event afterwards is the result of the window's
    // handling.
    enter.ignore();
    QCoreApplication::sendEvent(form.get(), &enter);
    EXPECT_EQ(enter.isAccepted(), !c.Input.isEmpty());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    drop.ignore();
    QCoreApplication::sendEvent(form.get(), &drop);
    EXPECT_EQ(drop.isAccepted(), !c.Input.isEmpty());
    if (c.Input.isEmpty()) {
      EXPECT_EQ(form->Edit1->text(), "before.nc");
      EXPECT_EQ(form->Edit2->text(), "mine.nc");
    } else {
      EXPECT_EQ(form->Edit1->text(), c.Input);
      EXPECT_EQ(form->Edit2->text(), DerivedOutputName(c.Input));
    }
  }
}

// Key presses as the user makes them; the box must have the focus.
void Type(QWidget* box, const QString& text) {
  for (const QChar character : text) {
    // The key code is 0 because a line edit inserts the event's text, so no code has to be found
    // for each character.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
    QCoreApplication::sendEvent(box, &press);
  }
}

// The event is handled before the call returns. A key press that the control ignores is passed on
// to its parent, so Enter in a box can reach the window.
void Press(QWidget* control, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QCoreApplication::sendEvent(control, &press);
}

// The output follows the input while it is empty or was itself derived. Browsing to "/cnc/Part"
// and typing "2.ngc" makes the input "/cnc/Part2.ngc" and the output "/cnc/Part2 Chordwright.ngc".
// In "/jobs.old/part" the folder's dot is no extension, so the output gets ".nc".
TEST_F(WindowInput, TypingTheInputFillsTheOutputUnlessItIsTheUsers) {
  const struct {
    const char* Name;
    std::optional<QString> BrowsedInput, BrowsedOutput;  // chosen with Browse first
    QString OutputBefore;                                // typed in the output box first
    QString Typed;
    int Erased;  // backspaces after typing
    QString Output;
  } cases[] = {
      {"an empty output", {}, {}, "", "/jobs/a.nc", 0, "/jobs/a Chordwright.nc"},
      {"the name derived by Browse", "/cnc/Part", {}, "", "2.ngc", 0, "/cnc/Part2 Chordwright.ngc"},
      {"a name typed in the output box", {}, {}, "/out/mine.nc", "/jobs/a.nc", 0, "/out/mine.nc"},
      {"a name chosen for the output", "/cnc/Part.tap", "/out/mine.nc", "", "x", 0, "/out/mine.nc"},
      {"the input erased", {}, {}, "", "ab", 2, ""},
      {"a name without an extension", {}, {}, "", "/jobs.old/part", 0, "/jobs.old/part Chordwright.nc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto form = MakeForm();
    ShowExposed(*form);
    if (c.BrowsedInput) {
      Recorder.Answers = {*c.BrowsedInput};
      form->OriginalGCodeButton->click();
    }
    if (c.BrowsedOutput) {
      Recorder.Answers = {*c.BrowsedOutput};
      form->NewGCodeButton->click();
    }
    if (!c.OutputBefore.isEmpty()) form->Edit2->setText(c.OutputBefore);
    form->Edit1->setFocus();
    // Puts the cursor behind the browsed name with nothing selected, so that typing adds to the
    // name instead of replacing it.
    form->Edit1->end(false);
    Type(form->Edit1, c.Typed);
    for (int i = 0; i < c.Erased; ++i) Press(form->Edit1, Qt::Key_Backspace);
    EXPECT_EQ(form->Edit2->text(), c.Output);
  }
}

TEST_F(WindowInput, EnterConverts) {
  const QString input = Path(QStringLiteral("part.nc"));
  WriteFile(input, "G1 X1 F100\n");
  const auto form = MakeForm();
  ShowExposed(*form);
  EXPECT_TRUE(form->ConvertButton->isDefault());
  // The rows point to controls of this one form, so it serves them all and each row must first
  // reset what the last one left.
  const struct {
    const char* Name;
    QWidget* Control;
    int Key;
    Qt::KeyboardModifiers Modifiers;
    bool Converts;
  } cases[] = {
      {"Return in the input box", form->Edit1, Qt::Key_Return, Qt::NoModifier, true},
      {"Return in the output box", form->Edit2, Qt::Key_Return, Qt::NoModifier, true},
      {"Enter on the keypad in a limit", form->Edit3, Qt::Key_Enter, Qt::KeypadModifier, true},
      {"Return in the other limit", form->Edit4, Qt::Key_Return, Qt::NoModifier, true},
      {"Return on the reading", form->ReadingBox, Qt::Key_Return, Qt::NoModifier, true},
      {"Ctrl+Return", form->Edit1, Qt::Key_Return, Qt::ControlModifier, false},
      {"another key", form->Edit1, Qt::Key_F5, Qt::NoModifier, false},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new name for each row, from out1.nc to out7.nc, so a file found afterwards comes from this
    // key press.
    const QString output = Path(QStringLiteral("out%1.nc").arg(++run));
    form->Edit1->setText(input);
    form->Edit2->setText(output);
    // Otherwise the "Finished: " of an earlier row would still stand when Ctrl+Return is checked.
    form->Label3->clear();
    c.Control->setFocus();
    // A conversion has ended when this returns, so the file and the status are checked without
    // waiting.
    Press(c.Control, c.Key, c.Modifiers);
    EXPECT_EQ(QFile::exists(output), c.Converts);
    EXPECT_EQ(form->Label3->text().startsWith(QStringLiteral("Finished: ")), c.Converts);
    if (!c.Converts) {
      EXPECT_EQ(form->Label3->text(), "");
    }
  }
  // Messages are not cleared between rows, so a box shown in any of them fails the test here.
  EXPECT_TRUE(Recorder.Messages.empty());
}

}  // namespace
}  // namespace chordwright::app::testing
