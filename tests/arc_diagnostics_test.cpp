// Notes on a program's arcs: their texts, the limit of 20 lines, the hints, and how they
// reach the user (the driver's front end, the command line's standard error).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "conversion/arc_notes.h"
#include "run_support.h"
#include "test_support.h"

namespace chordwright {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

constexpr ReadingMode kLegacy = ReadingMode::Legacy;
constexpr ReadingMode kStandard = ReadingMode::Standard;

Lines Shown(const std::vector<Note>& notes) {
  Lines shown;
  for (const Note& note : notes) shown.push_back(testing::Shown(note));
  return shown;
}

Lines Notes(std::string_view program, ReadingMode reading = kLegacy,
            ArcCentreStart centres = ArcCentreStart::FromReading) {
  return Shown(testing::Convert(program, "100", "90", reading, centres).Notes);
}

std::string Repeated(std::string_view line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) (text += line) += "\n";
  return text;
}

TEST(ArcNotes, EndsOffTheirCircles) {
  struct Case {
    const char* program;
    ReadingMode reading;
    Lines notes;
  };
  const Case cases[] = {
      // About (0, 0) with radius 10, the end 5 from the centre.
      {"G0 X10 Y0\nG3 X0 Y5 I0 J0", kLegacy, {"line 2 off 5.0000"}},
      {"G0 X10 Y0\nG3 X0 Y5 I-10 J0", kStandard, {"line 2 off 5.0000"}},
      // 0.0021 mm is off; 0.0019 mm is not.
      {"G0 X10 Y0\nG3 X0 Y10.0021 I0 J0", kLegacy, {"line 2 off 0.0021"}},
      {"G0 X10 Y0\nG3 X0 Y10.0019 I0 J0", kLegacy, {}},
      // On the circle, and arcs in the radius form.
      {"G0 X10 Y0\nG3 X0 Y10 I0 J0", kLegacy, {}},
      {"G0 X0 Y0\nG3 X8 Y0 R5\nG2 X0 Y0 R-5", kStandard, {}},
      // In the XZ plane, measured in X and Z (Y moves: a helix).
      {"G18\nG0 X10 Y0 Z0\nG2 X0 Z3 Y7 I-10 K0", kStandard, {"line 3 off 7.0000"}},
      // Inch: the distance is in millimetres.
      {"G20\nG0 X1 Y0\nG3 X0 Y0.5 I0 J0", kLegacy, {"line 3 off 12.7000"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Notes(c.program, c.reading), c.notes) << c.program;
}

TEST(ArcNotes, ArcsThatFitTheOtherCentreModeEndTheRun) {
  constexpr auto kIncremental = ErrorCause::FitsIncrementalCentres;
  constexpr auto kAbsolute = ErrorCause::FitsAbsoluteCentres;
  const char* misreadAsAbsolute = "Arc on line 2 ends 5.8579 mm off its circle, but fits it with incremental arc centres";
  const char* misreadAsIncremental = "Arc on line 2 ends 8.7403 mm off its circle, but fits it with absolute arc centres";
  struct Case {
    std::string program;
    ReadingMode reading;
    ArcCentreStart centres;
    std::string error;  // empty: the run goes on
    ErrorCause cause;
    Lines notes;
  };
  const Case cases[] = {
      // Absolute centres put the centre at (-10, 0), 5.8579 mm from the end's circle; the
      // centre relative to the start, (0, 0), fits the end.
      {"G0 X10 Y0\nG3 X0 Y10 I-10 J0", kLegacy, ArcCentreStart::FromReading, misreadAsAbsolute, kIncremental, {}},
      {"G0 X10 Y0\nG3 X0 Y10 I-10 J0", kStandard, ArcCentreStart::Absolute, misreadAsAbsolute, kIncremental, {}},
      {"G0 X10 Y0\nG91.1\nG90.1\nG3 X0 Y10 I-10 J0", kStandard, ArcCentreStart::FromReading,
       "Arc on line 4 ends 5.8579 mm off its circle, but fits it with incremental arc centres", kIncremental, {}},
      // The other way round: centres read from the start point miss, absolute ones (5, 5) fit.
      {"G0 X10 Y0\nG3 X0 Y10 I5 J5", kStandard, ArcCentreStart::FromReading, misreadAsIncremental, kAbsolute, {}},
      {"G0 X10 Y0\nG3 X0 Y10 I5 J5", kLegacy, ArcCentreStart::Incremental, misreadAsIncremental, kAbsolute, {}},
      {"G91.1\nG0 X10 Y0\nG3 X0 Y10 I5 J5", kLegacy, ArcCentreStart::FromReading,
       "Arc on line 3 ends 8.7403 mm off its circle, but fits it with absolute arc centres", kAbsolute, {}},
      // Read the right way, they fit and say nothing.
      {"G0 X10 Y0\nG3 X0 Y10 I-10 J0", kStandard, ArcCentreStart::FromReading, "", ErrorCause::None, {}},
      {"G0 X10 Y0\nG3 X0 Y10 I5 J5", kLegacy, ArcCentreStart::FromReading, "", ErrorCause::None, {}},
      // The other mode within 0.002 mm ends the run; 0.0021 mm off is a note, as when
      // neither mode fits. (The legacy reading ends the first arc at (0, 10), on its circle.)
      {"G0 X10 Y0\nG3 X0 Y10.0019 I-10 J0", kLegacy, ArcCentreStart::FromReading,
       "Arc on line 2 ends 5.8565 mm off its circle, but fits it with incremental arc centres", kIncremental, {}},
      {"G0 X10 Y0\nG3 X0 Y10.0021 I-10 J0", kLegacy, ArcCentreStart::FromReading, "", ErrorCause::None,
       {"line 2 off 5.8564"}},
      // Notes gathered before stay with the error.
      {"G0 X10 Y0\nG3 X0 Y5 I0 J0\nG3 X-10 Y20 I-10 J0", kLegacy, ArcCentreStart::FromReading,
       "Arc on line 3 ends 5.8579 mm off its circle, but fits it with incremental arc centres", kIncremental,
       {"line 2 off 5.0000"}},
  };
  for (const Case& c : cases) {
    const testing::Conversion r = testing::Convert(c.program, "100", "90", c.reading, c.centres);
    EXPECT_EQ(r.Error, c.error) << c.program;
    EXPECT_EQ(r.Cause, c.cause) << c.program;
    EXPECT_EQ(Shown(r.Notes), c.notes) << c.program;
  }
}

TEST(ArcNotes, AtMostTwentyOffCircleLines) {
  const std::string start = "G0 X10 Y0\n";
  const char* away = "G3 X0 Y5 I0 J0\nG0 X10 Y0";  // one off-circle arc, then back
  for (int arcs : {19, 20, 21, 25}) {
    const Lines notes = Notes(start + Repeated(away, arcs));
    ASSERT_EQ(notes.size(), static_cast<std::size_t>(arcs > 20 ? 21 : arcs)) << arcs;
    EXPECT_EQ(notes[0], "line 2 off 5.0000");
    EXPECT_EQ(notes[std::min(arcs, 20) - 1],
              "line " + std::to_string(2 * std::min(arcs, 20)) + " off 5.0000");
    if (arcs > 20) {
      EXPECT_EQ(notes.back(), std::to_string(arcs - 20) + " more off");
    }
  }
}

TEST(ArcNotes, LegacyXzArcsOnce) {
  const std::string xz = "G18\nG0 X10 Y0 Z0\nG3 X0 Z10 I0 K0\nG2 X10 Z0 I0 K0\n";
  const Lines once = {"line 3 legacy XZ"};
  EXPECT_EQ(Notes(xz), once);
  EXPECT_EQ(Notes(xz, kStandard, ArcCentreStart::Absolute), Lines{});
  EXPECT_EQ(Notes("G19\nG0 X0 Y10 Z0\nG3 Y0 Z10 J0 K0"), Lines{});
  EXPECT_EQ(Notes("G0 X10 Y0\nG3 X0 Y10 I0 J0"), Lines{});
  // In the order they arose: an off-circle XY arc, then the first XZ arc.
  EXPECT_EQ(Notes("G0 X10 Y0 Z0\nG3 X0 Y5 I0 J0\n" + xz),
            (Lines{"line 2 off 5.0000", "line 5 legacy XZ"}));
}

// Arcs written as segments while G41/G42 is in force: one note for all of them, counting them,
// from the first one's line to the last one's; none after G40.
TEST(ArcNotes, ArcsUnderCutterCompensation) {
  const std::string arcs = "G0 X0 Y0\nG41 D1\nG2 X10 Y0 I5 J0\nG1 X20\nG42 D1\nG3 X30 Y0 I5 J0\nG40\n"
                           "G2 X40 Y0 I5 J0\n";
  EXPECT_EQ(Notes(arcs, kStandard), Lines{"2 under compensation, lines 3-6"});
  EXPECT_EQ(Notes("G0 X0 Y0\nG41\nG2 X10 Y0 I5 J0\nG40\nG2 X20 Y0 I5 J0", kStandard),
            Lines{"1 under compensation, lines 3-3"});
  EXPECT_EQ(Notes("G0 X0 Y0\nG41 D1\nG1 X10\nG40\nG2 X20 Y0 I5 J0", kStandard), Lines{});
}

// An R arc in the legacy reading: the cause of the error, not a note.
TEST(ArcNotes, RadiusFormInTheLegacyReadingIsTheCause) {
  struct Case {
    const char* program;
    ReadingMode reading;
    const char* error;
    bool radiusForm;  // the cause named
    Lines notes;
  };
  const Case cases[] = {
      {"G0 X0 Y0\nG2 X10 Y0 R5", kLegacy, "Invalid floating point operation", true, {}},
      {"G0 X0 Y0\ng2x10y0r5", kLegacy, "Invalid floating point operation", true, {}},
      {"G0 X0 Y0\nG2 X10 Y0\nR5", kLegacy, "Invalid floating point operation", false, {}},   // R on another line
      {"G0 X0 Y0\nG2 X10 Y0 (R5)", kLegacy, "Invalid floating point operation", false, {}},  // R in a comment
      {"G0 X0 Y0\nG2 X10 Y0 ; R5", kLegacy, "Invalid floating point operation", false, {}},
      {"G0 X0 Y0\nG2 X0 Y0 R5", kStandard, "Invalid floating point operation", false, {}},   // the standard reading
      {"G0 X0 Y0\nG1 X1 F0 R5", kLegacy, "Floating point division by zero", false, {}},      // another error
      // Notes gathered before the error stay, the "more" line included.
      {"G0 X10 Y0\nG3 X0 Y5 I0 J0\nG2 X10 Y0 R5", kLegacy, "Invalid floating point operation", true,
       {"line 2 off 5.0000"}},
  };
  for (const Case& c : cases) {
    const testing::Conversion r = testing::Convert(c.program, "100", "90", c.reading);
    EXPECT_EQ(r.Error, c.error) << c.program;
    EXPECT_EQ(r.Cause == ErrorCause::RadiusFormInLegacy, c.radiusForm) << c.program;
    EXPECT_EQ(Shown(r.Notes), c.notes) << c.program;
  }
  const testing::Conversion many = testing::Convert(
      "G0 X10 Y0\n" + Repeated("G3 X0 Y5 I0 J0\nG0 X10 Y0", 22) + "G2 X0 Y10 R10", "100", "90", kLegacy);
  ASSERT_EQ(many.Notes.size(), 21u);
  EXPECT_EQ(testing::Shown(many.Notes[20]), "2 more off");
  EXPECT_EQ(many.Cause, ErrorCause::RadiusFormInLegacy);
}

TEST(ArcNotes, RWordsAreWordsOutsideComments) {
  const std::pair<const char*, bool> cases[] = {
      {"G2 X10 Y0 R5", true},   {"r5", true},           {"g2x10r.5", true},    {"G2 X1\tR2", true},
      {"(a)R2", true},          {"G2 X10 Y0", false},   {"(R5)", false},       {"; R5", false},
      {"G2 XR", false},         {"M3 (radius R1) X1", false},
  };
  for (const auto& [line, has] : cases) EXPECT_EQ(HasRWord(line), has) << line;
}

// ---- How the notes reach the user ----

class NotesReachTheUser : public testing::ScratchFolder {
 protected:
  Lines Run(const std::string& program, ReadingMode reading = kLegacy) {
    fs::remove(Path("out.nc"));
    Write("in.nc", program);
    ConversionRequest request;
    request.InputPath = Path("in.nc");
    request.OutputPath = Path("out.nc");
    request.Settings.Reading = reading;
    testing::RecordingFrontEnd rec;
    RunConversion(rec, request);
    // What the user is told after the window is free again: the error and the notes.
    Lines told;
    const auto unlock = std::find(rec.events.begin(), rec.events.end(), "unlock");
    for (auto e = unlock == rec.events.end() ? rec.events.begin() : unlock + 1; e != rec.events.end(); ++e)
      if (e->starts_with("error ") || e->starts_with("cause ") || e->starts_with("note ")) told.push_back(*e);
    return told;
  }

  // Runs the command line in the legacy reading (unless `args` name another); returns its
  // exit status and fills `err` with its standard error.
  int RunCommandLine(std::vector<std::string> args, std::string& err) {
    args.insert(args.begin(), "--reading=legacy");
    const int status = testing::RunConverter(std::move(args), Path("stderr.txt"));
    err = Read("stderr.txt");
    return status;
  }
};

TEST_F(NotesReachTheUser, AfterTheOutcomeAlsoWhenTheRunFails) {
  EXPECT_EQ(Run("G0 X10 Y0\nG3 X0 Y5 I0 J0\n"), (Lines{"note line 2 off 5.0000"}));
  EXPECT_EQ(Run("G0 X10 Y0\nG3 X0 Y5 I0 J0\nG2 X10 Y0 R5\n"),
            (Lines{"error Invalid floating point operation",
                   "cause " + std::to_string(static_cast<int>(ErrorCause::RadiusFormInLegacy)),
                   "note line 2 off 5.0000"}));
  EXPECT_EQ(Run("G0 X10 Y0\nG2 X20 Y0 R5\n", kStandard), Lines{});
  // The cause of a misread arc reaches the front end with the error.
  EXPECT_EQ(Run("G0 X10 Y0\nG3 X0 Y9.99 I-10 J0\nG0 X10 Y0\nG3 X0 Y10 I5 J5\n", kStandard),
            (Lines{"error Arc on line 4 ends 8.7403 mm off its circle, but fits it with absolute arc centres",
                   "cause " + std::to_string(static_cast<int>(ErrorCause::FitsAbsoluteCentres)),
                   "note line 2 off 0.0100"}));
  // The notes never change the output.
  Run("G0 X10 Y0\nG3 X0 Y5 I0 J0\n");
  const std::string withNote = Read("out.nc");
  Run("G0 X10 Y0\nG3 X0 Y10 I0 J0\n");
  const std::string without = Read("out.nc");
  EXPECT_EQ(withNote.substr(withNote.size() - 21), "G1 X0.0000 Y10.0000\r\n");
  EXPECT_EQ(withNote, without);
}

TEST_F(NotesReachTheUser, CommandLinePrintsThemOnStandardErrorEvenWhenQuiet) {
  Write("in.nc", "G0 X10 Y0\nG3 X0 Y9.99 I0 J0\nG2 X10 Y9.99 R5\n");
  std::string err;
  const std::string in = "chordwright-convert: " + Path("in.nc");
  EXPECT_EQ(RunCommandLine({"--quiet", Path("in.nc"), Path("out.nc")}, err), 1);
  EXPECT_EQ(err, in + ":3: Invalid floating point operation\n" +  //
                     in + ":3: the line reads: G2 X10 Y9.99 R5\n" +
                     in + ":3: the arc is in the radius form (R), which the legacy reading does not read\n" +
                     in + ":3: use --reading standard\n" +  //
                     in + ":2: arc ends 0.0100 mm off its circle\n");
  EXPECT_EQ(RunCommandLine({"--quiet", "--reading", "standard", "--arc-centres", "absolute", Path("in.nc"),
                            Path("out.nc")},
                           err),
            0);
  EXPECT_EQ(err, in + ":2: arc ends 0.0100 mm off its circle\n");
  EXPECT_NE(Read("out.nc").find("G1 X0.0000 Y9.9900\r\n"), std::string::npos);  // the standard end
}

// The notes of one kind in one line, with the largest figure and the lines, even those of
// arcs past the ones the run lists one by one; a single note stays on its line.
TEST_F(NotesReachTheUser, CommandLineWordsEveryKindOfNoteOnItsLine) {
  // 21 arcs off their circles on lines 2, 4, ..., 42 (the last 7 mm off, the others 5), then
  // an XZ arc on line 46.
  Write("in.nc", "G0 X10 Y0\n" + Repeated("G3 X0 Y5 I0 J0\nG0 X10 Y0", 20) + "G3 X0 Y3 I0 J0\nG0 X10 Y0\n" +
                     "G18\nG0 X10 Y0 Z0\nG3 X0 Z10 I0 K0\n");
  std::string err;
  EXPECT_EQ(RunCommandLine({"--quiet", Path("in.nc"), Path("out.nc")}, err), 0);
  const std::string in = "chordwright-convert: " + Path("in.nc");
  EXPECT_EQ(err, in + ": 21 arcs end up to 7.0000 mm off their circle: lines 2-42\n" + in +
                     ":46: XZ arcs turn as the legacy reading has them, the other way from RS274 controllers "
                     "(--reading standard)\n");
}

TEST_F(NotesReachTheUser, CommandLineWordsArcsUnderCutterCompensation) {
  const std::string in = "chordwright-convert: " + Path("in.nc");
  std::string err;
  Write("in.nc", "G0 X0 Y0\nG41 D1\nG2 X10 Y0 I5 J0\nG1 X20\nG3 X30 Y0 I5 J0\nG40\n");
  EXPECT_EQ(RunCommandLine({"--quiet", "--reading", "standard", Path("in.nc"), Path("out.nc")}, err), 0);
  EXPECT_EQ(err, in + ": arcs under cutter compensation: lines 3-5\n");
  Write("in.nc", "G0 X0 Y0\nG41 D1\nG2 X10 Y0 I5 J0\nG40\n");
  EXPECT_EQ(RunCommandLine({"--quiet", "--force", "--reading", "standard", Path("in.nc"), Path("out.nc")}, err), 0);
  EXPECT_EQ(err, in + ":3: arc under cutter compensation\n");
}

TEST_F(NotesReachTheUser, CommandLineOptionsAndTheirUsageErrors) {
  Write("in.nc", "G0 X1\n");
  std::string err;
  const std::vector<std::vector<std::string>> bad = {
      {"--reading", "Standard"}, {"--reading", "rs274"}, {"--reading"},
      {"--arc-centres", "relative"}, {"--arc-centres", ""}, {"--arc-centres"}};
  for (std::vector<std::string> args : bad) {
    const std::string shown = args.front() + (args.size() > 1 ? " " + args.back() : "");
    args.push_back(Path("in.nc"));
    args.push_back(Path("out.nc"));
    if (args.size() == 3) args.erase(args.end() - 2, args.end());  // an option without its value
    EXPECT_EQ(RunCommandLine(args, err), 2) << shown;
    EXPECT_TRUE(err.starts_with("chordwright-convert: ")) << shown << "\n" << err;
    EXPECT_NE(err.find(args.front()), std::string::npos) << shown << "\n" << err;
    EXPECT_FALSE(fs::exists(Path("out.nc"))) << shown;
  }
  EXPECT_EQ(RunCommandLine({"--bad-option"}, err), 2);
  EXPECT_EQ(err,
            "chordwright-convert: unrecognized option '--bad-option'\n"
            "Try 'chordwright-convert --help' for more information.\n");
  EXPECT_EQ(RunCommandLine({"--reading", "legacy", "--arc-centres", "incremental", Path("in.nc"), Path("out.nc")}, err),
            0);
}

}  // namespace
}  // namespace chordwright
