// Lines that must make the machine do what the original does: the words a line may not hold,
// and where the words of a line that runs more than one output line are written.
#include <gtest/gtest.h>

#include "conversion/error_causes.h"
#include "conversion/word_reader.h"
#include "test_support.h"

namespace chordwright {
namespace {

using testing::Convert;

constexpr ReadingMode kBoth[] = {ReadingMode::Legacy, ReadingMode::Standard};

struct Refusal {
  const char* program;
  const char* error;
  std::int64_t line;
};

// Words the converter cannot read as G-code end the run on their line, in either reading.
TEST(SameMachine, WordsThatAreNoGCodeAreRefused) {
  const Refusal cases[] = {
      {"G0 X0\nPost Process Timed at; 32 Min", "'Post' is not a G-code word", 2},
      {"G0 X0\nE Q5", "'E' is not a G-code word", 2},
      {"G1 X Y5", "'X' is not a G-code word", 1},
      {"G28 W ; home", "'W' is not a G-code word", 1},
      {"G0 X0 (a comment is free text) Y0\nG1 X1 F100 ; so is this", "", 0},
      {"G81 R.1 Z-.5 ^60 L6",
       "^60 is not supported: polar coordinates change how the program's coordinates are read", 1},
      {"G0 X0\nG1 @5 F100", "@5 is not supported: polar coordinates change how the program's coordinates are read", 2},
      {"O<m6remap> sub", kParametersText, 1},
      {"O100 sub", kParametersText, 1},
  };
  for (const ReadingMode reading : kBoth)
    for (const Refusal& c : cases) {
      const testing::Conversion out = Convert(c.program, "1", "10", reading);
      EXPECT_EQ(out.Error, c.error) << c.program;
      EXPECT_EQ(out.ErrorLine, c.line) << c.program;
    }
  EXPECT_EQ(Convert("O<m6remap> sub").CauseWord, "O<M6REMAP> sub");
  EXPECT_EQ(Convert("G0 X0\nPost Process").Cause, ErrorCause::NotAWord);
}

struct Written {
  const char* program;
  const char* entry;  // the last line's, in the standard reading
};

void ExpectLastEntries(std::initializer_list<Written> cases) {
  for (const Written& c : cases) {
    const testing::Conversion out = Convert(c.program, "1", "10", ReadingMode::Standard);
    EXPECT_EQ(out.Error, "") << c.program;
    EXPECT_EQ(out.Entries.empty() ? "(none)" : out.Entries.back(), c.entry) << c.program;
  }
}

// G70 and G71 in the standard reading: lathe cycles, whose P and Q are numbers; without them,
// inch or mm units to an older controller, and refused.
TEST(SameMachine, G70AndG71AreLatheCyclesOrRefused) {
  const Refusal cases[] = {
      {"G0 X0\nG70", "G70 means inch units on some controllers and a lathe cycle on others: write G20/G21", 2},
      {"G71 G90 X1", "G71 means millimetre units on some controllers and a lathe cycle on others: write G20/G21", 1},
  };
  for (const Refusal& c : cases) {
    const testing::Conversion out = Convert(c.program, "1", "10", ReadingMode::Standard);
    EXPECT_EQ(out.Error, c.error) << c.program;
    EXPECT_EQ(out.ErrorLine, c.line) << c.program;
    EXPECT_EQ(out.Cause, ErrorCause::UnitsOrLatheCycle) << c.program;
  }
  EXPECT_EQ(RemedyFor(ConversionError("", ErrorCause::UnitsOrLatheCycle)), Remedy::LegacyReading);
  EXPECT_EQ(Convert("G70", "1", "10", ReadingMode::Legacy).Entries.back(), "G21");
  EXPECT_EQ(Convert("G0 X0 Z0\nG70 P10 Q20", "1", "10", ReadingMode::Standard).Entries.back(), "G70 P10 Q20");
  EXPECT_EQ(Convert("G0 X0 Z0\nG71 Q5 X1", "1", "10", ReadingMode::Standard).Entries.back(), "G71 Q5 X1.0000");
  EXPECT_EQ(Convert("G0 X0 Z0\nG72 P1 Q2.5", "1", "10", ReadingMode::Standard).Entries.back(), "G72 P1 Q2.5");
}

// A line after an N word and a slash is block-deleted too; the N word stays in front, after the
// slash; the position moves with the line as the switch off has it.
TEST(SameMachine, BlockDeleteAfterAnNWord) {
  for (const ReadingMode reading : kBoth) {
    const testing::Conversion out = Convert("G0 X0 Y0\nN10 /G1 X3 F100\nG1 X3 Y1", "1", "10", reading);
    ASSERT_EQ(out.Entries.size(), 3u);
    EXPECT_EQ(out.Entries[1], "/N10 G1 F100 X3.0000");
    EXPECT_EQ(out.Entries[2], "G1 Y1.0000");
  }
}

// An M code without a handler is found as the word reader reads the line, once: not inside
// a comment, nor inside another word; a malformed M word is the code the word reader reads.
TEST(SameMachine, PassedMCodesAreTheWordReadersMWords) {
  const struct {
    const char* program;
    const char* entry;
    const char* passed;  // the codes noted as passed through
  } cases[] = {
      {"G0 X0 ; M100 is a comment", "G0 X0.0000 ; M100 is a comment", ""},
      {"G0 X0 (M100) M3", "G0 X0.0000 (M100)M3", ""},
      {"M3$1", "M3$1", "M31"},
      {"G1X1M101 F100", "G1 X1.0000 M101 F100", "M101"},
      {"m 100 P2", "m 100 P2", "M100"},
  };
  for (const auto& c : cases) {
    const testing::Conversion out = Convert(c.program, "1", "10", ReadingMode::Standard);
    EXPECT_EQ(out.Error, "") << c.program;
    EXPECT_EQ(out.Entries.empty() ? "(none)" : out.Entries.back(), c.entry) << c.program;
    std::string passed;
    for (const PassedThroughUse& use : out.PassedThrough) passed += use.Code;
    EXPECT_EQ(passed, c.passed) << c.program;
  }
}

// On a line with a code passed through that leaves the position known, the line's motion acts
// as on any line; such a code, an M code without a handler and a comment in parentheses act
// before an arc's or a cycle's moves, and are written before them.
TEST(SameMachine, WordsOfAnArcOrCycleLineActBeforeItsMoves) {
  const Written cases[] = {
      {"G0 X0 Y0 Z0\nG61.1 G2 X10 Y0 I5 J0 F100\nG2 X20 Y0 I5 J0",
       "G1 X15.0000 Y5.0000\r\nG1 X20.0000 Y0.0000"},
      {"G0 X0 Y0 Z0\nG61.1 G2 X10 Y0 I5 J0 F100", "G61.1\r\nG1 F100 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
      {"G0 X0 Y0 Z0\nG2 X10 Y0 I5 J0 F100 G61.1", "G61.1\r\nG1 F100 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
      {"G0 X0 Y0 Z0\nG2 X10 Y0 I5 J0 F100\nX0 Y0 I-5 J0 G61.1", "G61.1\r\nG1 X5.0000 Y-5.0000\r\nG1 X0.0000 Y0.0000"},
      {"G0 X0 Y0 Z0\nG97 S2000 M3 G1 X10 F100\nG1 X0", "G1 X0.0000"},
      {"G0 X0 Y0 Z0\nG2 X10 Y0 I5 J0 F100 (MSG, arc starts)",
       "(MSG, arc starts)G1 F100 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
      {"G0 X0 Y0 Z0\nG2 X10 Y0 I5 J0 F100 M100", "M100\r\nG1 F100 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
      {"G0 X0 Y0 Z5\nG96 S100 G81 X1 Y1 Z-1 R1 F100",
       "G96 S100\r\nG61 G0 X1.0000 Y1.0000\r\nG0 Z1.0000\r\nG1 F100 Z-1.0000\r\nG0 Z1.0000\r\nG64"},
      {"G0 X0 Y0 Z5\nG96 S100 G81 X1 Y1 Z-1 R1 F100\nG80\nG0 X0 Y0 Z5", "G0 X0.0000 Y0.0000 Z5.0000"},
      {"G0 X0 Y0 Z5\nG81 X1 Y1 Z-2 R1 F100 S1000 M3 M8",
       "S1000 M3 M8\r\nG61 G0 X1.0000 Y1.0000\r\nG0 Z1.0000\r\nG1 F100 Z-2.0000\r\nG0 Z1.0000\r\nG64"},
      // A code that takes axis words or leaves the position unknown still passes the line through.
      {"G0 X0 Y0 Z0\nG43.1 Z1 G1 X10 F100", "G43.1 Z1.0000 G1 X10.0000 F100"},
  };
  for (const Written& c : cases) {
    const testing::Conversion out = Convert(c.program, "100", "90", ReadingMode::Standard);
    EXPECT_EQ(out.Error, "") << c.program;
    EXPECT_EQ(out.Entries.empty() ? "(none)" : out.Entries.back(), c.entry) << c.program;
  }
}

// In an inch program a line passed through is written as the program has it, between G20 and
// G21: the controller reads its words in inches, as the original's (Q29.5 of G76 is an angle).
TEST(SameMachine, InchLinesPassedThroughAreWrittenInInches) {
  ExpectLastEntries({
      {"G20\nG0 X0 Z0\nG76 P0.05 Z-1 I-.075 J0.008 K0.045 Q29.5 R2 E0.045 L2 (thread)",
       "G20\r\nG76 P0.05 Z-1 I-.075 J0.008 K0.045 Q29.5 R2 E0.045 L2 (thread)\r\nG21"},
      {"G20\nG96 S200 D1000 M3", "G20\r\nG96 S200 D1000 M3\r\nG21"},
      {"G21\nG96 S200 D1000 M3", "G96 S200 D1000 M3"},
      {"G20\nG0 X0 Y0\nG1 X1 F10 M100 P1", "G1 F254 X25.4000 M100 P1"},
  });
}

// G80, G98 and G99 are written as they stand, so that the codes after them read the same.
TEST(SameMachine, CycleCodesAreWrittenAsTheyStand) {
  ExpectLastEntries({
      {"G00 G18 G20 G40 G80 G99", "G0 G18 G21 G40 G80 G99"},
      {"G98", "G98"},
      {"G80", "G80"},
      {"G0 G80 X1", "G0 G80 X1.0000"},
  });
}

}  // namespace
}  // namespace chordwright
