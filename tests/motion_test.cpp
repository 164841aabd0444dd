// Straight moves, arcs cut into segments, and the running time.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "motion/motion.h"
#include "run/driver.h"
#include "test_support.h"

namespace chordwright {
namespace {

using testing::Convert;
using testing::LastEntry;
using testing::TimeLine;

TEST(StraightMoves, WorkedExampleAndItsTime) {
  testing::Conversion c = Convert("G0 X0 Y0 Z5\nN20 G1 X10 Y5 F300 M8");
  EXPECT_EQ(c.Entries.back(), "N20 G1 F300 X10.0000 Y5.0000 M8");
  EXPECT_EQ(TimeLine(c), "(Total Running Time minimum = 2.24 Seconds. )");  // sqrt(125) * 60 / 300
}

TEST(StraightMoves, LinesAndTheirOutput) {
  const std::pair<const char*, const char*> cases[] = {
      {"G1", "G1"},
      {"G0 X999 Y1", "G0 Y1.0000"},  // the first move starts from 999 on every axis
      {"G0 X0\nG0 X10 F500", "G0 F500 X10.0000"},
      {"G20\nG1 X1 F10", "G1 F254 X25.4000"},
      {"G20\nG1 A90", "G1 A90.0000"},
      {"G0 X10\nG91\nG1 X5", "G1 X5.0000"},
      {"G0 X0\nG1 X10 X20", "G1 X20.0000"},
      {"G0 X5\nG1 G53 X0", "G1 G53 X0.0000"},
      {"G0 X5\nG1 G530 X0", "G1 G53 X0.0000"},
      {"G0 X5\nG1 G90 X10", "G1 G90 X10.0000"},  // X10 continues the move: one G1 a line
      {"G0 X1 Y1\nG0 G43 H1 Z1", "G0 G43 H1 Z1.0000"},
      {"G0 X5\nX1 G17 Y2", "G0 X1.0000 G17 Y2.0000"},
      {"G0 X5\nG1 X1 G0 G90 Y2", "G1 X1.0000 G0 G90 Y2.0000"},  // each G word as written
      {"G0 X5\nG90\nX1 G17", "G0 X1.0000 G17"},
      {"G0 X5\nG90\nG17 X1", "G17 G0 X1.0000"},
      {"G0 X5\nG90 G1 X10", "G90 G1 X10.0000"},
      {"G0 X5\nG01.5 X1", "(G1.5)\n \n(X1)"},  // no straight move: never cut to G1
      {"G0 X5\nG00 X5 Y1", "G0 Y1.0000"},
      {"G0 X0 Y0 Z0 A0 B0 C0\nG1 C1 B2 A3 Z4 Y5 X6", "G1 A3.0000 B2.0000 C1.0000 X6.0000 Y5.0000 Z4.0000"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(LastEntry(in), out) << in;
}

TEST(StraightMoves, IncrementalMovesAdvanceThePosition) {
  EXPECT_EQ(Convert("G0 X0\nG91\nG1 X1\nG1 X1\nG90\nG1 X2").Entries.back(), "G1");
}

TEST(ModalMoves, BareAxisWordsContinueTheMotionCode) {
  const std::pair<const char*, const char*> cases[] = {
      {"G1 X1\nX2 Y2", "G1 X2.0000 Y2.0000"},
      {"G0 X1\nX2", "G0 X2.0000"},
      {"G1 X1\nF200 X2", "F200 G1 X2.0000"},
      {"G1 X1\nN5 Y3", "N5 G1 Y3.0000"},
      {"G1 X1\nG28\nX5", "(X5)"},  // an unknown G code ends the mode
      {"X5 Y5", "(X5)\n \n(Y5)"},  // no motion code yet: kept for the user
      {"G1 X1\nI5", "(I5)"},       // I continues arcs only
  };
  for (const auto& [in, out] : cases) {
    const std::string entry = LastEntry(in, "1", "7");
    EXPECT_EQ(entry.substr(0, std::string(out).size()), out) << in;
    if (std::string(out).empty()) {
      EXPECT_EQ(entry, "") << in;
    }
  }
  // I/J-led line in arc mode: the arc continues.
  EXPECT_EQ(LastEntry("G0 X10 Y0\nG3 X0 Y10 I0 J0\nI0 J0 X-10 Y0", "100", "45"),
            "G1 X-7.0711 Y7.0711\r\nG1 X-10.0000 Y0.0000");
}

// The quarter circle G3 X0 Y10 I0 J0 F500 from X10 Y0, limits 1 mm and 7 degrees.
TEST(Arcs, QuarterCircleWorkedExample) {
  testing::Conversion c = Convert("G0 X10 Y0\nG3 X0 Y10 I0 J0 F500", "1", "7");
  const std::string& e = c.Entries.back();
  EXPECT_EQ(e.substr(0, 46), "F500 \nG1 X9.9518 Y0.9802\r\nG1 X9.8079 Y1.9509\r\n");
  EXPECT_EQ(e.substr(e.size() - 39), "G1 X0.9802 Y9.9518\r\nG1 X0.0000 Y10.0000");
  std::size_t segments = 0;
  for (std::size_t i = e.find("G1"); i != std::string::npos; i = e.find("G1", i + 1)) ++segments;
  EXPECT_EQ(segments, 16u);
  EXPECT_EQ(TimeLine(c), "(Total Running Time minimum = 1.88 Seconds. )");  // 5π * 60 / 500
}

TEST(Arcs, WorkedExamples) {
  struct Case {
    const char* program;
    const char* begins;
    const char* ends;
  };
  const Case cases[] = {
      // Full circle: 52 segments.
      {"G0 X10 Y0\nG2 X10 Y0 I5 J0", "G1 X9.9635 Y-0.6027\r\n", "G1 X10.0000 Y0.0000"},
      // XZ plane, zero sweep: only the comment.
      {"G18\nG0 X10 Z0\nG2 X10 Z0 I5 K0", "(G2 Gives zero arc size)", "(G2 Gives zero arc size)"},
      // XZ and YZ quarter circles end their lines with a line feed alone.
      {"G18\nG0 X10 Z0\nG3 X0 Z10 I0 K0", "G1 X9.9518 Z0.9802\nG1", "G1 X0.0000 Z10.0000"},
      {"G18\nG0 X10 Y0 Z0\nG3 X0 Z10 I0 K0 Y1.6", "G1 X9.9518 Y0.1000 Z0.9802\n", "Y1.6000 Z10.0000"},
      {"G19\nG0 X0 Y10 Z0\nG3 Y0 Z10 J0 K0 X5", "G1 X0.3125 Y9.9518 Z0.9802\n", "G1 X5.0000 Y0.0000 Z10.0000"},
      // Incremental distances and centres.
      {"G0 X10 Y0\nG91 G91.1\nG3 X-10 Y10 I-10 J0", "G1 X-0.0482 Y0.9802\r\nG1 X-0.1440 Y0.9707\r\n", ""},
      // Helical and rotary steps.
      {"G0 X10 Y0 Z0\nG3 X0 Y10 I0 J0 Z-1", "G1 X9.9518 Y0.9802 Z-0.0625\r\n", "G1 X0.0000 Y10.0000 Z-1.0000"},
      {"G0 X10 Y0 A0\nG3 X0 Y10 I0 J0 A90", "G1 X9.9518 Y0.9802 A5.6250\r\nG1 X9.8079 Y1.9509 A11.2500\r\n",
       "Y10.0000 A90.0000"},
      // Incremental A: every segment writes its step, not the angle reached.
      {"G0 X10 Y0 A0\nG91\nG3 X-10 Y10 I0 J0 A90", "G1 X-0.0482 Y0.9802 A5.6250\r\nG1 X-0.1440 Y0.9707 A5.6250\r\n",
       "A5.6250"},
      {"G0 X10 Y0\nG3 X0 Y10 G53 I0 J0", "G1 X9.9518 Y0.9802 G53\r\n", "G1 X0.0000 Y10.0000 G53"},
      {"G18\nG0 X10 Z0\nG3 X0 Z10 I0 K0 G53", "G1 X9.9518 Z0.9802 G53\nG1", "G1 X0.0000 Z10.0000 G53"},
      {"G0 X10 Y0\nN10 G3 X0 Y10 I0 J0 F500", "N10  F500 \nG1 X9.9518 Y0.9802\r\n", ""},
      // Inch feed on the arc line.
      {"G0 X10 Y0\nG20\nG3 X0 Y0.3937 I0 J0 F10", "F254 \n", ""},
      // M3 after the arc words follows the last segment.
      {"G0 X10 Y0\nG3 X0 Y10 I0 J0 M3", "G1 X9.9518", "G1 X0.0000 Y10.0000\r\nM3"},
      // From X10 Y0 about (0,0): the end is on the start circle, at the end point's X.
      {"G0 X10 Y0\nG3 X0 Y5 I0 J0", "G1 X9.9518", "G1 X0.0000 Y10.0000"},
      // Centre words absolute at the start of a run: about (-10, 5), radius 20.6155; the end
      // fits neither centre mode, so the arc ends on its circle at X0.
      {"G0 X10 Y0\nG3 X0 Y10 I-10 J5", "G1", "G1 X0.0000 Y23.0278"},
  };
  for (const Case& c : cases) {
    const std::string e = LastEntry(c.program, "1", "7");
    EXPECT_EQ(e.substr(0, std::string(c.begins).size()), c.begins) << c.program << "\n" << e;
    const std::string ends = c.ends;
    EXPECT_TRUE(e.size() >= ends.size() && e.compare(e.size() - ends.size(), ends.size(), ends) == 0)
        << c.program << "\n"
        << e;
  }
}

// Segment ends come from a cosine and sine turned from one segment to the next where that
// writes what the true ones write. Segment 2297 of this arc of radius 8425 mm ends at
// Y1039.70935 less 2e-10: turned, it would round up to Y1039.7094.
TEST(Arcs, ASegmentEndNearAHalfIsWrittenFromTheTrueSine) {
  ConversionSettings settings;
  settings.Reading = ReadingMode::Standard;
  settings.MaxSegmentLengthText = "0.5";
  settings.MaxAngleText = "10";
  const std::string program = "G21 G17 G90\nG0 X-413.0441 Y607.2923 Z0\nG3 X864.5829 Y1146.5439 I-2626.444876 J8005.870353\n";
  for (const int threads : {1, 2}) {
    SCOPED_TRACE(threads);
    testing::StringSink sink;
    ConvertLines(SplitLines(program), settings, {.Body = &sink, .Threads = threads});
    const std::size_t at = sink.body.find("G1 X653.0681 ");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(sink.body.substr(at, sink.body.find('\r', at) - at), "G1 X653.0681 Y1039.7093");
  }
}

TEST(Arcs, FullCircleHasFiftyTwoSegmentsAndLeavesNoTimeWhenZeroSized) {
  const std::string e = LastEntry("G0 X10 Y0\nG2 X10 Y0 I5 J0", "1", "7");
  EXPECT_EQ(std::count(e.begin(), e.end(), 'G'), 52);
  testing::Conversion xz = Convert("G18\nG0 X10 Z0\nG2 X10 Z0 I5 K0\nG1 X11", "1", "7");
  EXPECT_TRUE(xz.UnknownCodeSeen);
  EXPECT_EQ(TimeLine(xz), "(Total Running Time minimum = 0.60 Seconds. )");  // only G1 X11 from X10
}

// The engine takes no limit that is not a positive number, whoever calls it.
TEST(Arcs, LimitsThatAreNotPositiveEndTheRunBeforeIt) {
  const struct {
    const char *length, *angle, *error;
  } cases[] = {
      {"-1", "-1", kMaxSegmentLengthRefusal},
      {"1", "-7", kMaxAngleRefusal},
      {"0", "10", kMaxSegmentLengthRefusal},
      {"1", "0", kMaxAngleRefusal},
      {"-1e-300", "-1", kMaxSegmentLengthRefusal},
      {"", "10", kMaxSegmentLengthRefusal},
      {"1", "", kMaxAngleRefusal},
  };
  for (const auto& c : cases) {
    const testing::Conversion r = Convert("G0 X10 Y0\nG3 X0 Y10 I0 J0", c.length, c.angle);
    EXPECT_EQ(r.Error, c.error) << c.length << " " << c.angle;
    EXPECT_TRUE(r.Entries.empty());
  }
}

TEST(Arcs, ErrorsEndTheRun) {
  const struct {
    std::string program;
    const char *length, *error;
    const char* angle = "10";
  } cases[] = {
      {"G0 X0 Y0\nG2 X10 Y0 R5", "1", "Invalid floating point operation"},
      {"G0 X0 Y0\nG2 G90 X10 Y0 I5 J0", "1", "Invalid floating point operation"},
      {"G0 X10 Y0\nG91.1\nG3 X0 Y10 I0 J0", "1", "Invalid floating point operation"},
      {"G0 X0\nG1 X10 F0", "1", "Floating point division by zero"},
      {"F0\nG0 X0\nG1 X0", "1", "Invalid floating point operation"},
      {"F0\nG1 X0", "1", "Invalid floating point operation"},  // the first move divides too: no travel
      {"G0 X10 Y0\nG3 X0 Y10 I0 J0 F0", "1", "Floating point division by zero"},
      {"G0 X10 Y0\nG3 X0 Y10 I0 J0", "0.000001", "Arc on line 2 needs more than 1000000 segments"},
      // Half a circle of radius 10 in exactly 1,000,000 segments, and in 1,000,001.
      {"G0 X10 Y0\nG3 X-10 Y0 I0 J0", "0.00003141593", ""},
      {"G0 X10 Y0\nG3 X-10 Y0 I0 J0", "0.00003141592", "Arc on line 2 needs more than 1000000 segments"},
      // Both divisions come before the bound: the angle's overflows (2 pi over 1e-308
      // degrees in radians) although the length's count is already past it.
      {"G2 I1", "0.000001", "Floating point overflow", "1e-308"},
      {"G20\nG0 X1" + std::string(307, '0'), "1", "Floating point overflow"},
  };
  for (const auto& c : cases) EXPECT_EQ(Convert(c.program, c.length, c.angle).Error, c.error) << c.program;
}

// The points an entry writes, on the three linear axes, each axis keeping its value until
// written again; `start` is where the arc begins. Segment lines end in CR LF or, in the XZ
// and YZ planes, in LF.
std::vector<std::array<double, 3>> WrittenPoints(const std::string& entry, std::array<double, 3> start) {
  std::vector<std::array<double, 3>> points{start};
  std::size_t from = 0;
  while (from < entry.size()) {
    std::size_t end = entry.find('\n', from);
    if (end == std::string::npos) end = entry.size();
    const std::string line = entry.substr(from, end - from);
    from = end + 1;
    if (!line.starts_with("G1 ")) continue;
    std::array<double, 3> point = points.back();
    for (std::size_t at = 0; at < line.size(); ++at) {
      const char* axes = "XYZ";
      if (const char* axis = std::strchr(axes, line[at]); axis && *axis)
        point[static_cast<std::size_t>(axis - axes)] = std::strtod(line.c_str() + at + 1, nullptr);
    }
    points.push_back(point);
  }
  return points;
}

// Arcs whose count each limit decides in turn; with a deviation limit, no segment's midpoint
// lies further from the arc than the limit (plus what rounding the written points to 4
// decimals can add: 0.00005 on each axis, 0.0000708 in the plane).
TEST(Arcs, DeviationLimitKeepsEverySegmentNearItsArc) {
  struct Case {
    const char* name;
    std::string program;  // ends with the arc, whose start is `start`
    std::array<double, 3> start;
    int first, second;  // the plane's axes
    double centreFirst, centreSecond, radius;
    const char *length, *angle, *deviation;
    ReadingMode reading;
    int segments;
  };
  using enum ReadingMode;
  const Case cases[] = {
      // Counts: length, angle, deviation (ceil(sweep / (2 acos(1 - deviation / r)))).
      {"full circle r 1: deviation (1, 4, 71)",
       "G0 X1 Y0\nG2 X1 Y0 I0 J0",
       {1, 0, 0},
       0,
       1,
       0,
       0,
       1,
       "10",
       "90",
       "0.001",
       Legacy,
       71},
      {"full circle r 0.5: deviation (4, 36, 158)",
       "G0 X0.5 Y0\nG3 X0.5 Y0 I0 J0",
       {0.5, 0, 0},
       0,
       1,
       0,
       0,
       0.5,
       "1",
       "10",
       "0.0001",
       Legacy,
       158},
      {"45 degrees r 500: deviation (4, 1, 63)",
       "G0 X500 Y0\nG3 X353.5534 Y353.5534 I0 J0",
       {500, 0, 0},
       0,
       1,
       0,
       0,
       500,
       "100",
       "90",
       "0.01",
       Legacy,
       63},
      {"45 degrees r 500: length (79, 1, 20)",
       "G0 X500 Y0\nG3 X353.5534 Y353.5534 I0 J0",
       {500, 0, 0},
       0,
       1,
       0,
       0,
       500,
       "5",
       "90",
       "0.1",
       Legacy,
       79},
      {"10 degrees r 100: deviation (18, 4, 20)",
       "G0 X100 Y0\nG3 X98.4808 Y17.3648 I0 J0",
       {100, 0, 0},
       0,
       1,
       0,
       0,
       100,
       "1",
       "3",
       "0.001",
       Legacy,
       20},
      {"half circle r 1: angle (1, 26, 12)",
       "G0 X1 Y0\nG3 X-1 Y0 I0 J0",
       {1, 0, 0},
       0,
       1,
       0,
       0,
       1,
       "10",
       "7",
       "0.01",
       Legacy,
       26},
      {"XZ full circle r 20: deviation (1, 4, 141)",
       "G18\nG0 X20 Z0\nG2 X20 Z0 I-20 K0",
       {20, 0, 0},
       0,
       2,
       0,
       0,
       20,
       "1000",
       "90",
       "0.005",
       Standard,
       141},
      {"YZ full circle r 250: deviation (158, 36, 249)",
       "G19\nG0 Y250 Z0\nG3 Y250 Z0 J-250 K0",
       {0, 250, 0},
       1,
       2,
       0,
       0,
       250,
       "10",
       "10",
       "0.02",
       Standard,
       249},
      {"YZ full circle r 250: length (315, 36, 249)",
       "G19\nG0 Y250 Z0\nG3 Y250 Z0 J-250 K0",
       {0, 250, 0},
       1,
       2,
       0,
       0,
       250,
       "5",
       "10",
       "0.02",
       Standard,
       315},
      {"helical quarter r 5: deviation (1, 2, 40)",
       "G0 X5 Y0 Z0\nG3 X0 Y5 Z3 I0 J0",
       {5, 0, 0},
       0,
       1,
       0,
       0,
       5,
       "100",
       "45",
       "0.001",
       Legacy,
       40},
      {"q >= 2: the others decide (1, 1, 1)",
       "G0 X1 Y0\nG2 X1 Y0 I0 J0",
       {1, 0, 0},
       0,
       1,
       0,
       0,
       1,
       "10",
       "360",
       "3",
       Legacy,
       1},
  };
  for (const Case& c : cases) {
    const testing::Conversion r =
        Convert(c.program, c.length, c.angle, c.reading, ArcCentreStart::FromReading, c.deviation);
    ASSERT_EQ(r.Error, "") << c.name;
    const std::string& entry = r.Entries.back();
    const auto points = WrittenPoints(entry, c.start);
    EXPECT_EQ(static_cast<int>(points.size()) - 1, c.segments) << c.name << "\n" << entry.substr(0, 300);
    const double allowed = std::strtod(c.deviation, nullptr) + 0.0000708;
    for (std::size_t i = 1; i < points.size(); ++i) {
      const auto& a = points[i - 1];
      const auto& b = points[i];
      const auto f = static_cast<std::size_t>(c.first), s = static_cast<std::size_t>(c.second);
      const double midFirst = (a[f] + b[f]) / 2, midSecond = (a[s] + b[s]) / 2;
      const double off = std::fabs(std::hypot(midFirst - c.centreFirst, midSecond - c.centreSecond) - c.radius);
      ASSERT_LE(off, allowed) << c.name << ": segment " << i;
    }
  }
}

TEST(Arcs, DeviationCountsAtTheirEdges) {
  // No radius asks for nothing; a limit at or past the diameter for one segment; off for nothing.
  EXPECT_EQ(DeviationCeiling(6.283, 0.0, 0.01), 0.0);
  EXPECT_EQ(DeviationCeiling(6.283, 1.0, 2.0), 1.0);
  EXPECT_EQ(DeviationCeiling(6.283, 1.0, 2.5), 1.0);
  EXPECT_EQ(DeviationCeiling(6.283, 1.0, 0.0), 0.0);
  EXPECT_EQ(DeviationCeiling(-3.14159, 1.0, 0.01), 12.0);  // the sweep's size counts, not its sign
  EXPECT_EQ(DeviationCeiling(6.283, 1.0, 1.99), 2.0);
  // The bound holds the deviation's count too, and its division comes before any bound:
  // 1e-17 over a radius of 1 leaves 1 - q = 1, whose acos is 0.
  const struct {
    const char *length, *deviation, *error;
  } cases[] = {
      {"1", "0.000000000001", "Arc on line 2 needs more than 1000000 segments"},
      {"1", "0.000000001", ""},  // 222,144 segments
      {"0.000001", "1e-17", "Floating point division by zero"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Convert("G0 X1 Y0\nG2 X1 Y0 I0 J0", c.length, "10", ReadingMode::Legacy, ArcCentreStart::FromReading,
                      c.deviation)
                  .Error,
              c.error)
        << c.deviation;
}

// Without a deviation limit every output is as it was; with one that asks for no more
// segments than the others, only the header grows.
TEST(Arcs, DeviationOffByDefault) {
  const std::string program = "G0 X10 Y0\nG3 X0 Y10 I0 J0\nG18\nG0 X1 Z0\nG2 X0 Z1 I0 K0\nG1 X5";
  const testing::Conversion plain = Convert(program, "1", "10");
  const testing::Conversion off = Convert(program, "1", "10", ReadingMode::Legacy, ArcCentreStart::FromReading, "");
  EXPECT_EQ(plain.Header, off.Header);
  EXPECT_EQ(plain.Entries, off.Entries);
  EXPECT_EQ(WrittenPoints(plain.Entries[1], {10, 0, 0}).size(), 1u + 16u);
  const testing::Conversion loose = Convert(program, "1", "10", ReadingMode::Legacy, ArcCentreStart::FromReading, "5");
  EXPECT_EQ(plain.Entries, loose.Entries);
}

TEST(RunningTime, Lines) {
  const std::pair<const char*, const char*> cases[] = {
      {"", "(Total Running Time minimum = 0.00 Seconds. )"},
      {"P3725500", "(Total Running Time minimum = 1 Hours, 2 Minutes, 5.50 Seconds. )"},
      {"P3600000", "(Total Running Time minimum = 1 Hours, 0.00 Seconds. )"},
      {"P3605000", "(Total Running Time minimum = 1 Hours, 5.00 Seconds. )"},
      {"P59996", "(Total Running Time minimum = 60.00 Seconds. )"},
      {"G4 P1500", "(Total Running Time minimum = 1.50 Seconds. )"},
      {"G59 P2", "(Total Running Time minimum = 0.00 Seconds. )"},
      // The first straight move is not counted; the second is, from the first's end.
      {"G0 X500\nG0 X400", "(Total Running Time minimum = 1 Minutes, 0.00 Seconds. )"},
      {"F3000\nG0 X500\nG0 X400", "(Total Running Time minimum = 2.00 Seconds. )"},
      // The F of a rapid times the rapid alone; a straight move's F raises the rapid rate.
      {"G0 X0\nG0 X10 F500\nG1 X20", "(Total Running Time minimum = 7.20 Seconds. )"},
      {"G0 X0\nG1 X10 F500\nG0 X20", "(Total Running Time minimum = 2.40 Seconds. )"},
      // An axis not set adds no travel: the first move, and an axis named for the first time.
      {"G0 X0 Y0\nG0 Z5", "(Total Running Time minimum = 0.00 Seconds. )"},
      {"G0 X0\nG1 X10 Y10 F600", "(Total Running Time minimum = 1.00 Seconds. )"},
      {"G0 X0\nG1 X1 A90 F60", "(Total Running Time minimum = 1.00 Seconds. )"},
      // An arc is counted from a start that is set; a first arc has no length that can be
      // told, but the axes it names are set for the straight move after it.
      {"G0 X999 Y999\nG3 X999 Y989 I999 J994 F100", "(Total Running Time minimum = 9.42 Seconds. )"},
      {"G3 X999 Y989 I999 J994 F100", "(Total Running Time minimum = 0.00 Seconds. )"},
      {"G3 X999 Y989 I999 J994 F100\nG1 X989", "(Total Running Time minimum = 6.00 Seconds. )"},
      // The rotary travel times the move when it is the longer.
      {"G0 X0 A0\nG1 X1 A90", "(Total Running Time minimum = 54.00 Seconds. )"},
      {"G20\nF10\nG0 X0\nG1 X1", "(Total Running Time minimum = 6.00 Seconds. )"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TimeLine(Convert(in)), out) << in;
}

// Every segment end lies on the circle, no segment is longer along the arc than the
// length limit or wider than the angle limit, and the last point is at the end angle.
TEST(Arcs, RandomArcsStayWithinBothLimits) {
  std::mt19937_64 random(20261216);
  std::uniform_real_distribution<double> coordinate(-100, 100), radius(0.5, 50), angle(0, 6.283185307179586),
      lengthLimit(0.05, 3), angleLimit(0.5, 45);
  const char* planes[] = {"G17", "G18", "G19"};
  for (int trial = 0; trial < 300; ++trial) {
    const int plane = trial % 3;
    const bool incremental = trial % 4 >= 2, clockwise = trial % 2 == 1;
    const double cx = std::round(coordinate(random)), cy = std::round(coordinate(random)), r = radius(random);
    const double a0 = angle(random), a1 = angle(random), maxLength = lengthLimit(random), maxAngle = angleLimit(random);
    const double sx = cx + r * std::cos(a0), sy = cy + r * std::sin(a0);
    const double ex = cx + r * std::cos(a1), ey = cy + r * std::sin(a1);
    // In-plane axes by plane; the normal axis rises by 2 (a helix).
    const char* first = plane == 2 ? "Y" : "X";
    const char* second = plane == 0 ? "Y" : "Z";
    const char* normal = plane == 0 ? "Z" : plane == 1 ? "Y" : "X";
    const char* ci = plane == 2 ? "J" : "I";
    const char* cj = plane == 0 ? "J" : "K";
    char program[512];
    if (incremental)
      std::snprintf(program, sizeof program,
                    "%s G0 %s%.10f %s%.10f %s0\nG91 G91.1\nG%d %s%.10f %s%.10f %s2 %s%.10f %s%.10f", planes[plane],
                    first, sx, second, sy, normal, clockwise ? 2 : 3, first, ex - sx, second, ey - sy, normal, ci,
                    cx - sx, cj, cy - sy);
    else
      std::snprintf(program, sizeof program, "%s G0 %s%.10f %s%.10f %s0\nG%d %s%.10f %s%.10f %s2 %s%.10f %s%.10f",
                    planes[plane], first, sx, second, sy, normal, clockwise ? 2 : 3, first, ex, second, ey, normal, ci,
                    cx, cj, cy);
    char length[32], degrees[32];
    std::snprintf(length, sizeof length, "%.10f", maxLength);
    std::snprintf(degrees, sizeof degrees, "%.10f", maxAngle);
    const std::string entry = LastEntry(program, length, degrees);
    if (entry.find("zero arc size") != std::string::npos) continue;
    double px = sx, py = sy;
    int segments = 0;
    for (std::size_t at = entry.find("G1"); at != std::string::npos; at = entry.find("G1", at + 1), ++segments) {
      auto value = [&](const char* letter) {
        const std::size_t p = entry.find(std::string(" ") + letter, at);
        return std::strtod(entry.c_str() + p + 2, nullptr);
      };
      double x = value(first), y = value(second);
      if (incremental) x += px, y += py;
      EXPECT_NEAR(std::hypot(x - cx, y - cy), r, 2e-4) << program;
      const double chordAngle = 2 * std::asin(std::min(1.0, std::hypot(x - px, y - py) / (2 * r)));
      EXPECT_LE(chordAngle * r, maxLength + 3e-4) << program;
      EXPECT_LE(chordAngle, maxAngle * M_PI / 180 + 3e-4 / r) << program;
      px = x, py = y;
      if (incremental) {  // incremental words: rounding accumulates, so follow the exact circle
        const double a = std::atan2(py - cy, px - cx);
        px = cx + r * std::cos(a), py = cy + r * std::sin(a);
      }
    }
    EXPECT_GT(segments, 0) << program;
    // The last point lies at the end angle: its first-axis coordinate is the end point's
    // (held to the circle) and its second axis on the end point's side.
    const double expectedFirst = std::clamp(ex, cx - r, cx + r);
    EXPECT_NEAR(px, expectedFirst, 2e-3) << program;
  }
}

}  // namespace
}  // namespace chordwright
