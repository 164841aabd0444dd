#include <gtest/gtest.h>

#include "conversion/word_reader.h"
#include "test_support.h"

namespace chordwright {
namespace {

using testing::LastEntry;

TEST(NormaliseLine, SeparatesNumbersFromFollowingLetters) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"%", "%"},
      {"G1X10.5Y2", "G1 X10.5 Y2"},
      {"N10G01X1.Y2", "N10 G01 X1. Y2"},
      {"1E3", "1 E3"},
      {"G1 X10 Y20", "G1 X10 Y20"},
      {"(a1b2)", "(a1 b2)"},
      {"X1;c", "X1;c"},
      {"x1y2", "x1 y2"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(NormaliseLine(in), out) << in;
}

// Every case: the setup line "G0 X0 Y0 Z0", then the line under test.
TEST(WordReader, SourceLinesAndTheirOutput) {
  const std::pair<const char*, const char*> cases[] = {
      // Words, spaces and case.
      {"G1 X10 Y20", "G1 X10.0000 Y20.0000"},
      {"G1X10Y20", "G1 X10.0000 Y20.0000"},
      {"g1 x10", "G1 X10.0000"},
      {"G1  X1  Y2", "G1 X1.0000 Y2.0000"},
      {"G1 X1 \tY2", "G1 X1.0000 Y2.0000"},
      {"G1 X0", "G1"},  // no move
      {"G1 X1.Y2", "G1 X1.0000 Y2.0000"},
      // Comments.
      {"(The end)", "(The end)"},
      {"G0 X1 (go)", "G0 X1.0000 (GO)"},
      {"(a)G0 X1", "(a)G0 X1.0000"},
      {"(unclosed comment G1 X5", "(unclosed comment G1 X5"},
      {"G0 X1 (unclosed", "G0 X1.0000 (UNCLOSED"},
      {"(ünïcode stays) G0 X1 (ü)", "(ünïcode stays)G0 X1.0000 (ü)"},
      // Semicolon comments.
      {";comment at the start", ";comment at the start"},
      {"G1 X10;go", "G1 X10.0000 ;GO"},
      {"G1 X10 ; go M30", "G1 X10.0000 ; GO M30"},
      {"G1 X10 Y5;", "G1 X10.0000 Y5.0000 ;"},
      // A comment glued to a number ends the number.
      {"G1 X1(pass2)", "G1 X1.0000 (PASS2)"},
      {"G1 Y1(start xy circle)", "G1 Y1.0000 (START XY CIRCLE)"},
      // Tabs between words.
      {"G1\tX1\tY2", "G1 X1.0000 Y2.0000"},
      {"N101\tG20", "N101 G21"},
      {"G1 X5\t(comment)", "G1 X5.0000 (COMMENT)"},
      // A space between letter and number: the number is a word of its own.
      {"G1 X 10", "G1 X10.0000"},
  };
  for (const auto& [in, out] : cases)
    EXPECT_EQ(LastEntry(std::string("G0 X0 Y0 Z0\n") + in), out) << in;
}

TEST(WordReader, TakeFollowingWordStopsAtOtherLetters) {
  Line line;
  BeginLine(line, "G1 X1 Y2 M3");
  ASSERT_TRUE(NextWord(line));
  EXPECT_EQ(line.WordLetter, 'G');
  EXPECT_EQ(line.WordValue, 1.0);
  ASSERT_TRUE(TakeFollowingWord(line, "XY", false, true));
  EXPECT_EQ(line.FollowingLetter, 'X');
  EXPECT_EQ(line.UnitFactor, 25.4);
  ASSERT_TRUE(TakeFollowingWord(line, "XY", false, false));
  EXPECT_EQ(line.FollowingValue, 2.0);
  EXPECT_FALSE(TakeFollowingWord(line, "XY", false, false));
  EXPECT_EQ(line.RestOfLine(), "M3 ");
}

TEST(WordReader, G53AndG530AreTakenWhereAccepted) {
  Line line;
  BeginLine(line, "G1 G530 X1");
  ASSERT_TRUE(NextWord(line));
  EXPECT_FALSE(TakeFollowingWord(line, "X", false, false));
  ASSERT_TRUE(TakeFollowingWord(line, "X", true, false));
  EXPECT_EQ(line.FollowingLetter, 'G');
  EXPECT_EQ(line.FollowingValue, 530.0);
}

TEST(WordReader, TakeCurrentWordLeavesTheRestAsItWas) {
  Line line(ReadingOf(ReadingMode::Standard));
  BeginLine(line, "X 1.50 Y2");
  ASSERT_TRUE(NextWord(line));
  ASSERT_TRUE(TakeCurrentWord(line, true));
  EXPECT_EQ(line.FollowingLetter, 'X');
  EXPECT_EQ(line.FollowingValue, 1.5);
  EXPECT_EQ(line.UnitFactor, 25.4);
  EXPECT_EQ(line.RestOfLine(), "Y2 ");
}

}  // namespace
}  // namespace chordwright

