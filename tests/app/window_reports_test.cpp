// What the window says about a run: the error report with its line and cause, the notes
// box, the refused limit texts, the status cleared for a new input, and the Max Deviation
// box.
#include <QClipboard>
#include <QMessageBox>
#include <QDialog>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/error_report.h"
#include "window_fixture.h"

namespace chordwright::app::testing {
namespace {

class WindowReports : public ConvertingWindowTest {};

TEST_F(WindowReports, TheErrorReportShowsTheLineAndTheCause) {
  WriteFile(Input, "G1 X1\nG1 X2\nG2 X10 Y0 R5 (cut)\n");
  Convert(Input, Output);
  ASSERT_EQ(Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorder.Messages[0].Caption, "Chordwright Program");
  EXPECT_EQ(Recorder.Messages[0].Text.toStdString(),
            "Invalid floating point operation.\n\n"
            "Line 3: G2 X10 Y0 R5 (cut)\n\n"
            "The arc is in the radius form (R), which the legacy reading does not read. "
            "Choose the Standard reading.");
  EXPECT_FALSE(QFile::exists(Output));
}

TEST(ErrorReport, ShowsTheLineSafely) {
  const struct {
    const char* Name;
    std::string Line;
    std::string Shown;
  } cases[] = {
      {"plain", "G1 X1", "G1 X1"},
      {"escape sequence", "G1 X1\x1b[2J", "G1 X1\\x1b[2J"},
      {"tab, delete and a C1 control", "G1\tX1\x7f\xc2\x85", "G1\\x09X1\\x7f\\x85"},
      {"direction override", "(\xe2\x80\xae" "abc)", "(\\u202eabc)"},
      {"accented text kept", "(Fr\xc3\xa4se)", "(Fr\xc3\xa4se)"},
      {"a long line cut", std::string(200, 'X'), std::string(160, 'X') + "\xe2\x80\xa6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const Message report = ErrorReport("Invalid floating point operation", ErrorPlace{12, c.Line});
    EXPECT_EQ(report.Text.toStdString(), "Invalid floating point operation.\n\nLine 12: " + c.Shown);
  }
  EXPECT_EQ(ErrorReport("Cannot open file x.nc").Text, "Cannot open file x.nc.");
}

// The remedies that name a setting, in the window's terms.
TEST(WindowTexts, RemediesNameTheWindowsSettings) {
  const std::pair<ErrorCause, const char*> cases[] = {
      {ErrorCause::RadiusFormInLegacy, "Choose the Standard reading."},
      {ErrorCause::FitsIncrementalCentres, "Choose the Standard reading, or Incremental under Arc Centres."},
      {ErrorCause::FitsAbsoluteCentres, "Choose Absolute under Arc Centres."},
      {ErrorCause::TooManySegments, "Raise Max Segment Length or Max Angle."},
      {ErrorCause::DeviationNeedsTooManySegments, "Raise Max Deviation."},
      {ErrorCause::ArcStartNotSet, "Move to the arc's start point before the arc."},
      {ErrorCause::UnitsOrLatheCycle,
       "For an old program whose G70 and G71 mean inches and millimetres, choose the Legacy reading."},
  };
  for (const auto& [cause, remedy] : cases) {
    const ConversionError error("x", cause);
    EXPECT_TRUE(ErrorReport("x", std::nullopt, &error).Text.endsWith(QString::fromUtf8(remedy)))
        << static_cast<int>(cause) << ": " << ErrorReport("x", std::nullopt, &error).Text.toStdString();
  }
}

// Help says of the readings and the arc centres what the errors say: the controls and
// choices the remedies name are those Help describes, and no remedy points at Data.ini.
TEST(WindowTexts, HelpAndTheErrorsSayTheSameOfReadings) {
  const QString help = QString::fromUtf8(kHelpText);
  for (const char* said : {"Arc Centres: how I, J and K are read", "Absolute or Incremental here, or the Standard reading",
                           "A program with arcs by radius needs the Standard reading"})
    EXPECT_TRUE(help.contains(QString::fromUtf8(said))) << said;
  EXPECT_FALSE(help.contains(QStringLiteral("choose the other reading")));
  for (const ErrorCause cause : {ErrorCause::RadiusFormInLegacy, ErrorCause::FitsIncrementalCentres,
                                 ErrorCause::FitsAbsoluteCentres}) {
    const ConversionError error("x", cause);
    const QString text = ErrorReport("x", std::nullopt, &error).Text;
    EXPECT_FALSE(text.contains(QStringLiteral("Data.ini"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Standard reading")) || text.contains(QStringLiteral("under Arc Centres")))
        << text.toStdString();
  }
}

// One line a kind of note: a single note with its line, several with their count, the
// largest figure and their lines; at most 20 such lines, then how many more.
TEST(WindowTexts, EveryKindOfNoteWithItsLine) {
  const std::vector<Note> notes = {
      {.Kind = NoteKind::ArcOffCircle, .Line = 12, .Distance = 0.00504},
      {.Kind = NoteKind::LegacyXzArc, .Line = 14},
      {.Kind = NoteKind::ArcOffCircle, .Line = 17, .Distance = 0.0021},
      {.Kind = NoteKind::MoreArcsOffCircle, .Distance = 0.0063, .Count = 1234, .LastLine = 4180},
  };
  EXPECT_EQ(
      NotesReport({{"G28", 3, 3, 1}}, {{"M104", {7, 9}, 2, 9}}, notes).Text.toStdString(),
      "unknown codes: G28 (line 3)\n"
      "passed through as written: M104 (lines 7, 9)\n"
      "1,236 arcs end up to 0.0063 mm off their circle: lines 12-4180\n"
      "line 14: XZ arcs turn as the legacy reading has them, the other way from RS274 controllers "
      "(--reading standard)");
  EXPECT_EQ(NotesReport({}, {}, {notes[0]}).Text.toStdString(),
            "line 12: arc ends 0.0050 mm off its circle");
  EXPECT_EQ(NotesReport({}, {}, {{.Kind = NoteKind::ArcsUnderCompensation, .Line = 20, .Count = 3, .LastLine = 31}})
                .Text.toStdString(),
            "arcs under cutter compensation: lines 20-31");
  EXPECT_EQ(NotesReport({}, {}, {{.Kind = NoteKind::ArcsUnderCompensation, .Line = 20, .Count = 1, .LastLine = 20}})
                .Text.toStdString(),
            "line 20: arc under cutter compensation");

  std::vector<Note> manyKinds;  // kinds yet to come are listed as the others are
  for (int kind = 0; kind < 23; ++kind)
    manyKinds.push_back({.Kind = static_cast<NoteKind>(10 + kind), .Line = 1});
  const QStringList lines = NotesReport({}, {}, manyKinds).Text.split(QLatin1Char('\n'));
  ASSERT_EQ(lines.size(), 21);
  EXPECT_EQ(lines.back(), "... and 3 more lines of notes");
}

// In the standard reading the codes passed through are listed in the notes box; the run
// finishes and opens no editor.
TEST_F(WindowReports, CodesPassedThroughAreListedAndOpenNoEditor) {
  Form->ReadingBox->setCurrentIndex(1);  // Standard
  WriteFile(Input, "G0 X0 Y0\nG28\nM104 S200 ; heat\n");
  Convert(Input, Output);
  EXPECT_TRUE(Form->Label3->text().startsWith(QStringLiteral("Finished"))) << Form->Label3->text().toStdString();
  EXPECT_TRUE(Recorder.Opened.empty());
  ASSERT_EQ(Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorder.Messages[0].Caption, "Notes on the Conversion");
  EXPECT_EQ(Recorder.Messages[0].Text.toStdString(), "passed through as written: G28 (line 2), M104 (line 3)");
  EXPECT_TRUE(ReadFile(Output).contains("\r\nM104 S200 ; heat\r\n"));
}

TEST_F(WindowReports, NotesAndUnknownCodesAreListedAfterTheRun) {
  WriteFile(Input, "G0 X10 Y0\nG3 X0 Y5 I0 J0\nM50\nG1 X1\nM50\n");
  Convert(Input, Output);
  EXPECT_EQ(Form->Label3->text(), "Unknown Codes encountered, please check file");
  EXPECT_EQ(Recorder.Opened, std::vector<QString>{Output});
  ASSERT_EQ(Recorder.Messages.size(), 1u);
  EXPECT_EQ(Recorder.Messages[0].Caption, "Notes on the Conversion");
  EXPECT_EQ(Recorder.Messages[0].Icon, MessageIcon::Information);
  EXPECT_TRUE(Recorder.Messages[0].Scrolls);
  EXPECT_EQ(Recorder.Messages[0].Text.toStdString(),
            "unknown codes: M50 (lines 3-5, 2 words)\n"
            "line 2: arc ends 5.0000 mm off its circle");

  // A run with nothing to note shows no box, and says it finished.
  Recorder.Messages.clear();
  WriteFile(Input, "G0 X10 Y0\nG3 X0 Y10 I0 J0\n");
  QFile::remove(Output);
  Convert(Input, Output);
  EXPECT_TRUE(Form->Label3->text().startsWith(QStringLiteral("Finished: ")))
      << Form->Label3->text().toStdString();
  EXPECT_TRUE(Recorder.Messages.empty());
}

// Every note whole, however many and however long, in a box that scrolls and wraps a long
// line at its edge (no scrolling sideways); Copy puts them all on the clipboard.
TEST(NotesBox, HoldsEveryNoteWhole) {
  // A summary longer than a quoted line, with a control character shown, not obeyed; then
  // 200 notes of one kind, in one line.
  const std::vector<UnknownCodeUse> unknownCodes = {{"M\x1b[2J" + std::string(300, 'x'), 3, 3, 1}};
  std::vector<Note> notes;
  for (int i = 1; i <= 200; ++i)
    notes.push_back({.Kind = NoteKind::ArcOffCircle, .Line = i, .Distance = 0.5});
  const QStringList expected = {
      QString::fromStdString("unknown codes: M\\x1b[2J" + std::string(300, 'x') + " (line 3)"),
      QStringLiteral("200 arcs end up to 0.5000 mm off their circle: lines 1-200")};
  Message report = NotesReport(unknownCodes, {}, notes);
  EXPECT_EQ(report.Caption, "Notes on the Conversion");
  EXPECT_TRUE(report.Scrolls);
  EXPECT_EQ(report.Text.split(QLatin1Char('\n')), expected);
  // The box holds 200 lines whole.
  for (int i = 1; i <= 200; ++i) report.Text += QStringLiteral("\nline %1: a note").arg(i);

  const std::unique_ptr<QDialog> box = ScrollingMessageBox(nullptr, report);
  EXPECT_EQ(box->windowTitle(), "Notes on the Conversion");
  auto* text = box->findChild<QPlainTextEdit*>(QStringLiteral("Text"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isReadOnly());
  EXPECT_EQ(text->toPlainText(), report.Text);
  box->show();
  QCoreApplication::processEvents();
  EXPECT_GT(text->verticalScrollBar()->maximum(), 0);  // more than the box shows: it scrolls
  EXPECT_EQ(text->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  EXPECT_EQ(text->horizontalScrollBar()->maximum(), 0);  // the 300 x's wrap, cut nowhere
  auto* copy = box->findChild<QPushButton*>(QStringLiteral("CopyButton"));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->text(), "Copy");
  QGuiApplication::clipboard()->clear();
  copy->click();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), report.Text);
  EXPECT_TRUE(box->isVisible());  // copying leaves the box open
}

TEST_F(WindowReports, LimitTextsThatAreNotPositiveNumbersAreRefused) {
  WriteFile(Input, "G0 X10 Y0\nG3 X0 Y10 I0 J0\n");
  const struct {
    const char* Length;
    const char* Angle;
    const char* Deviation;
    const char* Text;
  } cases[] = {
      // A decimal comma gets the separator to use, as on the command line.
      {"0,5", "10", "", "Max Segment Length must be a positive number, such as 0.5\n\n"
                        "Please use '.' as the decimal separator."},
      {"1", "abc", "", "Max Angle must be a positive number, such as 10"},
      {"1", "1,5", "", "Max Angle must be a positive number, such as 10\n\n"
                       "Please use '.' as the decimal separator."},
      {"1", "10", "0,01", "Max Deviation must be a positive number, such as 0.01\n\n"
                          "Please use '.' as the decimal separator."},
      {"1", "10", "-1", "Max Deviation must be a positive number, such as 0.01"},
      {"-1", "10", "0,01", "Max Segment Length must be a positive number, such as 0.5"},  // not the one refused
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    Recorder.Messages.clear();
    Form->Edit3->setText(QString::fromUtf8(c.Length));
    Form->Edit4->setText(QString::fromUtf8(c.Angle));
    Form->Edit5->setText(QString::fromUtf8(c.Deviation));
    Convert(Input, Output);
    ASSERT_EQ(Recorder.Messages.size(), 1u);
    EXPECT_EQ(Recorder.Messages[0].Caption, "Warning");
    EXPECT_EQ(Recorder.Messages[0].Text.toStdString(), c.Text);
    EXPECT_EQ(Form->Label3->text(), "Conversion Aborted");
    EXPECT_FALSE(QFile::exists(Output));  // nothing run
  }
}

// The status never runs past the window's edge: a text too long for it is cut with an
// ellipsis and shown whole as the label's tooltip; a short one is shown as it is.
TEST_F(WindowReports, TheStatusIsNeverClipped) {
  // Long: a thousand arcs into many segments, and a running time of a million hours.
  WriteFile(Input, "G0 X0 Y0\nG1 X100000 F0.001\n" + QByteArray("G2 X100000 Y0 I-1 J0 F100000\n").repeated(1000));
  Form->ReadingBox->setCurrentIndex(1);
  QFont large = Form->Label3->font();  // as a desktop with a large font shows it
  large.setPixelSize(16);
  Form->Label3->setFont(large);
  Convert(Input, Output);
  const QString full = Form->Label3->toolTip();
  EXPECT_TRUE(full.startsWith(QStringLiteral("Finished: 1,002 lines, 1,000 arcs into 36,000 segments, running time ")))
      << full.toStdString() << " / " << Form->Label3->text().toStdString();
  EXPECT_TRUE(Form->Label3->text().endsWith(QChar(0x2026))) << Form->Label3->text().toStdString();
  EXPECT_TRUE(full.startsWith(Form->Label3->text().chopped(1)));
  EXPECT_LE(Form->Label3->geometry().right(), Form->width() - 13);
  EXPECT_EQ(Form->Label3->fontMetrics().horizontalAdvance(full) > Form->width() - 26, true);

  // Short, in the form's own font: whole, and no tooltip.
  Form->Label3->setFont(Form->font());
  QFile::remove(Output);
  WriteFile(Input, "G1 X1\n");
  Convert(Input, Output);
  EXPECT_EQ(Form->Label3->text(), "Finished: 1 line, 0 arcs into 0 segments, running time 00:00");
  EXPECT_TRUE(Form->Label3->toolTip().isEmpty());
}

// A box with a short text is still wide enough for its whole caption in the title bar
// ("Conversion stopped." under "Chordwright Program" showed "Chord...ogram").
TEST(MessageBoxes, AreWideEnoughForTheirCaption) {
  for (const bool ask : {false, true}) {
    const Message message{ask ? MessageIcon::Question : MessageIcon::Information, QStringLiteral("Chordwright Program"),
                          QStringLiteral("Conversion stopped."), QString()};
    const std::unique_ptr<QMessageBox> box =
        MessageBoxFor(nullptr, message, ask ? int(QMessageBox::Yes | QMessageBox::No) : int(QMessageBox::Ok));
    EXPECT_EQ(box->windowTitle(), "Chordwright Program");
    EXPECT_EQ(box->text(), "Conversion stopped.");
    box->show();
    QCoreApplication::processEvents();
    EXPECT_GE(box->width(), WidthForCaption(message.Caption, box->font())) << ask;
    QFont bold = box->font();
    bold.setBold(true);
    EXPECT_GT(WidthForCaption(message.Caption, box->font()), QFontMetrics(bold).horizontalAdvance(message.Caption) + 100);
  }
}

TEST_F(WindowReports, ANewInputClearsTheStatusOfTheLastRun) {
  WriteFile(Input, "G1 X1\n");
  const QString other = Path(QStringLiteral("other.nc"));
  const struct {
    const char* Name;
    std::function<void()> Choose;
  } ways[] = {
      {"Browse", [&] {
         Recorder.Answers.push_back(other);
         Form->OriginalGCodeButton->click();
       }},
      {"drop or command line", [&] { Form->UseInputFile(other); }},
      {"typing", [&] {
         Form->Edit1->setFocus();
         Form->Edit1->end(false);
         Form->Edit1->insert(QStringLiteral("x"));  // as the user types: textEdited
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Name);
    QFile::remove(Output);
    Convert(Input, Output);
    ASSERT_TRUE(Form->Label3->text().startsWith(QStringLiteral("Finished: ")))
        << Form->Label3->text().toStdString();
    way.Choose();
    EXPECT_EQ(Form->Label3->text(), "");
  }
}

TEST_F(WindowReports, MaxDeviationIsKeptInDataIni) {
  EXPECT_EQ(Form->Edit5->text(), "");  // off at first start
  Form->Edit5->setText(QStringLiteral("0.01"));
  Form.reset();
  EXPECT_EQ(ReadFile(UserFile()),
            "[Chordwright]\nMaxSegmentLength=1.0\nMaxAngle=10\nMaxDeviation=0.01\nReading=Legacy\n");
  Form = MakeForm();
  EXPECT_EQ(Form->Edit5->text(), "0.01");
  Form->Edit5->clear();  // emptied: kept empty
  Form.reset();
  EXPECT_EQ(ReadFile(UserFile()),
            "[Chordwright]\nMaxSegmentLength=1.0\nMaxAngle=10\nMaxDeviation=\nReading=Legacy\n");
  Form = MakeForm();
  EXPECT_EQ(Form->Edit5->text(), "");
}

TEST_F(WindowReports, MaxDeviationIsUsedByConvertAndLockedDuringTheRun) {
  WriteFile(Input, "G0 X10 Y0\nG3 X0 Y10 I0 J0\n" + QByteArray("G1 Y5\n").repeated(1000));
  Form->Edit5->setText(QStringLiteral("0.01"));
  bool handled = false;
  bool lockedWhenHandled = false;
  QTimer::singleShot(0, Form.get(), [&] {
    handled = true;
    lockedWhenHandled = !Form->Edit5->isEnabled();
  });
  Convert(Input, Output);
  EXPECT_TRUE(Form->Label3->text().startsWith(QStringLiteral("Finished: ")))
      << Form->Label3->text().toStdString();
  EXPECT_TRUE(handled);
  EXPECT_TRUE(lockedWhenHandled);
  EXPECT_TRUE(Form->Edit5->isEnabled());
  EXPECT_TRUE(ReadFile(Output).contains("\r\n(Max deviation from the arc = 0.0100mm)\r\n"));

  // Empty: off, and the header has no such line.
  QFile::remove(Output);
  Form->Edit5->clear();
  Convert(Input, Output);
  EXPECT_FALSE(ReadFile(Output).contains("Max deviation"));
}

}  // namespace
}  // namespace chordwright::app::testing
