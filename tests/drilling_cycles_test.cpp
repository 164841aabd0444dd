// Drilling cycles in the standard reading: every program of tests/drilling_cycles converts to
// the moves LinuxCNC's interpreter makes of it (its NAME.moves, written from `rs274 -g` by
// scripts/compare-drilling-cycles.sh), point by point; the lines as written; the running
// time; the moves told to an observer; the programs refused; the legacy reading unchanged.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "conversion/move_observer.h"
#include "test_support.h"

namespace chordwright {
namespace {

namespace fs = std::filesystem;

constexpr ReadingMode kStandard = ReadingMode::Standard;
const fs::path kCases = fs::path(CHORDWRIGHT_SOURCE_DIR) / "tests" / "drilling_cycles";

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A move as the fixtures write it: "G0" or "G1" and its end point in mm, or "G4" and the
// dwell's seconds.
struct CycleMove {
  std::string Code;
  double Values[3] = {0.0, 0.0, 0.0};
};

std::vector<CycleMove> FixtureMoves(const std::string& text) {
  std::vector<CycleMove> moves;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    CycleMove move;
    words >> move.Code;
    if (move.Code == "G4") {
      std::string p;
      words >> p;
      move.Values[0] = std::strtod(p.c_str() + 1, nullptr);
    } else {
      words >> move.Values[0] >> move.Values[1] >> move.Values[2];
    }
    moves.push_back(move);
  }
  return moves;
}

// The moves of a converted body: its G0 and G1 lines (G91 increments added up) and its G4
// lines; a move to where the tool stands is left out, as in the fixtures.
std::vector<CycleMove> OutputMoves(const std::vector<std::string>& entries) {
  std::vector<CycleMove> moves;
  double position[3] = {0.0, 0.0, 0.0};
  bool incremental = false;
  std::string body;
  for (const std::string& entry : entries) body += entry + "\n";
  std::istringstream in(body);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string code;
    double next[3] = {position[0], position[1], position[2]};
    double dwell = 0.0;
    for (std::string word; words >> word;) {
      if (word == "G90") incremental = false;
      if (word == "G91") incremental = true;
      if (word == "G0" || word == "G1" || word == "G4") code = word;
      const std::size_t axis = std::string_view("XYZ").find(word[0]);
      if (axis != std::string_view::npos) {
        const double value = std::strtod(word.c_str() + 1, nullptr);
        next[axis] = incremental ? position[axis] + value : value;
      }
      if (word[0] == 'P') dwell = std::strtod(word.c_str() + 1, nullptr);
    }
    if (code == "G4") {
      moves.push_back({code, {dwell, 0.0, 0.0}});
    } else if (!code.empty() &&
               (moves.empty() || next[0] != position[0] || next[1] != position[1] || next[2] != position[2])) {
      moves.push_back({code, {next[0], next[1], next[2]}});
      for (int i = 0; i < 3; ++i) position[i] = next[i];
    }
  }
  return moves;
}

std::vector<std::string> CaseNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kCases))
    if (entry.path().extension() == ".ngc") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

class DrillingCycleCase : public ::testing::TestWithParam<std::string> {};

