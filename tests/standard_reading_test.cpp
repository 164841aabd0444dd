// The standard reading of arcs and words, next to the legacy reading of the same lines.
// Expected values are worked out by hand from the rules.
#include <gtest/gtest.h>

#include "test_support.h"

namespace chordwright {
namespace {

using testing::Convert;

constexpr ReadingMode kLegacy = ReadingMode::Legacy;
constexpr ReadingMode kStandard = ReadingMode::Standard;

// The last entry of a program, or "error: " and the error text.
std::string Last(std::string_view program, ReadingMode reading, std::string angle = "90",
                 ArcCentreStart centres = ArcCentreStart::FromReading) {
  testing::Conversion c = Convert(program, "100", std::move(angle), reading, centres);
  if (!c.Error.empty()) return "error: " + c.Error;
  return c.Entries.empty() ? std::string() : c.Entries.back();
}

std::size_t SegmentCount(const std::string& entry) {
  std::size_t n = 0;
  for (std::size_t i = entry.find("G1 "); i != std::string::npos; i = entry.find("G1 ", i + 1)) ++n;
  return n;
}

TEST(StandardReading, SpacesBetweenLetterAndNumber) {
  struct Case {
    const char* line;  // after G0 X1 Y1 Z0
    const char* standard;
    const char* legacy;
  };
  const Case cases[] = {
      {"G1 X 30.6022 Y5", "G1 X30.6022 Y5.0000", "G1 X30.6022 Y5.0000"},
      {"g1 z 20", "G1 Z20.0000", "G1 Z20.0000"},
      {"G1 X\t-1.5\tY2", "G1 X-1.5000 Y2.0000", "G1 X-1.5000 Y2.0000"},
      {"G1 X \t 4", "G1 X4.0000", "G1 X4.0000"},
      {"G1 X0 Y5", "G1 X0.0000 Y5.0000", "G1 X0.0000 Y5.0000"},  // "X Y5" ends the run
      {"G1 X +2 Y .5", "G1 X2.0000 Y0.5000", "G1 X2.0000 Y0.5000"},
      {"G1 X 3(note)", "G1 X3.0000 (note)", "G1 X3.0000 (NOTE)"},
      {"G1 X 3;note", "G1 X3.0000 ;note", "G1 X3.0000 ;NOTE"},
      {"N 10 G1 X2", "N10 G1 X2.0000", "N10 G1 X2.0000"},
      {"G1 X2 Y3", "G1 X2.0000 Y3.0000", "G1 X2.0000 Y3.0000"},  // no blanks: the same
      {"X 7 Y 8", "G0 X7.0000 Y8.0000", "G0 X7.0000 Y8.0000"},  // the move continues, G0 written once
  };
  for (const Case& c : cases) {
    const std::string program = std::string("G0 X1 Y1 Z0\n") + c.line;
    EXPECT_EQ(Last(program, kStandard), c.standard) << c.line;
    EXPECT_EQ(Last(program, kLegacy), c.legacy) << c.line;
  }
}

// From (0, 0) to 8 along the plane's first axis with |R| = 5: the centre lies 3 from the
// chord's middle, so a short arc passes 2 from the chord and a long one 8.
TEST(StandardReading, RadiusFormInEveryPlane) {
  struct Case {
    const char* program;
    const char* angle;
    const char* entry;
  };
  const Case cases[] = {
      {"G17\nG3 X8 Y0 R5", "60", "G1 X4.0000 Y-2.0000\r\nG1 X8.0000 Y0.0000"},
      {"G17\nG2 X8 Y0 R5", "60", "G1 X4.0000 Y2.0000\r\nG1 X8.0000 Y0.0000"},
      {"G17\nG3 X8 Y0 R-5", "130", "G1 X4.0000 Y-8.0000\r\nG1 X8.0000 Y0.0000"},
      {"G17\nG2 X8 Y0 R-5", "130", "G1 X4.0000 Y8.0000\r\nG1 X8.0000 Y0.0000"},
      // XZ: G2 and G3 as seen from +Y, the other way in the angle frame.
      {"G18\nG2 X8 Z0 R5", "60", "G1 X4.0000 Z-2.0000\r\nG1 X8.0000 Z0.0000"},
      {"G18\nG3 X8 Z0 R5", "60", "G1 X4.0000 Z2.0000\r\nG1 X8.0000 Z0.0000"},
      {"G18\nG2 X8 Z0 R-5", "130", "G1 X4.0000 Z-8.0000\r\nG1 X8.0000 Z0.0000"},
      {"G18\nG3 X8 Z0 R-5", "130", "G1 X4.0000 Z8.0000\r\nG1 X8.0000 Z0.0000"},
      {"G19\nG3 Y8 Z0 R5", "60", "G1 Y4.0000 Z-2.0000\r\nG1 Y8.0000 Z0.0000"},
      {"G19\nG2 Y8 Z0 R5", "60", "G1 Y4.0000 Z2.0000\r\nG1 Y8.0000 Z0.0000"},
      {"G19\nG3 Y8 Z0 R-5", "130", "G1 Y4.0000 Z-8.0000\r\nG1 Y8.0000 Z0.0000"},
      {"G19\nG2 Y8 Z0 R-5", "130", "G1 Y4.0000 Z8.0000\r\nG1 Y8.0000 Z0.0000"},
      // I, J and K on an R line are taken but not used.
      {"G17\nG3 X8 Y0 R5 I99 J-99 K7", "60", "G1 X4.0000 Y-2.0000\r\nG1 X8.0000 Y0.0000"},
      // Inch: R0.5 on a 1-inch chord is a half circle about (12.7, 0).
      {"G20\nG3 X1 Y0 R0.5", "90", "G1 X12.7000 Y-12.7000\r\nG1 X25.4000 Y0.0000"},
      // Incremental distances: the segment words are differences.
      {"G91\nG3 X8 Y0 R5", "60", "G1 X4.0000 Y-2.0000\r\nG1 X4.0000 Y2.0000"},
  };
  for (const Case& c : cases) {
    const std::string program = std::string("G0 X0 Y0 Z0\n") + c.program;
    EXPECT_EQ(Last(program, kStandard, c.angle), c.entry) << c.program;
  }
}

TEST(StandardReading, RadiusAllowanceAndErrors) {
  const std::pair<const char*, const char*> cases[] = {
      // 4R² = d²: a half circle about the chord's middle.
      {"G2 X10 Y0 R5", "G1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
      // Within 0.002 mm of half the chord, on either sign: still the half circle.
      {"G2 X10 Y0 R4.9981", "G1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
      {"G2 X10 Y0 R-4.9981", "G1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
      {"G20\nG2 X1 Y0 R0.49993", "G1 X12.7000 Y12.7000\r\nG1 X25.4000 Y0.0000"},
      // Beyond it: the run ends, counting lines from 1.
      {"G2 X10 Y0 R4.9979", "error: Arc on line 2 has a radius too small to reach its end point"},
      {"G2 X10 Y0 R-4.9979", "error: Arc on line 2 has a radius too small to reach its end point"},
      {"G20\nG2 X1 Y0 R0.4999", "error: Arc on line 3 has a radius too small to reach its end point"},
      {"G2 X10 Y0 R0", "error: Arc on line 2 has a radius too small to reach its end point"},
      // The end equal to the start: R is not used; without I and J the start is the centre.
      {"G2 X0 Y0 R5", "error: Invalid floating point operation"},
      {"G2 X0 Y0 R5 I5 J0",
       "G1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000\r\nG1 X5.0000 Y-5.0000\r\nG1 X0.0000 Y0.0000"},
      // No centre words at all; a start point on the centre.
      {"G2 X10 Y0", "error: Arc on line 2 has no centre: give I, J, K or R"},
      {"G3 X10 Y0 I0 J0", "error: Invalid floating point operation"},
  };
  for (const auto& [lines, entry] : cases) {
    const std::string program = std::string("G0 X0 Y0\n") + lines;
    EXPECT_EQ(Last(program, kStandard), entry) << lines;
  }
  // The legacy reading has no radius form.
  EXPECT_EQ(Last("G0 X0 Y0\nG2 X10 Y0 R5", kLegacy), "error: Invalid floating point operation");
}

TEST(StandardReading, RWordsContinueArcsOnly) {
  const std::pair<const char*, const char*> cases[] = {
      {"G2 X10 Y0 R5\nR5 X20 Y0", "G1 X15.0000 Y5.0000\r\nG1 X20.0000 Y0.0000"},
      {"G2 X10 Y0 R5\nN7 R-5 Y0 X20", "N7 G1 X15.0000 Y5.0000\r\nG1 X20.0000 Y0.0000"},
      {"G2 X10 Y0 R5\nX20 Y0 R5", "G1 X15.0000 Y5.0000\r\nG1 X20.0000 Y0.0000"},
      {"G1 X10\nR5 X20", "R5 G1 X20.0000"},  // a straight mode leaves R to the word loop
      {"R5", "R5"},
  };
  for (const auto& [lines, entry] : cases) {
    const std::string program = std::string("G0 X0 Y0\n") + lines;
    EXPECT_EQ(Last(program, kStandard), entry) << lines;
  }
}

TEST(StandardReading, ArcsEndAtTheProgrammedPoint) {
  // The end lies 0.02 mm inside the circle: the segments spiral in to it, and the position
  // goes there, so a G1 to that point does not move.
  EXPECT_EQ(Last("G0 X10 Y0\nG3 X0 Y9.98 I-10 J0", kStandard, "45"), "G1 X7.0640 Y7.0640\r\nG1 X0.0000 Y9.9800");
  EXPECT_EQ(Last("G0 X10 Y0\nG3 X0 Y9.98 I-10 J0\nG1 X0 Y9.98", kStandard), "G1");
  // The legacy reading ends on the start circle, at the end point's X.
  EXPECT_EQ(Last("G0 X10 Y0\nG91.1\nG3 X0 Y5 I-10 J0\nG1 Y5", kLegacy), "G1 Y5.0000");
  // An end 0.0001 mm from the start, past it: a short arc of one segment.
  EXPECT_EQ(Last("G0 X10 Y0\nG3 X10 Y0.0001 I-10 J0", kStandard), "G1 X10.0000 Y0.0001");
  EXPECT_EQ(SegmentCount(Last("G0 X10 Y0\nG90.1\nG3 X10 Y0.0001 I0 J0", kLegacy)), 4u);  // a full circle
  // In incremental distances the last word reaches the programmed end too.
  EXPECT_EQ(Last("G0 X10 Y0\nG91\nG3 X-10 Y9.98 I-10 J0", kStandard, "45"), "G1 X-2.9360 Y7.0640\r\nG1 X-7.0640 Y2.9160");
}

TEST(StandardReading, FullCirclesInEveryPlane) {
  const std::pair<const char*, const char*> cases[] = {
      {"G17\nG3 X10 Y0 I-5 J0", "G1 X5.0000 Y5.0000\r\nG1 X0.0000 Y0.0000\r\nG1 X5.0000 Y-5.0000\r\nG1 X10.0000 Y0.0000"},
      {"G18\nG3 X10 Z0 I-5 K0", "G1 X5.0000 Z-5.0000\r\nG1 X0.0000 Z0.0000\r\nG1 X5.0000 Z5.0000\r\nG1 X10.0000 Z0.0000"},
      {"G18\nG2 X10 Z0 I-5 K0", "G1 X5.0000 Z5.0000\r\nG1 X0.0000 Z0.0000\r\nG1 X5.0000 Z-5.0000\r\nG1 X10.0000 Z0.0000"},
      {"G19\nG0 X0 Y10 Z0\nG2 Y10 Z0 J-5 K0",
       "G1 Y5.0000 Z-5.0000\r\nG1 Y0.0000 Z0.0000\r\nG1 Y5.0000 Z5.0000\r\nG1 Y10.0000 Z0.0000"},
  };
  for (const auto& [lines, entry] : cases) {
    const std::string program = std::string("G0 X10 Y0 Z0\n") + lines;
    EXPECT_EQ(Last(program, kStandard), entry) << lines;
  }
  // The legacy reading keeps a zero sweep in XZ and YZ.
  EXPECT_EQ(Last("G0 X10 Y0 Z0\nG18\nG90.1\nG3 X10 Z0 I5 K0", kLegacy), "(G3 Gives zero arc size)");
}

TEST(StandardReading, XzArcsTurnAsSeenFromPlusY) {
  // From X10 Z0 about (0, 0) to X0 Z10: G3 goes the long way round through Z-10.
  const std::pair<const char*, const char*> cases[] = {
      {"G3 X0 Z10 I-10 K0", "G1 X0.0000 Z-10.0000\r\nG1 X-10.0000 Z0.0000\r\nG1 X0.0000 Z10.0000"},
      {"G2 X0 Z10 I-10 K0", "G1 X0.0000 Z10.0000"},
      // No arc: never cut to G2, but passed through with its words.
      {"G2.5 X0 Z10 I-10 K0", "G2.5 X0.0000 Z10.0000 I-10.0000 K0.0000"},
      {"G3 X0 Z10 R-10", "G1 X0.0000 Z-10.0000\r\nG1 X-10.0000 Z0.0000\r\nG1 X0.0000 Z10.0000"},
      {"G2 X0 Z10 R10", "G1 X0.0000 Z10.0000"},
  };
  for (const auto& [line, entry] : cases) {
    EXPECT_EQ(Last(std::string("G18\nG0 X10 Y0 Z0\n") + line, kStandard), entry) << line;
  }
  // The legacy reading turns G3 from X toward Z.
  EXPECT_EQ(Last("G18\nG0 X10 Y0 Z0\nG91.1\nG3 X0 Z10 I-10 K0", kLegacy), "G1 X0.0000 Z10.0000");
  // XY and YZ arcs turn the same in both readings.
  EXPECT_EQ(Last("G0 X10 Y0\nG3 X0 Y10 I-10 J0", kStandard), "G1 X0.0000 Y10.0000");
  EXPECT_EQ(Last("G19\nG0 X0 Y10 Z0\nG3 Y0 Z10 J-10 K0", kStandard), "G1 Y0.0000 Z10.0000");
}

TEST(StandardReading, CentreModes) {
  constexpr const char* kMisread =
      "error: Arc on line 2 ends 5.8579 mm off its circle, but fits it with incremental arc centres";
  struct Case {
    const char* lines;  // after G0 X10 Y0
    ReadingMode reading;
    ArcCentreStart centres;
    const char* entry;
  };
  const Case cases[] = {
      // The standard reading starts with centres relative to the start point.
      {"G3 X0 Y10 I-10 J0", kStandard, ArcCentreStart::FromReading, "G1 X0.0000 Y10.0000"},
      {"G90.1\nG3 X0 Y10 I0 J0", kStandard, ArcCentreStart::FromReading, "G1 X0.0000 Y10.0000"},
      {"G3 X0 Y10 I0 J0", kStandard, ArcCentreStart::Absolute, "G1 X0.0000 Y10.0000"},
      {"G91.1\nG3 X0 Y10 I-10 J0", kStandard, ArcCentreStart::Absolute, "G1 X0.0000 Y10.0000"},
      {"G3 X0 Y10 I-10 J0", kLegacy, ArcCentreStart::Incremental, "G1 X0.0000 Y10.0000"},
      {"G90.1\nG3 X0 Y10 I0 J0", kLegacy, ArcCentreStart::Incremental, "G1 X0.0000 Y10.0000"},
      // The legacy reading starts absolute: I-10 puts the centre at (-10, 0), and the end
      // fits the circle about the start's (0, 0): a misread arc.
      {"G3 X0 Y10 I-10 J0", kLegacy, ArcCentreStart::FromReading, kMisread},
      {"G3 X0 Y10 I-10 J0", kLegacy, ArcCentreStart::Absolute, kMisread},
      {"G3 X0 Y10 I-10 J0", kStandard, ArcCentreStart::Absolute, kMisread},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Last(std::string("G0 X10 Y0\n") + c.lines, c.reading, "90", c.centres), c.entry) << c.lines;
  }
}

TEST(StandardReading, HeaderIsTheSameInBothReadings) {
  const char* program = "G0 X10 Y0\nF600\nG3 X0 Y10 I-10 J0";
  const testing::Conversion standard = Convert(program, "1", "10", kStandard);
  const testing::Conversion legacy = Convert(program, "1", "10", kLegacy, ArcCentreStart::Incremental);
  EXPECT_EQ(standard.Header, legacy.Header);
  EXPECT_EQ(standard.Entries, legacy.Entries);
}

}  // namespace
}  // namespace chordwright
