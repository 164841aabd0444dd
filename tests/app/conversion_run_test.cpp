// Convert: the checks' message boxes, the status label through a run, the input controls
// locked while it runs, the error report, and the output file opened after unknown codes.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace chordwright::app::testing {
namespace {

// What the status label showed each time it was painted, and whether the input controls
// were locked then; repeated paints of the same state count once.
class StatusPaints : public QObject {
 public:
  struct Paint {
    std::string Text;
    bool Locked;
    bool operator==(const Paint&) const = default;
    friend void PrintTo(const Paint& paint, std::ostream* out) {
      *out << '"' << paint.Text << (paint.Locked ? "\" locked" : "\" unlocked");
    }
  };

  explicit StatusPaints(TScaleForm& form) : Form(form) { form.Label3->installEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const Paint paint{Form.Label3->text().toStdString(), AllDisabled(Form.LockedControls())};
      if (Paints.empty() || !(Paints.back() == paint)) Paints.push_back(paint);
    }
    return false;
  }

  TScaleForm& Form;
  std::vector<Paint> Paints;
  bool PostedEventHandled = false;
};

class ConvertButton : public ConvertingWindowTest {};

TEST_F(ConvertButton, EachFailedCheckWarnsAndAbortsWithoutLocking) {
  WriteFile(Input, "G1 X1\n");
  WriteFile(Output, "kept");
  const QString missing = Path(QStringLiteral("missing.nc"));
  const QString fresh = Path(QStringLiteral("fresh.nc"));
  const struct {
    QString In, Out;
    const char* MaxSegmentLength;
    const char* MaxAngle;
    const char* Text;
  } cases[] = {
      {"", "", "", "", "Need two file names\n\nConversion Aborted."},
      {Input, "", "1", "10", "Need two file names\n\nConversion Aborted."},
      {"/jobs/A.nc", "/JOBS/a.NC", "1", "10", "Both file names the same\n\nConversion Aborted."},
      {Input, fresh, "", "10",
       "Please enter a maximum value for\nthe segment length of an arc\n\nConversion Aborted."},
      {Input, fresh, "1", "",
       "Please enter a maximum value for\nthe angle subtended by a segment around an arc\n\n"
       "Conversion Aborted."},
      {missing, Output, "1", "10", "The input file does not exist.\n\nPlease check"},
      {Input, Output, "abc", "10", "Max Segment Length must be a positive number, such as 0.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Recorder.Messages.clear();
    Recorder.ControlsEnabledAtMessage.clear();
    Form->Label3->clear();
    Form->Edit3->setText(QString::fromUtf8(c.MaxSegmentLength));
    Form->Edit4->setText(QString::fromUtf8(c.MaxAngle));
    Convert(c.In, c.Out);

    ASSERT_EQ(Recorder.Messages.size(), 1u);
    EXPECT_EQ(Recorder.Messages[0].Caption, "Warning");
    EXPECT_EQ(Recorder.Messages[0].Icon, MessageIcon::Critical);
    EXPECT_EQ(Recorder.Messages[0].Text.toStdString(), c.Text);
    EXPECT_TRUE(Recorder.ControlsEnabledAtMessage[0]);
    EXPECT_EQ(Form->Label3->text(), "Conversion Aborted");
    EXPECT_TRUE(AllEnabled(Form->LockedControls()));
  }
  EXPECT_EQ(ReadFile(Output), "kept");
  EXPECT_FALSE(QFile::exists(fresh));
  EXPECT_TRUE(Recorder.Questions.empty());  // another check fails first: nothing to ask
}

// An existing output: the window asks. No leaves everything as it was; Yes converts and
// replaces the file, but only when the run succeeds.
TEST_F(ConvertButton, AnExistingOutputIsReplacedOnlyAfterYes) {
  const QString question = "part Chordwright.nc already exists. Replace it?";
  const auto entries = [&] { return QDir(Path(QString())).entryList(QDir::Files | QDir::Hidden); };
  WriteFile(Input, "G1 X1\n");
  WriteFile(Output, "kept");
  const QStringList before = entries();
  const struct {
    const char* Name;
    QByteArray Program;
    bool Yes;
    const char* Status;   // afterwards
    bool Replaced;
    std::size_t Reports;  // message boxes after the question
  } cases[] = {
      {"No", "G1 X1\n", false, "earlier status", false, 0},
      {"Yes, and the run fails", "G1 X1\nG2 X10 Y0 R5\n", true, "", false, 1},
      {"Yes", "G1 X1\n", true, "Finished: 1 line, 0 arcs into 0 segments, running time 00:00", true,
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    WriteFile(Input, c.Program);
    Recorder.Messages.clear();
    Recorder.Questions.clear();
    Recorder.Replies = {c.Yes};
    Form->Label3->setText(QStringLiteral("earlier status"));
    Convert(Input, Output);

    ASSERT_EQ(Recorder.Questions.size(), 1u);
    EXPECT_EQ(Recorder.Questions[0].Caption, "Replace file?");
    EXPECT_EQ(Recorder.Questions[0].Icon, MessageIcon::Question);
    EXPECT_EQ(Recorder.Questions[0].Text, question);
    EXPECT_EQ(Recorder.Messages.size(), c.Reports);
    if (*c.Status) {
      EXPECT_EQ(Form->Label3->text().toStdString(), c.Status);
    }
    EXPECT_TRUE(AllEnabled(Form->LockedControls()));
    if (c.Replaced) {
      EXPECT_TRUE(ReadFile(Output).startsWith("(")) << ReadFile(Output).left(40).toStdString();
    } else {
      EXPECT_EQ(ReadFile(Output), "kept");
    }
    EXPECT_EQ(entries(), before);  // no file left behind
  }
}

TEST_F(ConvertButton, ARunShowsItsPhasesWhileTheControlsAreLocked) {
  WriteFile(BesideExecutable(), "[Chordwright]\nAttribution=Test Shop\n");
  Form = MakeForm();  // reads the attribution
  ShowExposed(*Form);
  WriteFile(Input, "G1 X10 F100\n" + QByteArray("G1 Y5\n").repeated(1000));
  StatusPaints status(*Form);
  bool lockedWhenHandled = false;
  QTimer::singleShot(0, Form.get(), [&] {
    status.PostedEventHandled = true;
    lockedWhenHandled = AllDisabled(Form->LockedControls());
  });

  Convert(Input, Output);

  using Paint = StatusPaints::Paint;
  // What the run did, as the command line's --verbose says it.
  const char* const kFinished = "Finished: 1,001 lines, 0 arcs into 0 segments, running time 00:00";
  const std::vector<Paint> expected = {
      {"Opening File", true},    {"Checking the file", true}, {"Running through the file", true},
      {"Line 0 of 1001", true},  {"Saving File", true},  // later counts wait a quarter second
      {"Clearing Memory", true}, {kFinished, true},           {kFinished, false}};
  std::vector<Paint> painted;
  for (const Paint& paint : status.Paints)
    if (!paint.Text.empty()) painted.push_back(paint);
  EXPECT_EQ(painted, expected);
  // Events are processed during the run, so that Close can stop it, but only with the
  // input controls locked.
  EXPECT_TRUE(status.PostedEventHandled);
  EXPECT_TRUE(lockedWhenHandled);
  EXPECT_EQ(Form->Label3->text(), kFinished);
  EXPECT_TRUE(AllEnabled(Form->LockedControls()));
  EXPECT_TRUE(Recorder.Messages.empty());
  EXPECT_TRUE(Recorder.Opened.empty());

  const QList<QByteArray> lines = ReadFile(Output).split('\n');
  ASSERT_GT(lines.size(), 2);
  EXPECT_EQ(lines[1], "(Test Shop)\r");
}

TEST_F(ConvertButton, ARunEndingInAnErrorUnlocksAndReportsIt) {
  const struct {
    const char* Name;
    QByteArray Source;
    QString Out;
    std::string Text;  // the report's text
    const char* Details;
    const char* LastStatus;
  } cases[] = {
      {"arithmetic fault", "G1 X1\nG2 X10 Y0 R5\n", Output,
       "Invalid floating point operation.\n\nLine 2: G2 X10 Y0 R5\n\n"
       "The arc is in the radius form (R), which the legacy reading does not read. "
       "Choose the Standard reading.",
       "", "Stopped at line 2 of 2: Invalid floating point operation"},
      // The status names the failing line, not the progress shown last (which waits a
      // quarter second between counts).
      {"error far into the program",
       QByteArray("G1 X1\n").repeated(4320) + "G1 X2 F0\n" + QByteArray("G1 X3\n").repeated(679),
       Output, "Floating point division by zero.\n\nLine 4321: G1 X2 F0", "",
       "Stopped at line 4321 of 5000: Floating point division by zero"},
      // Centres relative to the start, read as absolute by the Legacy reading: the report
      // says what to do.
      {"misread arc", "G0 X15 Y5\nG3 X5 Y15 I-10 J0\n", Output,
       "Arc on line 2 ends 4.2819 mm off its circle, but fits it with incremental arc centres."
       "\n\nLine 2: G3 X5 Y15 I-10 J0\n\nChoose the Standard reading, or Incremental under Arc Centres.",
       "", "Stopped at line 2 of 2: Arc on line 2 ends 4.2819 mm off its circle, but fits it with incremental arc centres"},
      {"output cannot be created", "G1 X1\n", Path(QStringLiteral("no-folder/out.nc")),
       "Cannot create file " + Path(QStringLiteral("no-folder/out.nc")).toStdString() +
           ": No such file or directory.",
       "", "Saving File"},
  };
  WriteFile(Input, "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Recorder.Messages.clear();
    Recorder.ControlsEnabledAtMessage.clear();
    WriteFile(Input, c.Source);
    StatusPaints status(*Form);
    Convert(Input, c.Out);

    ASSERT_EQ(Recorder.Messages.size(), 1u);
    const Message& report = Recorder.Messages[0];
    EXPECT_EQ(report.Caption, "Chordwright Program");
    EXPECT_EQ(report.Icon, MessageIcon::Critical);
    EXPECT_EQ(report.Text.toStdString(), c.Text);
    EXPECT_EQ(report.Details.toStdString(), c.Details);
    EXPECT_TRUE(Recorder.ControlsEnabledAtMessage[0]);  // unlocked before the report
    // Painted locked while the run went, then unlocked (and the line the run stopped on).
    const auto lastLocked =
        std::find_if(status.Paints.rbegin(), status.Paints.rend(),
                     [](const StatusPaints::Paint& paint) { return paint.Locked; });
    ASSERT_NE(lastLocked, status.Paints.rend());
    EXPECT_NE(lastLocked, status.Paints.rbegin());
    EXPECT_EQ(FullStatus(*Form).toStdString(), c.LastStatus);
    EXPECT_LE(Form->Label3->geometry().right(), Form->width() - 13);  // never past the window's edge
    EXPECT_TRUE(AllEnabled(Form->LockedControls()));
    EXPECT_FALSE(QFile::exists(c.Out));
    Form->Label3->removeEventFilter(&status);
  }
}

TEST_F(ConvertButton, AbsoluteCentresInTheStandardReadingAreReportedWithTheirRemedy) {
  WriteFile(Input, "G0 X15 Y5\nG3 X5 Y15 I5 J5\n");
  Form->ReadingBox->setCurrentIndex(1);  // Standard
  Convert(Input, Output);
  ASSERT_EQ(Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorder.Messages[0].Text.toStdString(),
            "Arc on line 2 ends 8.7403 mm off its circle, but fits it with absolute arc centres."
            "\n\nLine 2: G3 X5 Y15 I5 J5\n\n"
            "Choose Absolute under Arc Centres.");
  EXPECT_EQ(Recorder.Messages[0].Details, "");
  EXPECT_FALSE(QFile::exists(Output));

  // The choice it names is there: the run succeeds with it.
  Recorder.Messages.clear();
  Form->ArcCentresBox->setCurrentIndex(Form->ArcCentresBox->findText(QStringLiteral("Absolute")));
  Convert(Input, Output);
  EXPECT_TRUE(Form->Label3->text().startsWith(QStringLiteral("Finished: "))) << FullStatus(*Form).toStdString();
  EXPECT_TRUE(Recorder.Messages.empty());
}

TEST_F(ConvertButton, UnknownCodesOpenTheOutputFile) {
  WriteFile(Input, "G1 X1\nM50\n");
  Convert(Input, Output);
  EXPECT_EQ(Form->Label3->text(), "Unknown Codes encountered, please check file");
  EXPECT_EQ(Recorder.Opened, std::vector<QString>{Output});
  EXPECT_TRUE(QFile::exists(Output));
  // The notes box names them.
  ASSERT_EQ(Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorder.Messages[0].Text, "unknown codes: M50 (line 2)");
}

}  // namespace
}  // namespace chordwright::app::testing