TEST_P(DrillingCycleCase, MovesAreLinuxCncs) {
  const std::string program = ReadFile(kCases / (GetParam() + ".ngc"));
  const std::vector<CycleMove> expected = FixtureMoves(ReadFile(kCases / (GetParam() + ".moves")));
  const testing::Conversion c = testing::Convert(program, "1", "10", kStandard);
  ASSERT_EQ(c.Error, "");
  EXPECT_FALSE(c.UnknownCodeSeen);
  const std::vector<CycleMove> moves = OutputMoves(c.Entries);
  // Both sides are rounded to 4 decimals; rs274 rounds an inch program's in inches.
  const double tolerance = program.find("G20") != std::string::npos ? 0.0013 : 0.00011;
  ASSERT_EQ(moves.size(), expected.size());
  for (std::size_t i = 0; i < moves.size(); ++i) {
    EXPECT_EQ(moves[i].Code, expected[i].Code) << "move " << i + 1;
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(moves[i].Values[k], expected[i].Values[k], tolerance) << "move " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(Rs274, DrillingCycleCase, ::testing::ValuesIn(CaseNames()), [](const auto& info) {
  std::string name = info.param;
  for (char& ch : name)
    if (ch == '-') ch = '_';
  return name;
});

// The last line's entry in the standard reading, or the error.
std::string Last(const std::string& program) {
  const testing::Conversion c = testing::Convert(program, "1", "10", kStandard);
  if (!c.Error.empty()) return "error: " + c.Error;
  return c.Entries.back();
}

TEST(DrillingCycles, LinesAsWritten) {
  const std::string start = "G21 G90 G17 F100\nG0 X0 Y0 Z5\n";
  struct Case {
    const char* lines;
    const char* entry;
  } cases[] = {
      // F on the first feed; each move a line of its own with only the axes that change; G61
      // before the moves and the mode in force (G64 at the start) after them.
      {"G98 G81 X10 Y10 Z-2 R1 F150",
       "G98 G61 G0 X10.0000 Y10.0000\r\nG0 Z1.0000\r\nG1 F150 Z-2.0000\r\nG0 Z5.0000\r\nG64"},
      // The other words of the line act before the moves: S, T and M on a line of their own.
      {"N20 G99 G82 X10 Y10 Z-2 R1 P0.5 M8",
       "N20 M8 G99\r\nG61 G0 X10.0000 Y10.0000\r\nG0 Z1.0000\r\nG1 Z-2.0000\r\nG4 P0.5\r\nG0 Z1.0000\r\nG64"},
      {"G81 X1 Y1 Z-2 R1 F100 S1000 M3 M8",
       "S1000 M3 M8\r\nG61 G0 X1.0000 Y1.0000\r\nG0 Z1.0000\r\nG1 F100 Z-2.0000\r\nG0 Z1.0000\r\nG64"},
      // The cycle's words wherever they stand on its line.
      {"G81 X10 M8 Y10 (hole) Z-2 R1",
       "(hole)M8\r\nG61 G0 X10.0000 Y10.0000\r\nG0 Z1.0000\r\nG1 Z-2.0000\r\nG0 Z1.0000\r\nG64"},
      // Under G91 the moves are written as increments.
      {"G91 G81 X10 Z-3 R-4", "G91 G61 G0 X10.0000\r\nG0 Z-4.0000\r\nG1 Z-3.0000\r\nG0 Z3.0000\r\nG64"},
      // A move on the line before the cycle keeps its own line.
      {"G1 X1 G81 Z-2 R1", "G1 X1.0000\r\nG61 G0 Z1.0000\r\nG1 Z-2.0000\r\nG0 Z1.0000\r\nG64"},
      // G98 or G99 after the cycle's code acts for its line, as every word of a line; it is
      // written, as it stands, after the moves.
      {"G99\nG81 G98 X10 Y10 Z-2 R1",
       "G61 G0 X10.0000 Y10.0000\r\nG0 Z1.0000\r\nG1 Z-2.0000\r\nG0 Z5.0000\r\nG64 G98"},
      {"G98\nG81 X10 Y10 Z-2 R1 G99",
       "G61 G0 X10.0000 Y10.0000\r\nG0 Z1.0000\r\nG1 Z-2.0000\r\nG0 Z1.0000\r\nG64 G99"},
      // The path mode the program set comes back after the moves; in G61 none is written.
      {"G64 P0.01 Q0.02\nG81 X10 Y10 Z-2 R1",
       "G61 G0 X10.0000 Y10.0000\r\nG0 Z1.0000\r\nG1 Z-2.0000\r\nG0 Z1.0000\r\nG64 P0.0100 Q0.0200"},
      {"G61.1\nG81 X10 Y10 Z-2 R1", "G61 G0 X10.0000 Y10.0000\r\nG0 Z1.0000\r\nG1 Z-2.0000\r\nG0 Z1.0000\r\nG61.1"},
      {"G61\nG81 X10 Y10 Z-2 R1", "G0 X10.0000 Y10.0000\r\nG0 Z1.0000\r\nG1 Z-2.0000\r\nG0 Z1.0000"},
      // From below R the tool rises to it before LinuxCNC turns to G61.
      {"G0 Z-1\nG81 X10 Y10 Z-2 R1", "G0 Z1.0000\r\nG61 G0 X10.0000 Y10.0000\r\nG1 Z-2.0000\r\nG0 Z1.0000\r\nG64"},
      // G98, G99 and G80 are written as they stand.
      {"G98", "G98"},
      {"G99 G81 X10 Y10 Z-2 R1\nG80", "G80"},
      // A later hole's line may give its own F.
      {"G81 X10 Y10 Z-2 R1\nX20 F150", "G61 G0 X20.0000\r\nG1 F150 Z-2.0000\r\nG0 Z1.0000\r\nG64"},
  };
  for (const Case& c : cases) EXPECT_EQ(Last(start + c.lines), c.entry) << c.lines;
}

TEST(DrillingCycles, RunningTimeCountsEveryMoveAndDwell) {
  struct Case {
    const char* program;
    const char* time;
  } cases[] = {
      // Rapids at 100 mm/min, feeds at 60: to X3 Y4 (5 mm) 3 s, to R (4 mm) 2.4 s, the feed
      // (3 mm) 3 s, the dwell (P in seconds) 1.5 s, back up (7 mm) 4.2 s.
      {"G21 F60\nG0 X0 Y0 Z5\nG98 G82 X3 Y4 Z-2 R1 P1.5", "14.10"},
      // The cycle line's F120 times its feed and stays in force, and lifts the rapids as a G1
      // F120 line would: 3 + 2.4 + 1.5 + 1.5 (back to R) + 2.5 (the G1 of 5 mm).
      {"G21 F60\nG0 X0 Y0 Z5\nG99 G81 X3 Y4 Z-2 R1 F120\nG80\nG1 X0 Y0", "10.90"},
      // X and Y not set before the cycle line names them: the move to the hole adds no travel
      // along them (not from 999): 2.4 + 3 + 1.8.
      {"G21 F60\nG0 Z5\nG99 G81 X3 Y4 Z-2 R1", "7.20"},
  };
  for (const Case& c : cases) {
    const testing::Conversion converted = testing::Convert(c.program, "1", "10", kStandard);
    EXPECT_EQ(testing::TimeLine(converted), std::string("(Total Running Time minimum = ") + c.time + " Seconds. )")
        << c.program;
  }
}

struct Recorder : MoveObserver {
  void OnMove(const Move& move) override { Moves.push_back(move); }
  std::vector<Move> Moves;
};

TEST(DrillingCycles, ObserverIsToldOfEveryMove) {
  Recorder seen;
  ConversionSettings settings;
  settings.Reading = kStandard;
  ConvertLines(SplitLines("G0 X0 Y0 Z5\nG99 G81 X10 Y10 Z-2 R1 F150"), settings, {.Moves = &seen});
  struct Expected {
    MoveKind Kind;
    MovePoint End;
  } expected[] = {{MoveKind::Rapid, {0, 0, 5}},
                  {MoveKind::Rapid, {10, 10, 5}},
                  {MoveKind::Rapid, {10, 10, 1}},
                  {MoveKind::Feed, {10, 10, -2}},
                  {MoveKind::Rapid, {10, 10, 1}}};
  ASSERT_EQ(seen.Moves.size(), std::size(expected));
  for (std::size_t i = 1; i < seen.Moves.size(); ++i) {
    const Move& m = seen.Moves[i];
    EXPECT_EQ(m.Kind, expected[i].Kind) << i;
    EXPECT_EQ(m.SourceLine, 2) << i;
    EXPECT_TRUE(m.StartKnown) << i;
    EXPECT_EQ(m.Start.Z, seen.Moves[i - 1].End.Z) << i;
    EXPECT_EQ(m.End.X, expected[i].End.X) << i;
    EXPECT_EQ(m.End.Y, expected[i].End.Y) << i;
    EXPECT_EQ(m.End.Z, expected[i].End.Z) << i;
  }
}

// X and Y the program had not set: the cycle line that names them sets them, and the move
// to the hole starts there, not at the placeholder of a position not known.
TEST(DrillingCycles, CycleLineSetsTheAxesItNames) {
  EXPECT_EQ(Last("G0 Z5\nG99 G81 X10 Y10 Z-2 R1\nG80\nG0 X10 Y10 Z5"), "G0 Z5.0000");
  Recorder seen;
  ConversionSettings settings;
  settings.Reading = kStandard;
  ConvertLines(SplitLines("G0 Z5\nG99 G81 X10 Y10 Z-2 R1"), settings, {.Moves = &seen});
  ASSERT_EQ(seen.Moves.size(), 5u);
  const Move& toHole = seen.Moves[1];
  EXPECT_EQ(toHole.Start.X, 10.0);
  EXPECT_EQ(toHole.Start.Y, 10.0);
  EXPECT_EQ(toHole.Start.Z, 5.0);
  EXPECT_EQ(toHole.AxisSet, (std::array<bool, 3>{true, true, true}));
}

// G73 and G83 feed down by Q until the depth; where R - Z is a whole number of pecks, the
// last peck ends at the depth and no further feed goes there.
TEST(DrillingCycles, PecksThatReachTheDepthExactly) {
  struct Case {
    const char* line;
    const char* entry;
  } cases[] = {
      {"G73 X0 Y0 Z-2 R2 Q2",
       "G99 G61 G0 Z2.0000\r\nG1 Z0.0000\r\nG0 Z0.2540\r\nG1 Z-2.0000\r\nG0 Z2.0000\r\nG64"},
      {"G83 X0 Y0 Z-2 R2 Q2",
       "G99 G61 G0 Z2.0000\r\nG1 Z0.0000\r\nG0 Z2.0000\r\nG0 Z0.2540\r\nG1 Z-2.0000\r\nG0 Z2.0000\r\nG64"},
  };
  for (const Case& c : cases) EXPECT_EQ(Last(std::string("G0 X0 Y0 Z5\nG99 ") + c.line), c.entry) << c.line;
}

// A word that refuses the line stops the cycle on it before any of its moves.
TEST(DrillingCycles, RefusedLineWritesNoMoves) {
  Recorder seen;
  ConversionSettings settings;
  settings.Reading = kStandard;
  EXPECT_THROW(ConvertLines(SplitLines("G0 X0 Y0 Z5\nG81 X10 Y10 Z-2 R1 L3 A5"), settings, {.Moves = &seen}),
               ConversionError);
  EXPECT_EQ(seen.Moves.size(), 1u);  // the G0 only
}

// A line whose words after the cycle could write more than a line holds before it is passed
// on (a long comment) keeps its words whole; they act, and are written, before the moves.
TEST(DrillingCycles, LongLineKeepsItsWordsWhole) {
  const std::string comment = "(" + std::string(1100000, 'c') + ")";
  ConversionSettings settings;
  settings.Reading = kStandard;
  testing::StringSink sink;
  ConvertLines(SplitLines("G0 X0 Y0 Z5\nN10 G90 G17 G21 G40 G49 G81 X10 Y10 Z-2 R1 " + comment +
                          " M8 (0123456789012345678901234567)"),
               settings, {.Body = &sink});
  EXPECT_NE(sink.body.find("N10 " + comment + "(0123456789012345678901234567)M8 G90 G17 G21 G40 G49\r\nG61 G0 X10.0000"),
            std::string::npos)
      << sink.body.substr(sink.body.size() - 200);
}

// A cycle line may need at most the peck bound of pecks, its holes together (a hole is one
// peck at least).
TEST(DrillingCycles, PeckBound) {
  const std::string start = "G0 X0 Y0 Z5\n";
  EXPECT_EQ(Last(start + "G83 X1 Y1 Z-1 R1 Q0.00000000000000000001 F100"),
            "error: Drilling cycle G83 on line 2 needs more than 1000000 pecks");
  EXPECT_EQ(Last(start + "G81 X1 Y1 Z-1 R1 F100 L2000000000"),
            "error: Drilling cycle G81 on line 2 needs more than 1000000 pecks");
  ConversionSettings settings;
  settings.Reading = kStandard;
  settings.PeckBound = 12;
  // Four feeds a hole (R1 to Z-1 by 0.5): three holes are twelve, four are too many.
  EXPECT_NO_THROW(ConvertLines(SplitLines(start + "G73 X1 Y1 Z-1 R1 Q0.5 L3"), settings));
  try {
    ConvertLines(SplitLines(start + "G73 X1 Y1 Z-1 R1 Q0.5 L4"), settings);
    ADD_FAILURE() << "not refused";
  } catch (const ConversionError& e) {
    EXPECT_STREQ(e.what(), "Drilling cycle G73 on line 2 needs more than 12 pecks");
  }
  settings.PeckBound = 3;
  EXPECT_NO_THROW(ConvertLines(SplitLines(start + "G81 X1 Y1 Z-1 R1 L3"), settings));
  EXPECT_THROW(ConvertLines(SplitLines(start + "G81 X1 Y1 Z-1 R1 L4"), settings), ConversionError);
}

TEST(DrillingCycles, ProgramsRefusedWithTheirLine) {
  struct Case {
    const char* program;
    const char* error;
  } cases[] = {
      {"G81 X10 Y10 Z-2 R1",
       "Drilling cycle G81 on line 1: the tool's position is not known yet; move to X, Y and Z "
       "before the cycle"},
      {"G0 X0 Y0\nG81 X10 Y10 Z-2 R1",
       "Drilling cycle G81 on line 2: the tool's position is not known yet; move to "
       "X, Y and Z before the cycle"},
      {"G0 Z5\nG81 X10 Z-2 R1",
       "Drilling cycle G81 on line 2: the tool's position is not known yet; move to X, Y "
       "and Z before the cycle"},
      // After homing the position is not known again, wherever the tool was before.
      {"G0 X0 Y0 Z5\nG28\nG81 X10 Y10 Z-2 R1",
       "Drilling cycle G81 on line 3: the tool's position is not known yet; move to X, Y and Z "
       "before the cycle"},
      {"G0 X0 Y0 Z5\nG81 X10 Y10 Z-2", "Drilling cycle G81 on line 2: no R word gives the retract plane"},
      {"G0 X0 Y0 Z5\nG81 X10 Y10 R1", "Drilling cycle G81 on line 2: no Z word gives the depth"},
      {"G0 X0 Y0 Z5\nG81 X10 Y10 Z-2 R1\nG82 X5 Z-2 R1", "Drilling cycle G82 on line 3: no P word gives the dwell"},
      {"G0 X0 Y0 Z5\nG83 X10 Y10 Z-2 R1", "Drilling cycle G83 on line 2: no Q word gives the peck depth"},
      {"G0 X0 Y0 Z5\nG73 X10 Y10 Z-2 R1 Q0", "Drilling cycle G73 on line 2: the peck depth Q must be greater than 0"},
      {"G0 X0 Y0 Z5\nG89 X10 Y10 Z-2 R1 P-1", "Drilling cycle G89 on line 2: the dwell P must not be negative"},
      {"G0 X0 Y0 Z5\nG81 X10 Y10 Z2 R1", "Drilling cycle G81 on line 2: the R plane lies below the depth Z"},
      {"G0 X0 Y0 Z5\nG81 X10 Y10 Z-2 R1 L0", "Drilling cycle G81 on line 2: L must be a whole number of at least 1"},
      {"G0 X0 Y0 Z5\nG81 X10 Y10 Z-2 R1 L1.5", "Drilling cycle G81 on line 2: L must be a whole number of at least 1"},
      {"G0 X0 Y0 Z5\nG18 G81 X10 Y10 Z-2 R1",
       "Drilling cycle G81 on line 2: drilling cycles are converted in the XY plane (G17) only"},
      // A line of R alone drills nothing, as LinuxCNC refuses it.
      {"G0 X0 Y0 Z5\nG81 X10 Y10 Z-2 R1\nR2",
       "Drilling cycle G81 on line 3: an R word without X, Y or Z drills no hole"},
      {"G0 X0 Y0 Z5\nG81 X10 Y10 Z-2 R1\nA5",
       "Drilling cycle G81 on line 3: an A word cannot move in a drilling cycle"},
  };
  for (const Case& c : cases) EXPECT_EQ(Last(c.program), std::string("error: ") + c.error) << c.program;
  // An R word with X, Y or Z drills with that R.
  EXPECT_EQ(Last("G0 X0 Y0 Z5\nG99 G81 X10 Y10 Z-2 R1\nR2 X20"), "G61 G0 X20.0000 Z2.0000\r\nG1 Z-2.0000\r\nG0 Z2.0000\r\nG64");
}

// Tapping and boring with spindle stops need the controller: they pass through as written,
// their holes too, with the G98 or G99 on their line and the G80 that ends them.
TEST(DrillingCycles, TappingAndBoringPassThrough) {
  const testing::Conversion c = testing::Convert(
      "G0 X0 Y0 Z5\nG98 G84 X10 Y10 Z-5 R1 F100\nX20\nG80\nG86 X5 Y5 Z-2 R1\nG0 X0", "1", "10", kStandard);
  ASSERT_EQ(c.Error, "");
  const std::vector<std::string> expected = {"G0 X0.0000 Y0.0000 Z5.0000", "G98 G84 X10.0000 Y10.0000 Z-5.0000 R1.0000 F100",
                                             "X20.0000", "G80", "G86 X5.0000 Y5.0000 Z-2.0000 R1.0000",
                                             "G0 X0.0000"};  // X is not known after them: written
  EXPECT_EQ(c.Entries, expected);
  EXPECT_FALSE(c.UnknownCodeSeen);
}

TEST(DrillingCycles, LegacyReadingKeepsTheCodesAsComments) {
  const testing::Conversion c =
      testing::Convert("G0 X0 Y0 Z5\nG98 G81 X10 Y10 Z-2 R1 F150\nX20\nG80 G99", "1", "10", ReadingMode::Legacy);
  ASSERT_EQ(c.Error, "");
  EXPECT_TRUE(c.UnknownCodeSeen);
  EXPECT_EQ(c.Entries[1], "G98 \n(G81)\n \n(X10)\n \n(Y10)\n \n(Z-2)\n R1 F150");
  EXPECT_EQ(c.Entries[3], "(G80)\n G99");
}

}  // namespace
}  // namespace chordwright
