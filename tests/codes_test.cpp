// The modal, setup and machine codes: each line's output, state changes through later moves.
#include <gtest/gtest.h>

#include "test_support.h"

namespace chordwright {
namespace {

using testing::Convert;
using testing::LastEntry;
using testing::TimeLine;

struct Case {
  const char* program;  // the last line is the one under test
  const char* output;
};

void ExpectLastEntries(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(LastEntry(c.program), c.output) << c.program;
}

TEST(PlaneUnitsCompensation, Lines) {
  ExpectLastEntries({
      {"G4", "G4"},
      {"G4 P250", "G4 P250"},
      {"G17.5", "(G17.5)"},  // a code with a fraction is never cut to another
      {"G18", "G18"},
      {"G19", "G19"},
      {"G20", "G21"},
      {"G70", "G21"},
      {"G71", "G21"},
      {"G20 X1", "G21 \n(X1)"},  // X1 is not the unit code's, and no move is in force
      {"G20\nG1 X1", "G1 X25.4000"},
      {"G20 G1 X1", "G21 G1 X25.4000"},
      {"G20\nG21\nG1 X1", "G1 X1.0000"},
      {"G40", "G40"},
      {"G41", "G41"},
      {"G41 D3 P0.5", "G41 D3 P0.5000"},
      {"G20\nG41 D3 P0.5", "G41 D3 P12.7000"},
      {"G42 P1 D2.9", "G42 D2 P1.0000"},
      {"G41.5 D1", "(G41.5)\n D1"},
      {"G41 D1 D2 P3 P4", "G41 D2 P4.0000"},
      {"G41 D0 P0", "G41 D0 P0.0000"},
      {"G41 D99999999999", "G41 D2147483647"},
      {"G41 D-99999999999", "G41 D-2147483648"},
      {"G43 H1.9", "G43 H1"},
      {"G44 H5", "G44 H5"},
      {"G43 Z5 H1", "G43 \n(Z5)\n \n(H1)"},  // the H words end at Z5; no handler takes Z5 and H1
      {"G43.5 H0", "(G43.5)\n \n(H0)"},
      {"G43.1 Z-12.5", "(G43.1)\n \n(Z-12.5)"},
  });
}

TEST(ScalingAndOffsets, Lines) {
  ExpectLastEntries({
      {"G49", "G49"},
      {"G50 X1", "G50 \n(X1)"},
      {"G51 X2 Y2 Z1", "G51 X2.0000 Y2.0000"},
      {"G51", "G51"},
      {"G51 Z0.5 X2", "G51 X2.0000 Z0.5000"},
      {"G20\nG51 X2 A3", "G51 A3.0000 X2.0000"},
      {"G51 X0", "G51 X0.0000"},
      {"G52 X10 Y-5", "G52 X10.0000 Y-5.0000"},
      {"G20\nG52 X10 Y-5", "G52 X254.0000 Y-127.0000"},
      {"G92 X0 Y0 Z0", "G92 X0.0000 Y0.0000 Z0.0000"},
      {"G92", "G92"},
      {"G20\nG92 A45", "G92 A45.0000"},
      {"G92.1 X1", "(G92.1)\n \n(X1)"},
  });
}

// G92 X0 puts the tool at X0 of the program's new coordinates: the move to X10 after it moves.
TEST(ScalingAndOffsets, G92MovesTheTrackedPositionIntoTheNewCoordinates) {
  testing::Conversion c = Convert("G0 X0\nG1 X10\nG92 X0\nG1 X10\nG1 X0");
  EXPECT_EQ(c.Entries[3], "G1 X10.0000");
  EXPECT_EQ(c.Entries[4], "G1 X0.0000");
  EXPECT_EQ(TimeLine(c), "(Total Running Time minimum = 18.00 Seconds. )");
}

TEST(WorkOffsetsPathModesRotation, Lines) {
  ExpectLastEntries({
      {"G54", "G54"},
      {"G55.5", "G55.5"},
      {"G54.1 P2", "G54.1 P2"},  // the P is a dwell at the top level
      {"G59 P2.7", "G59 P2"},
      {"G59 P1 P3", "G59 P3"},
      {"G59", "G59"},
      {"G59.1", "(G59.1)"},
      {"G61.1", "(G61.1)"},
      {"G59 P0", "G59 P0"},
      {"G59 P99999999999", "G59 P2147483647"},
      {"G59 X10 P2", "G59 \n(X10)\n P2"},  // X10 ends the taking: P2 is a top-level dwell
      {"G61", "G61"},
      {"G64 R1", "G64 R1"},
      {"G68 R30 A10 B5", "G68 A10.0000 B5.0000 R30.0000"},
      {"G68 I1 R2", "G68 I1.0000 R2.0000"},
      {"G68 A1 A2", "G68 A2.0000"},
      {"G68", "G68"},
      {"G20\nG68 A1", "G68 A1.0000"},
      {"G68 A10 B5 R30\nG0 X0 Y0\nG1 X1 Y0", "G1 X1.0000"},
  });
  // The P of G59 is no dwell; a P that reaches the top level is.
  EXPECT_EQ(TimeLine(Convert("G59 P2000")), "(Total Running Time minimum = 0.00 Seconds. )");
  EXPECT_EQ(TimeLine(Convert("G59 X10 P2000")), "(Total Running Time minimum = 2.00 Seconds. )");
}

TEST(DistanceModesAndOtherCodes, Lines) {
  ExpectLastEntries({
      {"G90", "G90"},
      {"G90.1", "G90.1"},
      {"G90.10", "G90.1"},
      {"G90.2", "(G90.2)"},
      {"G91", "G91"},
      {"G91.1", "G91.1"},
      {"G91.3", "(G91.3)"},
      {"G093", "G93"},
      {"G94", "G94"},
      {"G98.0", "G98"},
      {"G99.5", "(G99.5)"},
      {"G69", "G69"},
      // Incremental: two G1 X1 lines advance X by 1 each and are written as offsets.
      {"G0 X0\nG91\nG1 X1\nG1 X1", "G1 X1.0000"},
      {"G0 X0\nG91 G90.1\nG1 X1", "G1 X1.0000"},
      {"G0 X0\nG91\nG90.2\nG1 X1\nG1 X1", "G1 X1.0000"},  // G90.2 is no G90: still incremental
  });
  // G91 G90.1 leaves distances incremental and centres absolute.
  EXPECT_EQ(LastEntry("G0 X10 Y0\nG91.1\nG91 G90.1\nG3 X-10 Y10 I0 J0", "100", "90"), "G1 X-10.0000 Y10.0000");
}

TEST(UnknownGCodes, BecomeCommentsAndEndTheModalMove) {
  ExpectLastEntries({
      {"G28", "(G28)"},
      {"G53", "(G53)"},
      {"G28.1", "(G28.1)"},
      {"G-1", "(G-1)"},
      {"G100", "(G100)"},
      {"G100000000000000000000", "(G1E20)"},
      {"G81 X1 Y2 Z-1 R1", "(G81)\n \n(X1)\n \n(Y2)\n \n(Z-1)\n R1"},
      {"G1 X1\nG80\nX2", "(X2)"},
      {"G1 X1 G28 X2", "G1 X1.0000 \n(G28)\n \n(X2)"},
  });
  EXPECT_TRUE(Convert("G28").UnknownCodeSeen);
  EXPECT_FALSE(Convert("G90 G17 G21 G54 G94").UnknownCodeSeen);
}

TEST(MachineWords, Lines) {
  ExpectLastEntries({
      {"F10", "F10"},
      {"G20\nF10", "F254"},
      {"G21\nF10", "F10"},
      {"M3.7", "(M3.7)"},
      {"M-0.5", "(M-0.5)"},
      {"M30.1", "(M30.1)"},
      {"M862.3", "(M862.3)"},
      {"M0 M1 M2 M3 M4 M5 M6 M7 M8 M9 M30 M47 M48 M49 M60", "M0 M1 M2 M3 M4 M5 M6 M7 M8 M9 M30 M47 M48 M49 M60"},
      {"M-1", "(M-1)"},
      {"M100", "(M100)"},
      {"M100.5", "(M100.5)"},
      {"M10 M3", "(M10)\n M3"},
      {"G1 X5 M99", "G1 X5.0000 \n(M99)"},
      {"T2.9", "T2"},
      {"T-1", "T-1"},
      {"T99999999999", "T2147483647"},
      {"N0010", "N10"},
      {"S12000", "S12000"},
      {"O100 D3 R5", "O100 D3 R5"},
      {"P500", "P500"},
      {"% *1=5", ""},  // words that do not start with a letter leave no trace
  });
  EXPECT_TRUE(Convert("M100").UnknownCodeSeen);
  EXPECT_FALSE(Convert("M30").UnknownCodeSeen);
}

// Every word that starts with a letter is accounted for: a letter that no handler takes is
// kept as a comment, as an unknown M code is, and the user is told to check the file.
// Letters that no handler takes: the legacy reading keeps them as comments for the user to
// check; the standard reading writes them in place (lengths as lengths) and notes them.
TEST(UnknownLetters, KeptAsCommentsOrWrittenInPlace) {
  struct Case {
    const char* program;
    const char* legacy;
    const char* standard;
  };
  const Case cases[] = {
      {"H1 Q5 E3 %", "(H1)\n \n(Q5)\n \n(E3)", "H1 Q5.0000 E3"},
      {"L2 U1 V-2 W0.5", "(L2)\n \n(U1)\n \n(V-2)\n \n(W0.5)", "L2 U1 V-2 W0.5"},
      {"e-.5", "(E-0.5)", "E-0.5"},
      {"Q0", "(Q0)", "Q0.0000"},
      {"G20\nQ1 R2 L3", "(Q1)\n R2 \n(L3)", "Q25.4000 R2 L3"},
      // Axis words with no motion code in force.
      {"X5 Y6 Z7 A1 B2 C3", "(X5)\n \n(Y6)\n \n(Z7)\n \n(A1)\n \n(B2)\n \n(C3)",
       "X5.0000 Y6.0000 Z7.0000 A1 B2 C3"},
      // I, J and K outside an arc mode.
      {"G1 X1\nI5 J6 K7", "(I5)\n \n(J6)\n \n(K7)", "I5.0000 J6.0000 K7.0000"},
      {"I1", "(I1)", "I1.0000"},
      // An unknown letter leaves the motion code in force.
      {"G1 X1\nE5 X2", "(E5)\n G1 X2.0000", "E5 G1 X2.0000"},
  };
  for (const Case& c : cases) {
    const testing::Conversion legacy = Convert(c.program, "1", "10", ReadingMode::Legacy);
    ASSERT_FALSE(legacy.Entries.empty()) << c.program;
    EXPECT_EQ(legacy.Entries.back(), c.legacy) << c.program;
    EXPECT_TRUE(legacy.UnknownCodeSeen) << c.program;
    const testing::Conversion standard = Convert(c.program, "1", "10", ReadingMode::Standard);
    ASSERT_FALSE(standard.Entries.empty()) << c.program;
    EXPECT_EQ(standard.Entries.back(), c.standard) << c.program;
    EXPECT_FALSE(standard.UnknownCodeSeen) << c.program;
    EXPECT_FALSE(standard.PassedThrough.empty()) << c.program;
  }
  // Where the readings differ: the standard reading's moves take the extruder's E.
  EXPECT_EQ(Convert("G1 Y10 E2.5", "1", "10", ReadingMode::Legacy).Entries.back(), "G1 Y10.0000 \n(E2.5)");
  EXPECT_EQ(Convert("G1 Y10 E2.5", "1", "10", ReadingMode::Standard).Entries.back(), "G1 Y10.0000 E2.50000");
  // And blanks between a letter and its number.
  EXPECT_EQ(Convert("E 5", "1", "10", ReadingMode::Legacy).Entries.back(), "(E5)");  // "5" is left, dropped
  // A letter without a number ends the run in both readings.
  EXPECT_EQ(Convert("E Q5", "1", "10", ReadingMode::Legacy).Error, "'E' is not a G-code word");
  EXPECT_EQ(Convert("E Q5", "1", "10", ReadingMode::Standard).Error, "'E' is not a G-code word");
  // On a line that runs an arc a letter no handler takes is still kept as a comment, on a
  // line of its own.
  const testing::Conversion arc = Convert("G0 X0 Y0\nG2 X10 Y0 I5 J0 Q3", "100", "90", ReadingMode::Standard);
  EXPECT_EQ(arc.Entries.back(), "G1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000\r\n(Q3)");
  EXPECT_TRUE(arc.UnknownCodeSeen);
}

// The standard reading writes what it does not handle as the program has it, and moves
// nothing for it.
TEST(PassThrough, WritesWhatItDoesNotHandleAsWritten) {
  const std::pair<const char*, const char*> cases[] = {
      // A code without a handler owns its axis words, wherever they stand; no G0/G1 is added.
      {"G0 X0 Y0 Z0\nG28 G91 Z0", "G28 G91 Z0.0000"},
      {"G0 X0 Y0 Z0\nZ1 G30", "Z1.0000 G30"},
      {"G20\nG0 X0 Y0 Z0\nG38.2 Z-1 F10", "G20\r\nG38.2 Z-1 F10\r\nG21"},
      // A code of the motion group goes on through lines of axis words, with no G word added,
      // until a G0-G3.
      {"G0 X0 Y0 Z0\nG38.2 Z-5 F100\nZ-6", "Z-6.0000"},
      {"G0 X0 Y0 Z0\nG38.2 Z-5 F100\nZ-6\nG1 X5", "G1 X5.0000"},
      // Any other leaves the motion mode as it was.
      {"G1 X0 Y0 F100\nG10 L2 P1 X0\nX1 Y3", "G1 X1.0000 Y3.0000"},
      // After homing no axis is known: the next move writes every axis it names.
      {"G0 X5 Y5 Z5\nG28\nG0 X5 Y5 Z5", "G0 X5.0000 Y5.0000 Z5.0000"},
      // The block's own words, wherever they stand.
      {"G0 X0 Y0 Z0\nH1 G43 Z15", "G43 H1 G0 Z15.0000"},
      {"G0 X0 Y0 Z0\nD2 G41 G1 X1", "G41 D2 G1 X1.0000"},
      {"G0 X0 Y0 Z0\nG53 G0 Z-1", "G0 G53 Z-1.0000"},
      {"G0 X0 Y0 Z0\nG53 Z-1", "G0 G53 Z-1.0000"},  // the G0 mode in force moves
      {"G1 X0 Y0 Z0 F100\nG53", "G53"},                 // no move: G53 alone passes through
      // M codes with the rest of their line, exactly as it stands.
      {"M104 S215 ; set temp", "M104 S215 ; set temp"},
      {"M117 Printing 3Dbenchy (part 1)", "M117 Printing 3Dbenchy (part 1)"},
      {"G0 X0 Y0\nG1 X5 M104 S200", "G1 X5.0000 M104 S200"},
      {"N10 M862.3 P \"MK3S\"", "N10 M862.3 P \"MK3S\""},
      // A letter no handler takes, in place.
      {"G0 X0 Y0\nG1 X1 Q3", "G1 X1.0000 Q3.0000"},
      // Comments exactly as written: no blank between a digit and a letter, no case change,
      // a ";" within parentheses ends nothing.
      {"G0 X0 Y0\nG1X1(a;B2c)Y2 ;d3E(f)", "(a;B2c) G1 X1.0000 Y2.0000 ;d3E(f)"},
      // G70 and G71 are lathe cycles to an RS274 controller, not units: the inch program
      // stays in inches after them.
      {"G20\nG0 X0 Z0\nG71 P10 U0.02 W0.01 D.05\nG0 X1", "G0 X25.4000"},
      {"G20\nG71 P10 U0.02", "G20\r\nG71 P10 U0.02\r\nG21"},  // as written, read in inches
  };
  for (const auto& [in, out] : cases) {
    const testing::Conversion c = Convert(in, "1", "10", ReadingMode::Standard);
    ASSERT_EQ(c.Error, "") << in;
    EXPECT_EQ(c.Entries.back(), out) << in;
    EXPECT_FALSE(c.UnknownCodeSeen) << in;
  }
  const std::pair<const char*, const char*> refused[] = {
      {"G0 X0 Y0\nG28\nG2 X10 Y0 I5 J0", "Arc on line 3 starts where the program has not set its position"},
      {"G0 X0 Y0\nG2 X10 Y0 I5 J0\nG38.2 Z-1\nX0 Y0 I-5 J0", ""},  // G38.2 ends the arc mode
      {"G7", "G7 is not supported: it changes how the program's coordinates are read"},
      {"G1 X1 G16", "G16 is not supported: it changes how the program's coordinates are read"},
      {"G18.1", "G18.1 is not supported: it changes how the program's coordinates are read"},
      {"G51.1 X0", "G51.1 is not supported: it changes how the program's coordinates are read"},
  };
  for (const auto& [in, error] : refused) EXPECT_EQ(Convert(in, "1", "10", ReadingMode::Standard).Error, error) << in;
}

TEST(MachineWords, FeedsRaiseTheRapidRateAndDwellsCount) {
  const std::pair<const char*, const char*> cases[] = {
      {"F150\nG0 X0\nG0 X15", "(Total Running Time minimum = 6.00 Seconds. )"},
      {"F50\nG0 X0\nG0 X15", "(Total Running Time minimum = 9.00 Seconds. )"},
      {"G20\nF10\nG0 X0\nG1 X1", "(Total Running Time minimum = 6.00 Seconds. )"},
      {"P500", "(Total Running Time minimum = 0.50 Seconds. )"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(TimeLine(Convert(in)), out) << in;
}

}  // namespace
}  // namespace chordwright
