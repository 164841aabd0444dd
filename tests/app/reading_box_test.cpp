// The reading drop-down: its place under Max Arc Angle, its choice kept in Data.ini,
// Convert using it (with the arc centres of Data.ini), and its lock during a run; the Arc
// Centres drop-down under it.
#include <QComboBox>
#include <QEvent>

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace chordwright::app::testing {
namespace {

using ReadingBox = WindowTest;

// Positions are taken from neighbouring edits, not from fixed numbers: moving the row together
// with them keeps the test valid, while a box that drifts from Edit4 or Edit5 fails it.
TEST_F(ReadingBox, StandsWithItsLabelUnderMaxArcAngle) {
  const auto form = MakeForm();
  ASSERT_NE(form->ReadingBox, nullptr);
  EXPECT_EQ(form->findChild<QComboBox*>(QStringLiteral("ReadingBox")), form->ReadingBox);
  ASSERT_EQ(form->ReadingBox->count(), 2);
  EXPECT_EQ(form->ReadingBox->itemText(0), "Legacy");
  EXPECT_EQ(form->ReadingBox->itemText(1), "Standard");
  EXPECT_EQ(form->ReadingBox->currentText(), "Standard");  // no Data.ini yet
  EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Label6")), form->Label6);
  EXPECT_EQ(form->Label6->text(), "Reading");

  // The form's second row, beside Max Deviation, lined up with Max Arc Angle above it;
  // nothing else in that room.
  EXPECT_EQ(form->Label6->geometry().right(), form->Label5->geometry().right());
  EXPECT_EQ(form->ReadingBox->geometry().left(), form->Edit4->geometry().left());
  EXPECT_EQ(form->ReadingBox->geometry().width(), form->Edit4->geometry().width());
  EXPECT_EQ(form->ReadingBox->geometry().top(), form->Edit5->geometry().top());
  // Both corner points belong to the rectangle, and right() is left + width - 1. With Edit5 at 120
  // and 121 wide, right() is 240, so the room starts at 241, clear of Edit5; it ends one pixel
  // above ArcCentresBox, so that neighbour does not count as an intruder.
  const QRect room(QPoint(form->Edit5->geometry().right() + 1, form->Edit5->geometry().top()),
                   QPoint(form->Edit4->geometry().right(), form->ArcCentresBox->geometry().top() - 1));
  EXPECT_TRUE(room.contains(form->Label6->geometry())) << form->Label6->geometry().left();
  EXPECT_TRUE(room.contains(form->ReadingBox->geometry()));
  EXPECT_LT(form->Label6->geometry().right(), form->ReadingBox->geometry().left());
  // Direct children alone are compared, because geometry() is relative to the parent: the inner
  // widgets of a combo box have coordinates that mean nothing in the form.
  for (QWidget* other : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (other == form->Label6 || other == form->ReadingBox) continue;
    EXPECT_FALSE(other->geometry().intersects(room)) << other->objectName().toStdString();
  }

  // After the limits in the tab order, and locked by a run.
  QWidget* next = form->Edit5->nextInFocusChain();
  while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
  // Labels are in the focus chain too, so the walk above passes over widgets without a focus
  // policy and stops where the Tab key would.
  EXPECT_EQ(next, form->ReadingBox);
  EXPECT_EQ(form->LockedControls().size(), 12u);  // all but Close, which stops a run
  // Index 10 of 12 is the last but one; ArcCentresBox is expected at back() by the next test. A
  // control added to LockedControls() therefore has to be reflected in the size above, and its
  // position matters to both tests.
  EXPECT_EQ(form->LockedControls()[10], form->ReadingBox);
}

// Arc Centres stands under Reading: the reading's own way first (and at first start), then
// Absolute and Incremental; after Reading in the tab order, and locked by a run.
TEST_F(ReadingBox, ArcCentresStandUnderReading) {
  const auto form = MakeForm();
  ASSERT_NE(form->ArcCentresBox, nullptr);
  ASSERT_EQ(form->ArcCentresBox->count(), 3);
  EXPECT_EQ(form->ArcCentresBox->itemText(0), "Reading's default");
  EXPECT_EQ(form->ArcCentresBox->itemText(1), "Absolute");
  EXPECT_EQ(form->ArcCentresBox->itemText(2), "Incremental");
  EXPECT_EQ(form->ArcCentresBox->currentIndex(), 0);
  EXPECT_EQ(form->Label8->text(), "Arc Centres");
  EXPECT_EQ(form->Label8->geometry().right(), form->Label6->geometry().right());
  EXPECT_EQ(form->ArcCentresBox->geometry().left(), form->ReadingBox->geometry().left());
  EXPECT_EQ(form->ArcCentresBox->geometry().width(), form->ReadingBox->geometry().width());
  EXPECT_GT(form->ArcCentresBox->geometry().top(), form->ReadingBox->geometry().bottom());
  EXPECT_LT(form->ArcCentresBox->geometry().bottom(), form->HelpButton->geometry().top());
  EXPECT_LT(form->Label8->geometry().right(), form->ArcCentresBox->geometry().left());
  for (QWidget* other : form->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (other == form->ArcCentresBox || other == form->Label8) continue;
    EXPECT_FALSE(other->geometry().intersects(form->ArcCentresBox->geometry())) << other->objectName().toStdString();
    EXPECT_FALSE(other->geometry().intersects(form->Label8->geometry())) << other->objectName().toStdString();
  }
  // The walk starts from ReadingBox rather than Edit5, which ties the two boxes together as
  // consecutive tab stops.
  QWidget* next = form->ReadingBox->nextInFocusChain();
  while (next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
  EXPECT_EQ(next, form->ArcCentresBox);
  EXPECT_EQ(form->LockedControls().back(), form->ArcCentresBox);
}

// The choice is kept in Data.ini as its key ArcCentres: the reading's own way empties a key
// that named one.
TEST_F(ReadingBox, TheArcCentresChoiceIsKeptInDataIni) {
  // MakeForm() returns a temporary that is destroyed at the end of the statement, and its
  // destruction writes Data.ini. One such line is thus a whole session: start, choose, close.
  MakeForm()->ArcCentresBox->setCurrentIndex(1);
  EXPECT_EQ(ReadFile(UserFile()),
            "[Chordwright]\nMaxSegmentLength=1.0\nMaxAngle=10\nReading=Standard\nArcCentres=Absolute\n");
  EXPECT_EQ(MakeForm()->ArcCentresBox->currentText(), "Absolute");
  MakeForm()->ArcCentresBox->setCurrentIndex(2);
  EXPECT_EQ(MakeForm()->ArcCentresBox->currentText(), "Incremental");
  MakeForm()->ArcCentresBox->setCurrentIndex(0);
  // The key stays in the file with an empty text instead of being removed, and the next start has
  // to take that empty text as the first item.
  EXPECT_EQ(ReadFile(UserFile()), "[Chordwright]\nMaxSegmentLength=1.0\nMaxAngle=10\nReading=Standard\nArcCentres=\n");
  EXPECT_EQ(MakeForm()->ArcCentresBox->currentText(), "Reading's default");
}

TEST_F(ReadingBox, ItsChoiceIsKeptInDataIni) {
  MakeForm()->ReadingBox->setCurrentIndex(1);  // the window closes at once
  // No ArcCentres line appears: the first item adds no key where none stood before.
  EXPECT_EQ(ReadFile(UserFile()),
            "[Chordwright]\nMaxSegmentLength=1.0\nMaxAngle=10\nReading=Standard\n");
  EXPECT_EQ(MakeForm()->ReadingBox->currentText(), "Standard");

  MakeForm()->ReadingBox->setCurrentIndex(0);
  EXPECT_EQ(ReadFile(UserFile()), "[Chordwright]\nMaxSegmentLength=1.0\nMaxAngle=10\nReading=Legacy\n");
  EXPECT_EQ(MakeForm()->ReadingBox->currentText(), "Legacy");

  // A stored Legacy keeps the legacy reading; without the key, or with any other text, the
  // window starts at Standard.
  for (const char* text : {"Legacy", "standard", "STANDARD", "RS274", ""}) {
    // This file goes beside the executable, where it takes precedence over the user's file, which
    // still says Legacy from the step above. It is written anew in each round because closing the
    // window saves into it.
    WriteFile(BesideExecutable(), "[Chordwright]\nReading=" + QByteArray(text) + "\n");
    // The string_view makes this a comparison of characters; two plain const char pointers would
    // be compared by address.
    EXPECT_EQ(MakeForm()->ReadingBox->currentText(), std::string_view(text) == "Legacy" ? "Legacy" : "Standard")
        << text;
  }
  WriteFile(BesideExecutable(), "[Chordwright]\nMaxAngle=5\n");
  EXPECT_EQ(MakeForm()->ReadingBox->currentText(), "Standard");
}

// A change of Reading must leave the ArcCentres text alone, even one such as "relative" that names
// no item of the box. The keys missing from the file are added behind the existing lines, which is
// why MaxSegmentLength comes last but one here.
TEST_F(ReadingBox, ArcCentresStayInDataIniAsTheyWere) {
  for (const char* text : {"Incremental", "Absolute", "relative"}) {
    WriteFile(BesideExecutable(), "[Chordwright]\nArcCentres=" + QByteArray(text) + "\nReading=Standard\n");
    MakeForm()->ReadingBox->setCurrentIndex(0);
    EXPECT_EQ(ReadFile(BesideExecutable()), "[Chordwright]\nArcCentres=" + QByteArray(text) +
                                                "\nReading=Legacy\nMaxSegmentLength=1.0\nMaxAngle=10\n");
  }
}

TEST_F(ReadingBox, ConvertUsesTheChosenReadingAndArcCentres) {
  // A half circle: the end is 10 from the start, twice the radius of 5, so the centre is X5 Y0.
  const QByteArray radiusArc = "G0 X0 Y0\nG2 X10 Y0 R5\n";
  const QByteArray absoluteCentre = "G0 X10 Y0\nG3 X0 Y10 I0 J0\n";
  // The same quarter circle with its centre counted from the start: 10 - 10 = 0 and 0 + 0 = 0.
  const QByteArray startCentre = "G0 X10 Y0\nG3 X0 Y10 I-10 J0\n";
  const struct {
    const char* Name;
    QByteArray DataIni;  // lines of section Chordwright
    int Choice;          // 0 Legacy, 1 Standard
    QByteArray Program;
    QByteArray LastLine;  // empty: the run fails
    // Rows that leave this out get -1, which differs from 0: -1 keeps what Data.ini loaded, 0
    // actively chooses the reading's own way.
    int Centres = -1;     // the Arc Centres item chosen: 0 the reading's, 1 Absolute, 2 Incremental; -1 as loaded
  } cases[] = {
      {"legacy: no radius form", "", 0, radiusArc, ""},
      {"standard: radius form", "", 1, radiusArc, "G1 X10.0000 Y0.0000\r"},
      {"standard: centres from the start", "", 1, startCentre, "G1 X0.0000 Y10.0000\r"},
      {"standard, ArcCentres=Absolute", "ArcCentres=Absolute\n", 1, absoluteCentre, "G1 X0.0000 Y10.0000\r"},
      {"standard: I0 J0 from the start is the start itself", "", 1, absoluteCentre, ""},
      {"legacy, ArcCentres=Incremental", "ArcCentres=Incremental\n", 0, startCentre, "G1 X0.0000 Y10.0000\r"},
      {"legacy, ArcCentres=incremental: the reading decides", "ArcCentres=incremental\n", 0,
       absoluteCentre, "G1 X0.0000 Y10.0000\r"},
      {"standard, Absolute chosen", "", 1, absoluteCentre, "G1 X0.0000 Y10.0000\r", 1},
      {"legacy, Incremental chosen", "", 0, startCentre, "G1 X0.0000 Y10.0000\r", 2},
      {"standard, the reading's chosen over ArcCentres=Absolute", "ArcCentres=Absolute\n", 1, absoluteCentre, "", 0},
  };
  const QString input = Path(QStringLiteral("part.nc"));
  const QString output = Path(QStringLiteral("part Chordwright.nc"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // An output left by the previous row would spoil the check that a failed run writes none.
    QFile::remove(output);
    QFile::remove(BesideExecutable());
    // The previous row's window saved its choices when it was destroyed, so Data.ini has to be set
    // back before the next window reads it.
    WriteFile(BesideExecutable(), "[Chordwright]\n" + c.DataIni);
    WriteFile(input, c.Program);
    Recorder.Messages.clear();
    const auto form = MakeForm();
    ShowExposed(*form);
    form->ReadingBox->setCurrentIndex(c.Choice);
    // This comes after loading, so it overrules the file. In the last row ArcCentres=Absolute
    // would make the arc valid, but item 0 returns to the Standard reading's centres from the
    // start, and the same program fails.
    if (c.Centres >= 0) form->ArcCentresBox->setCurrentIndex(c.Centres);
    form->Edit1->setText(input);
    form->Edit2->setText(output);
    form->ConvertButton->click();
    if (c.LastLine.isEmpty()) {
      ASSERT_EQ(Recorder.Messages.size(), 1u);
      EXPECT_TRUE(Recorder.Messages[0].Text.startsWith("Invalid floating point operation.\n\nLine 2: "))
          << Recorder.Messages[0].Text.toStdString();
      EXPECT_FALSE(QFile::exists(output));
    } else {
      EXPECT_TRUE(form->Label3->text().startsWith(QStringLiteral("Finished: ")))
          << form->Label3->text().toStdString();
      const QList<QByteArray> lines = ReadFile(output).split('\n');
      ASSERT_GE(lines.size(), 2);
      // The output ends with a line break, so split() yields an empty last piece and the last real
      // line is at size() - 2. Splitting at the line feed leaves the carriage return, which the
      // expected texts therefore carry.
      EXPECT_EQ(lines[lines.size() - 2], c.LastLine);
    }
  }
}

// Whether the box was enabled each time the status label was painted, by status text.
class BoxAtPaints : public QObject {
 public:
  // The filter sits on the label, not on the box: a repaint of the status text marks a moment
  // within the run.
  explicit BoxAtPaints(TScaleForm& form) : Form(form) { form.Label3->installEventFilter(this); }
  // Returning false passes the event on, so the label is still painted as usual.
  bool eventFilter(QObject*, QEvent* event) override {
    // A text painted more than once keeps the state of its latest paint.
    if (event->type() == QEvent::Paint) Enabled[Form.Label3->text().toStdString()] = Form.ReadingBox->isEnabled();
    return false;
  }
  TScaleForm& Form;
  std::map<std::string, bool> Enabled;
};

TEST_F(ReadingBox, IsLockedDuringARun) {
  const auto form = MakeForm();
  ShowExposed(*form);
  // One line plus 1000 repeated ones gives the 1001 in the status text expected below.
  WriteFile(Path(QStringLiteral("part.nc")), "G1 X10 F100\n" + QByteArray("G1 Y5\n").repeated(1000));
  form->ReadingBox->setCurrentIndex(1);
  BoxAtPaints paints(*form);
  form->Edit1->setText(Path(QStringLiteral("part.nc")));
  form->Edit2->setText(Path(QStringLiteral("out.nc")));
  form->ConvertButton->click();
  for (const char* phase : {"Opening File", "Running through the file", "Line 0 of 1001", "Saving File"}) {
    // The count is asserted first because operator[] would insert false for a text that was not
    // painted, and the check for a locked box would then pass without evidence.
    ASSERT_EQ(paints.Enabled.count(phase), 1u) << phase;
    EXPECT_FALSE(paints.Enabled[phase]) << phase;
  }
  EXPECT_TRUE(form->Label3->text().startsWith(QStringLiteral("Finished: ")))
      << form->Label3->text().toStdString();
  // click() has returned after the complete run, so the lock must be gone and the choice
  // unchanged.
  EXPECT_TRUE(form->ReadingBox->isEnabled());
  EXPECT_EQ(form->ReadingBox->currentText(), "Standard");
  form->Label3->removeEventFilter(&paints);
}

}  // namespace
}  // namespace chordwright::app::testing