namespace chordwright {
namespace {

// A number too large for a double, in a word of the program, ends the run on its line; it
// never reads as 0. Limit texts and words that do not start with a letter keep their
// fallback.
TEST(WordReader, NumbersTooLargeForADoubleEndTheRun) {
  const std::string big = "1" + std::string(399, '0');
  std::string thousands = "1";
  for (int i = 0; i < 110; ++i) thousands += ",000";  // filtered: 1 and 330 zeros
  struct Case {
    std::string program;
    ReadingMode reading;
    const char* error;
  };
  const Case cases[] = {
      {"G0 X0\nG1 X" + big, ReadingMode::Legacy, "Floating point overflow"},
      {"G0 X0\nG1 X" + big, ReadingMode::Standard, "Floating point overflow"},
      {"G0 X0\nG1 Y1 X" + big, ReadingMode::Legacy, "Floating point overflow"},  // a following word
      {"G0 X0\nG1 X " + big, ReadingMode::Standard, "Floating point overflow"},   // spaced
      {"F" + big, ReadingMode::Legacy, "Floating point overflow"},
      {"Q" + big, ReadingMode::Legacy, "Floating point overflow"},               // an unknown letter
      {"G1 X" + thousands, ReadingMode::Legacy, "Floating point overflow"},      // after filtering
      {"G1 X1e308", ReadingMode::Legacy, ""},  // "1 E308": X1, then E308 kept as a comment
      {"F" + std::string(300, '9'), ReadingMode::Legacy, ""},  // 1E300 is a double
      {"%" + big, ReadingMode::Legacy, ""},  // no letter: dropped unread
  };
  for (const Case& c : cases) {
    const testing::Conversion r = testing::Convert(c.program, "1", "10", c.reading);
    EXPECT_EQ(r.Error, c.error) << c.program.substr(0, 20);
  }
  // A limit text too large for a double is no positive number: refused before the run.
  EXPECT_EQ(testing::Convert("G1 X1", big, big).Error, "Max Segment Length must be a positive number, such as 0.5");
}

// Parameters, expressions and the O-word controls of subroutines and loops end the run on
// their line in both readings, naming the word; never read as numbers ("#1=5" then "X#1"
// once wrote X1.0000, "X[1+2]" X0.0000, "O100 sub" O100 S0). Comments are not looked into,
// except the messages the controller fills in with parameters (DEBUG, PRINT, LOG), and an O
// word with a number alone is a program number.
TEST(WordReader, ParametersExpressionsAndSubroutinesEndTheRun) {
  struct Case {
    std::string program;
    std::int64_t line;  // 0: the run goes on
    std::string word;
  };
  std::vector<Case> cases = {
      {"#1=5\nG1 X#1", 1, "#1=5"},
      {"#<depth> = -2", 1, "#<depth>"},
      {"G0 X0\nG1 X#1", 2, "X#1"},
      {"G0 X0\nG1 F#<feed> X1", 2, "F#<feed>"},
      {"G0 X0\nG1 X[1+2]", 2, "X[1+2]"},
      {"G0 X0\nG1 X-#1", 2, "X-#1"},
      {"G0 X0 Y0\nG2 X10 Y0 I#1 J0", 2, "I#1"},
      {"G0 X0\nG1X#1Y2", 2, "X#1"},  // glued words
      {"G1 X1 (depth) #2=1", 1, "#2=1"},
      {"O100 sub", 1, "O100 sub"},
      {"G0 X0\no100 SUB", 2, "O100 sub"},
      {"O<cut> call", 1, "O<CUT> call"},
      {"O101 if[#1 gt 0]", 1, "if[#1"},  // the parameter is found first
      {"O1234\nG1 X1", 0, ""},
      {"O1234 S1000", 0, ""},
      {"G1 X1 (#1 is the depth [mm])", 0, ""},
      {"G1 X1 ; #1 [mm]", 0, ""},
      {"(O100 sub)", 0, ""},
      // Messages the controller fills in with parameters' values.
      {"G1 X1\n(DEBUG, line #<_line>)", 2, "(DEBUG, line #<_line>)"},
      {"(print , #<_metric>)", 1, "(print , #<_metric>)"},
      {"(LOG,#1)", 1, "(LOG,#1)"},
      {"(MSG, #1 is the depth)", 0, ""},
      {"(DEBUG, no parameter)", 0, ""},
  };
  for (const char* control : {"endsub", "do", "while", "endwhile", "elseif", "else", "endif", "repeat", "endrepeat",
                              "return", "break", "continue"})
    cases.push_back({std::string("O7 ") + control, 1, std::string("O7 ") + control});
  for (const Case& c : cases) {
    for (const ReadingMode reading : {ReadingMode::Legacy, ReadingMode::Standard}) {
      SCOPED_TRACE(c.program + (reading == ReadingMode::Legacy ? " (legacy)" : " (standard)"));
      const testing::Conversion r = testing::Convert(c.program, "1", "10", reading);
      EXPECT_EQ(r.Error, c.line ? kParametersText : "");
      EXPECT_EQ(r.ErrorLine, c.line);
      EXPECT_EQ(r.Cause, c.line ? ErrorCause::ParametersOrSubroutine : ErrorCause::None);
      EXPECT_EQ(r.CauseWord, c.word);
    }
  }
}

}  // namespace
}  // namespace chordwright
