// The standard reading's blocks (a line that runs an arc acts as one block), comments between
// a move's words, and the extruder axis E moving with an arc's segments.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "test_support.h"

namespace chordwright {
namespace {

using testing::Convert;
constexpr ReadingMode kStandard = ReadingMode::Standard;
constexpr ReadingMode kLegacy = ReadingMode::Legacy;

std::string LastOf(std::string_view program, ReadingMode reading, std::string length = "100",
                   std::string angle = "90") {
  const testing::Conversion c = Convert(program, std::move(length), std::move(angle), reading);
  if (!c.Error.empty()) return "error: " + c.Error;
  return c.Entries.empty() ? std::string() : c.Entries.back();
}

// Which lines act as one block, and in what order their words then act.
TEST(Block, OnlyALineThatRunsAnArcIsPutInOrder) {
  struct Case {
    const char* program;
    const char* standard;
  };
  const Case cases[] = {
      // A G2 or G3 word: settings first, on a line of their own, stopping M words last, N in
      // front; the feed on the first segment line, after its G1.
      {"G0 X0 Y0\nN5 G2 X10 Y0 I5 J0 S500 F1000 T2 M3 M5 M30",
       "N5 S500 T2 M3 M5\r\nG1 F1000 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000\r\nM30"},
      {"G0 X0 Y0\nG3 X10 Y0 I5 J0 M1 M8 (coolant)", "(coolant)M8\r\nG1 X5.0000 Y-5.0000\r\nG1 X10.0000 Y0.0000\r\nM1"},
      {"G0 X0 Y0\ng02 x10 y0 i5 j0 s7", "S7\r\nG1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
      // An arc mode continued by an axis word, by a centre word, by R.
      {"G0 X0 Y0\nG2 X10 Y0 I5 J0\nX0 Y0 I-5 J0 F200", "G1 F200 X5.0000 Y-5.0000\r\nG1 X0.0000 Y0.0000"},
      {"G0 X0 Y0\nG2 X10 Y0 I5 J0\nI-5 J0 X0 Y0 S9", "S9\r\nG1 X5.0000 Y-5.0000\r\nG1 X0.0000 Y0.0000"},
      {"G0 X0 Y0\nG2 X10 Y0 I5 J0\nR5 X0 Y0 F300", "G1 F300 X5.0000 Y-5.0000\r\nG1 X0.0000 Y0.0000"},
      // No arc: read as before, in its order.
      {"G0 X0 Y0\nG1 X10 F100 S5 M3", "G1 F100 X10.0000 S5 M3"},
      {"G0 X0 Y0\nG2 X10 Y0 I5 J0\nG1 X0 F100 M3", "G1 F100 X0.0000 M3"},
      {"G0 X0 Y0\nG2 X10 Y0 I5 J0\nG92 X0 Y0 F100", "G92 X0.0000 Y0.0000 F100"},
      {"G0 X0 Y0\nG2 X10 Y0 I5 J0\nG51 X2 S3", "G51 X2.0000 S3"},
      {"G0 X0 Y0\nG2 X10 Y0 I5 J0\nG68 R45 F100", "G68 R45.0000 F100"},
      // G28 leaves the arc mode in force and the position unknown: no arc can follow.
      {"G0 X0 Y0\nG2 X10 Y0 I5 J0\nG28\nX0 F100",
       "error: Arc on line 4 starts where the program has not set its position"},
  };
  for (const Case& c : cases) EXPECT_EQ(LastOf(c.program, kStandard), c.standard) << c.program;
  // The legacy reading reads every line in its order.
  EXPECT_EQ(LastOf(cases[0].program, kLegacy),
            "N5 G1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000\r\nS500 F1000 T2 M3 M5 M30");
}

// The arc runs, and is timed, at the feed its block gives; that F is written once.
TEST(Block, TheArcRunsAtItsBlocksFeed) {
  // A half circle of radius 5 (15.708 mm) at 1000 mm/min: 0.94 s, not 9.42 s at 100.
  const testing::Conversion c = Convert("G1 X0 Y0 F1000\nF100\nG2 X10 Y0 I5 J0 F1000", "100", "90", kStandard);
  EXPECT_EQ(testing::TimeLine(c), "(Total Running Time minimum = 0.94 Seconds. )");
  EXPECT_EQ(c.Entries.back(), "G1 F1000 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000");
}

// A comment between a move's words is written where it stands and the taking goes on; a
// comment after its last word stays after it.
TEST(Block, CommentsBetweenAMovesWords) {
  const std::pair<const char*, const char*> cases[] = {
      {"G0 X0 Y0\nG17 G2 (270 360) I5 J0 X10 Y0", "G17 (270 360) G1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
      {"G0 X0 Y0\nG2 X10 (a) (b) Y0 I5 (c) J0", "(a) (b) (c) G1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
      {"G0 X0 Y0\nG1 X5 (side) Y5", "(side) G1 X5.0000 Y5.0000"},
      {"G0 X0 Y0\nG1 (first) X5", "(first) G1 X5.0000"},
      {"G0 X0 Y0\nG1 X5 (last)", "G1 X5.0000 (last)"},
      {"G0 X0 Y0\nG1 X5 (then) M3", "G1 X5.0000 (then)M3"},
      {"G0 X0 Y0\nG1 X5 (open Y5", "G1 X5.0000 (open Y5"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(LastOf(in, kStandard), out) << in;
  EXPECT_EQ(LastOf("G0 X0 Y0\nG17 G2 (270 360) I5 J0 X10 Y0", kLegacy), "error: Invalid floating point operation");
}

// Whole E texts (5 decimals, as written) in units of 0.00001.
std::int64_t Units(std::string_view text) {
  std::int64_t sign = 1, units = 0;
  int decimals = -1;
  for (char c : text) {
    if (c == '-') sign = -1;
    if (c == '.') decimals = 0;
    if (c < '0' || c > '9') continue;
    units = units * 10 + (c - '0');
    if (decimals >= 0) ++decimals;
  }
  for (; decimals < 5; ++decimals) units *= 10;
  return sign * units;
}

// The E words of an output text, in order, and whether every G1 line has one.
std::vector<std::int64_t> EWordsOf(const std::string& text, int* g1WithoutE = nullptr) {
  std::vector<std::int64_t> words;
  std::size_t from = 0;
  while (from < text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    from = end + 1;
    line = line.substr(0, std::min(line.find('('), line.find(';')));
    const std::size_t e = line.find(" E");
    if (e != std::string::npos) {
      const std::size_t stop = line.find_first_of(" \r", e + 2);
      words.push_back(Units(line.substr(e + 2, stop == std::string::npos ? std::string::npos : stop - e - 2)));
    } else if (g1WithoutE && line.rfind("G1 X", 0) == 0) {
      ++*g1WithoutE;
    }
  }
  return words;
}

// Relative E: the segments' E words add up exactly to the arc's E as 5 decimals write it,
// every segment writes one, and none differs from E/n by more than a last digit.
TEST(Extruder, RelativeSharesOfAnArcAddUpToItsE) {
  struct Case {
    const char* e;
    const char* length;  // the segment count follows from it: half circle of radius 5
    std::int64_t total;
    std::size_t segments;
  };
  const Case cases[] = {
      {"1", "5.3", 100000, 3},           {"-0.7", "5.3", -70000, 3},
      {"0.00007", "1.6", 7, 10},         {"123.456789", "2.3", 12345679, 7},
      {"0.333333333", "0.16", 33333, 99}, {"2.000006", "5.3", 200001, 3},
  };
  for (const Case& c : cases) {
    const std::string program = std::string("M83\nG0 X0 Y0\nG2 X10 Y0 I5 J0 E") + c.e;
    const std::string last = LastOf(program, kStandard, c.length, "180");
    int withoutE = 0;
    const std::vector<std::int64_t> words = EWordsOf(last, &withoutE);
    EXPECT_EQ(words.size(), c.segments) << c.e << "\n" << last;
    EXPECT_EQ(withoutE, 0) << c.e;
    std::int64_t sum = 0;
    for (std::int64_t w : words) sum += w;
    EXPECT_EQ(sum, c.total) << c.e << "\n" << last;
    for (std::int64_t w : words) {
      const std::int64_t floorShare = c.total / static_cast<std::int64_t>(c.segments);
      EXPECT_LE(std::abs(w - floorShare), 1) << c.e << "\n" << last;
    }
  }
}

// Absolute E: segment k of n at E0 + (E1 - E0)k/n, the last exactly at E1, whatever G91 says.
TEST(Extruder, AbsolutePositionsOfAnArc) {
  const std::pair<const char*, const char*> cases[] = {
      {"G92 E1\nG0 X0 Y0\nG2 X10 Y0 I5 J0 E2",
       "G1 X1.4645 Y3.5355 E1.25000\r\nG1 X5.0000 Y5.0000 E1.50000\r\nG1 X8.5355 Y3.5355 E1.75000\r\n"
       "G1 X10.0000 Y0.0000 E2.00000"},
      {"G92 E0\nG0 X0 Y0\nG2 X10 Y0 I5 J0 E0.1",
       "G1 X1.4645 Y3.5355 E0.02500\r\nG1 X5.0000 Y5.0000 E0.05000\r\nG1 X8.5355 Y3.5355 E0.07500\r\n"
       "G1 X10.0000 Y0.0000 E0.10000"},
      // Incremental axes leave E absolute.
      {"G92 E3\nG0 X0 Y0\nG91\nG3 X10 Y0 I5 J0 E1",
       "G1 X1.4645 Y-3.5355 E2.50000\r\nG1 X3.5355 Y-1.4645 E2.00000\r\nG1 X3.5355 Y1.4645 E1.50000\r\n"
       "G1 X1.4645 Y3.5355 E1.00000"},
      // Back to absolute E after a relative arc: the relative E was added to the position
      // (2 + 4), so the next arc runs from E6.
      {"G0 X10 Y0\nG92 E2\nM83\nG3 X-10 Y0 I-10 J0 E4\nM82\nG3 X10 Y0 I10 J0 E10",
       "G1 X-7.0711 Y-7.0711 E7.00000\r\nG1 X0.0000 Y-10.0000 E8.00000\r\nG1 X7.0711 Y-7.0711 E9.00000\r\n"
       "G1 X10.0000 Y0.0000 E10.00000"},
      // The same after a relative straight move: it too adds its E to the position.
      {"G0 X10 Y0\nG92 E2\nM83\nG1 X-10 E4\nM82\nG3 X10 Y0 I10 J0 E10",
       "G1 X-7.0711 Y-7.0711 E7.00000\r\nG1 X0.0000 Y-10.0000 E8.00000\r\nG1 X7.0711 Y-7.0711 E9.00000\r\n"
       "G1 X10.0000 Y0.0000 E10.00000"},
      // A straight move writes its E as given, 5 decimals, in mm.
      {"G1 X1 E0.123456", "G1 X1.0000 E0.12346"},
      {"G20\nG1 X1 E0.1", "G1 X25.4000 E2.54000"},
      {"M83\nG1 X1 E-0.5\nM82\nG1 E2", "G1 E2.00000"},
      {"G92 E7.5", "G92 E7.50000"},
      {"M82 M83", "M82 M83"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(LastOf(in, kStandard, "100", "45"), out) << in;
  // The legacy reading keeps E and M82/M83 as codes it does not know.
  EXPECT_EQ(LastOf("G1 X1 E0.1", kLegacy), "G1 X1.0000 \n(E0.1)");
  EXPECT_EQ(LastOf("M83", kLegacy), "(M83)");
  EXPECT_EQ(LastOf("G92 E7.5", kLegacy), "G92 \n(E7.5)");
}

// The printer program of the golden files: its extrusion on every segment, and the total
// extrusion of the output equal to the input's to 5 decimals.
TEST(Extruder, PrinterProgramKeepsItsTotalExtrusion) {
  const std::filesystem::path input = std::filesystem::path(CHORDWRIGHT_GOLDEN_DIR) / "printer-arcs" / "input.nc";
  std::ifstream in(input, std::ios::binary);
  const std::string program((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(program.empty());
  const testing::Conversion c = Convert(program, "1", "10", kStandard);
  ASSERT_EQ(c.Error, "");
  std::string body;
  for (const std::string& entry : c.Entries) body += entry + "\n";
  int withoutE = 0;
  std::int64_t outputTotal = 0, inputTotal = 0;
  for (std::int64_t w : EWordsOf(body, &withoutE)) outputTotal += w;
  for (std::int64_t w : EWordsOf(program)) inputTotal += w;
  EXPECT_EQ(withoutE, 0);  // every G1 with X (every segment) extrudes in this program
  EXPECT_EQ(outputTotal, inputTotal);
  EXPECT_EQ(inputTotal, 1727195);  // 17.27195 mm of filament
}

}  // namespace
}  // namespace chordwright
