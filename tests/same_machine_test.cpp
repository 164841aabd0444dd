// What a controller does with the original program, the converted program makes it do: arcs
// refused where RS274 controllers refuse them, their turns and spirals, and the position
// followed through offsets and machine-coordinate moves. Expected values worked out by hand
// and checked with LinuxCNC 2.9's interpreter on both programs.
#include <gtest/gtest.h>

#include "test_support.h"

namespace chordwright {
namespace {

using testing::Convert;

constexpr ReadingMode kLegacy = ReadingMode::Legacy;
constexpr ReadingMode kStandard = ReadingMode::Standard;

// The last entry of a program, or "error: " and the error text (limits 100 mm, 90 degrees).
std::string Last(std::string_view program, ReadingMode reading = kStandard) {
  testing::Conversion c = Convert(program, "100", "90", reading);
  if (!c.Error.empty()) return "error: " + c.Error;
  return c.Entries.empty() ? std::string() : c.Entries.back();
}

struct Case {
  const char* program;
  const char* last;
};


template <std::size_t N>
void ExpectLast(const Case (&cases)[N], ReadingMode reading = kStandard) {
  for (const Case& c : cases) EXPECT_EQ(Last(c.program, reading), c.last) << c.program;
}

TEST(SameMachine, ArcsRefusedWhereTheirStartIsNotKnown) {
  // A helix whose third axis was never set climbs from nowhere: refused in both readings.
  const Case cases[] = {
      {"G0 X0 Y0\nG2 X10 Y0 Z0 I5 J0 F100", "error: Arc on line 2 starts where the program has not set its position"},
      {"G0 X0 Y0\nG91\nG2 X10 Y0 Z-1 I5 J0 F100",
       "error: Arc on line 3 starts where the program has not set its position"},
      {"G18\nG0 X0 Z0\nG2 X10 Z0 Y1 I5 K0", "error: Arc on line 3 starts where the program has not set its position"},
      // Set, or not named: the arc runs.
      {"G0 X0 Y0 Z0\nG2 X10 Y0 Z-1 I5 J0 F100", "G1 F100 X5.0000 Y5.0000 Z-0.5000\r\nG1 X10.0000 Y0.0000 Z-1.0000"},
      {"G0 X0 Y0\nG2 X10 Y0 I5 J0 F100", "G1 F100 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
  };
  ExpectLast(cases);
  EXPECT_EQ(Last("G0 X0 Y0\nG2 X10 Y0 Z0 I0 J0 F100", kLegacy),
            "error: Arc on line 2 starts where the program has not set its position");
}

TEST(SameMachine, ArcWithoutCentreWords) {
  const Case cases[] = {
      {"G0 X0 Y0\nG02 X1 Y1", "error: Arc on line 2 has no centre: give I, J, K or R"},
      {"G0 X0 Y0\nG2 X1 Y1\nG3 X2 Y2", "error: Arc on line 2 has no centre: give I, J, K or R"},
      {"G0 X0 Y0\nG2 X10 Y0 I5\nX0 Y0", "error: Arc on line 3 has no centre: give I, J, K or R"},
  };
  ExpectLast(cases);
  const testing::Conversion c = Convert("G0 X0 Y0\nG2 X1 Y1", "1", "10", kStandard);
  EXPECT_EQ(c.Cause, ErrorCause::ArcWithoutCentre);
}

// P on an arc line: its number of turns, the helix spread over all of them.
TEST(SameMachine, ArcTurns) {
  const Case cases[] = {
      {"G0 X0 Y0\nG2 X10 Y0 I5 J0 P2",
       "G1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000\r\nG1 X5.0000 Y-5.0000\r\nG1 X0.0000 Y0.0000\r\n"
       "G1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
      {"G0 X0 Y0 Z0\nG2 X0 Y0 Z-3 I5 J0 P3",
       "G1 X5.0000 Y5.0000 Z-0.2500\r\nG1 X10.0000 Y0.0000 Z-0.5000\r\nG1 X5.0000 Y-5.0000 Z-0.7500\r\n"
       "G1 X0.0000 Y0.0000 Z-1.0000\r\nG1 X5.0000 Y5.0000 Z-1.2500\r\nG1 X10.0000 Y0.0000 Z-1.5000\r\n"
       "G1 X5.0000 Y-5.0000 Z-1.7500\r\nG1 X0.0000 Y0.0000 Z-2.0000\r\nG1 X5.0000 Y5.0000 Z-2.2500\r\n"
       "G1 X10.0000 Y0.0000 Z-2.5000\r\nG1 X5.0000 Y-5.0000 Z-2.7500\r\nG1 X0.0000 Y0.0000 Z-3.0000"},
      {"G0 X0 Y0\nG3 X10 Y0 I5 J0 P1", "G1 X5.0000 Y-5.0000\r\nG1 X10.0000 Y0.0000"},
      // LinuxCNC refuses any other P on an arc.
      {"G0 X0 Y0\nG2 X10 Y0 I5 J0 P0", "error: Arc on line 2 has P0: P gives its turns, a whole number from 1"},
      {"G0 X0 Y0\nG2 X10 Y0 I5 J0 P1.5", "error: Arc on line 2 has P1.5: P gives its turns, a whole number from 1"},
  };
  ExpectLast(cases);
  // The running time counts every turn: half a circle and a whole one, 47.1239 mm at 100 mm/min.
  const testing::Conversion c = Convert("F100\nG0 X0 Y0\nG2 X10 Y0 I5 J0 P2", "1", "10", kStandard);
  EXPECT_NE(c.Header.find("28.27 Seconds"), std::string::npos) << c.Header;
}

// The end off the start circle: refused where LinuxCNC refuses it, else a spiral.
TEST(SameMachine, RadiusMismatch) {
  const Case cases[] = {
      {"G0 X0 Y0\nG2 X10 Y0 I2 J0",
       "error: Arc on line 2 ends 6.0000 mm off its circle (radius 2.0000 at its start, 8.0000 at its end): more "
       "than a controller accepts"},
      // 0.03 mm on a radius of 5: over both 0.0283 mm and 0.1 %.
      {"G0 X0 Y0\nG2 X10.03 Y0 I5 J0",
       "error: Arc on line 2 ends 0.0300 mm off its circle (radius 5.0000 at its start, 5.0300 at its end): more "
       "than a controller accepts"},
      // 0.02 mm: within; the radius grows evenly, 5.01 at the half.
      {"G0 X0 Y0\nG2 X10.02 Y0 I5 J0", "G1 X5.0000 Y5.0100\r\nG1 X10.0200 Y0.0000"},
      // 0.035 mm on a radius of 40: over 0.0283 mm but under 0.1 %; 0.045 mm is over both.
      {"G0 X0 Y0\nG2 X80.035 Y0 I40 J0", "G1 X40.0000 Y40.0175\r\nG1 X80.0350 Y0.0000"},
      {"G0 X0 Y0\nG2 X80.045 Y0 I40 J0",
       "error: Arc on line 2 ends 0.0450 mm off its circle (radius 40.0000 at its start, 40.0450 at its end): more "
       "than a controller accepts"},
      // An inch program has the inch tolerance: 0.0022 in is within 0.002 x 2^0.5 in.
      {"G20\nG0 X0 Y0\nG2 X1.0022 Y0 I0.5 J0",
       "G1 X12.7000 Y12.7279\r\nG1 X25.4559 Y0.0000"},
      {"G0 X0 Y0\nG2 X10 Y0 I0.001 J0",
       "error: Arc on line 2 has no radius: its centre is where it starts or ends"},
  };
  ExpectLast(cases);
  // The legacy reading keeps its own: the arc on the start circle, a note.
  EXPECT_EQ(Last("G0 X0 Y0\nG90.1\nG2 X10 Y0 I2 J0", kLegacy).substr(0, 3), "G1 ");
}

// The position in the program's current coordinates through G92, G52, G92.1-G92.3, G10 L2
// and L20 and a change of coordinate system, where the program gives the offsets; where only
// the controller knows them, the axes concerned are not known (the next arc from them is
// refused, the next move writes every axis it names).
TEST(SameMachine, OffsetsMoveThePosition) {
  constexpr const char* kNotSet3 = "error: Arc on line 3 starts where the program has not set its position";
  constexpr const char* kNotSet4 = "error: Arc on line 4 starts where the program has not set its position";
  const Case cases[] = {
      {"G0 X1 Y2 Z3\nG92 X0 Y0 Z0\nG0 X1 Y2 Z3", "G0 X1.0000 Y2.0000 Z3.0000"},
      {"G0 X0 Y0\nG92 X10 Y0\nG2 X0 Y-10 I-10 J0 F100", "G1 F100 X0.0000 Y-10.0000"},
      {"G0 X1 Y2 Z3\nG92 X0\nG2 X10 Y2 I5 J0", "G1 X5.0000 Y7.0000\r\nG1 X10.0000 Y2.0000"},
      // G52 replaces an offset that only the controller knew, until G92.1 clears it.
      {"G0 X10 Y0\nG52 X10\nG2 X10 Y0 I5 J0", kNotSet3},
      {"G92.1\nG0 X10 Y0\nG52 X10\nG2 X10 Y0 I5 J0", "G1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
      {"G92.1\nG0 X1\nG92 X0\nG92.1\nG1 X1 F100", "G1 F100"},
      {"G0 X1\nG92 X0\nG92.1\nG1 X1 F100", "G1 F100 X1.0000"},
      {"G92.1\nG0 X1\nG92 X0\nG92.2\nG1 X1 F100", "G1 F100"},
      {"G92.1\nG0 X1\nG92 X0\nG92.2\nG92.3\nG1 X0 F100", "G1 F100"},
      {"G0 X1\nG92.3\nG1 X1 F100", "G1 F100 X1.0000"},
      // A change of system: both offsets given (and no rotation) or the position is not known.
      {"G54\nG10 L2 P1 X0 Y0 Z0 R0\nG10 L2 P2 X10 Y0 Z0 R0\nG0 X0 Y0 Z0\nG55\nG2 X-10 Y10 I0 J5",
       "G1 X-15.0000 Y5.0000\r\nG1 X-10.0000 Y10.0000"},
      {"G54\nG10 L2 P1 X0 Y0 Z0\nG10 L2 P2 X10 Y0 Z0\nG0 X0 Y0 Z0\nG55\nG2 X-10 Y10 I0 J5",
       "error: Arc on line 6 starts where the program has not set its position"},
      {"G54\nG10 L2 P1 X0 Y0 Z0 R0\nG0 X0 Y0 Z0\nG55\nG2 X-10 Y10 I0 J5",
       "error: Arc on line 5 starts where the program has not set its position"},
      {"G0 X0 Y0\nG55\nG2 X10 Y0 I5 J0", kNotSet3},
      {"G0 X0 Y0\nG59.3\nG2 X10 Y0 I5 J0", kNotSet3},
      {"G0 X0 Y0\nG54\nG54\nG0 X0 Y0", "G0 X0.0000 Y0.0000"},
      // G10 on the system in force, or on one that may be.
      {"G54\nG0 X0 Y0 Z0\nG10 L20 P1 X3 Y4\nG2 X3 Y14 I0 J5", "G1 X-2.0000 Y9.0000\r\nG1 X3.0000 Y14.0000"},
      {"G54\nG10 L2 P1 X0 Y0 Z0 R0\nG0 X0 Y0 Z0\nG10 L2 P0 X2 Y0\nG2 X8 Y0 I5 J0",
       "G1 X3.0000 Y5.0000\r\nG1 X8.0000 Y0.0000"},
      {"G54\nG0 X0 Y0 Z0\nG10 L2 P1 X2\nG2 X10 Y0 I5 J0", kNotSet4},
      {"G54\nG0 X0 Y0 Z0\nG10 L2 P2 X5\nG2 X10 Y0 I5 J0", "G1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
      {"G0 X0 Y0 Z0\nG10 L2 P2 X5\nG2 X10 Y0 I5 J0", kNotSet3},
      {"G54\nG0 X0 Y0 Z0\nG10 L1 P1 R1\nG2 X10 Y0 I5 J0", kNotSet4},
  };
  ExpectLast(cases);
  // The legacy reading follows G92 and G52 too.
  const Case legacy[] = {
      {"G0 X1 Y2 Z3\nG92 X0 Y0 Z0\nG0 X1 Y2 Z3", "G0 X1.0000 Y2.0000 Z3.0000"},
      {"G0 X1 Y2\nG52 X5\nG0 X1 Y2", "G0 X1.0000"},
      {"G0 X0 Y0\nG52 X5\nG2 X10 Y0 I5 J0", kNotSet3},
  };
  ExpectLast(legacy, kLegacy);
}

// A G53 move is in machine coordinates: written with every word it has, and the axes it
// names are not known after it.
TEST(SameMachine, MachineCoordinateMoves) {
  const testing::Conversion c =
      Convert("G10 L2 P1 X5 Y5\nG0 X0 Y0 Z0\nG53 G1 X0 Y0 F300\nG0 X0 Y0", "1", "10", kStandard);
  ASSERT_EQ(c.Error, "");
  EXPECT_EQ(c.Entries[2], "G1 F300 G53 X0.0000 Y0.0000");
  EXPECT_EQ(c.Entries[3], "G0 X0.0000 Y0.0000");
  const Case cases[] = {
      {"G0 X0 Y0 Z0\nG53 G0 Z0\nG0 Z0", "G0 Z0.0000"},
      {"G0 X0 Y0 Z0\nG53 G0 Z0\nG0 X1 Y0 Z0", "G0 X1.0000 Z0.0000"},
      {"G0 X0 Y0 Z0\nG53 G0 X0\nG2 X10 Y0 I5 J0", "error: Arc on line 3 starts where the program has not set its position"},
      {"G0 X0 Y0 Z0\nG53 G0 Z0\nG2 X10 Y0 I5 J0", "G1 X5.0000 Y5.0000\r\nG1 X10.0000 Y0.0000"},
  };
  ExpectLast(cases);
  EXPECT_EQ(Last("G0 X0 Y0 Z0\nG0 G53 Z0\nG0 Z0", kLegacy), "G0 Z0.0000");
}

// Probing, threading and splines leave the position unknown, as homing does.
TEST(SameMachine, FractionalCodesLeaveThePositionUnknown) {
  for (const char* code : {"G38.2 Z-1 F10", "G38.3 Z-1 F10", "G38.4 Z-1 F10", "G38.5 Z-1 F10", "G33.1 Z-1 K1",
                           "G5.1 X1 I1 J1 P1 Q1", "G5.2 X1 Y1 P1", "G92.2", "G30"}) {
    const std::string program = std::string("G0 X5 Y5 Z5\n") + code + "\nG0 X5 Y5 Z5";
    EXPECT_EQ(Last(program), "G0 X5.0000 Y5.0000 Z5.0000") << code;
  }
}

// Inverse time (G93): every segment carries its own F, F x the count, so that the segments
// take the arc's 1/F minutes; F is never converted from inches; each move takes 1/F minutes.
TEST(SameMachine, InverseTime) {
  const Case cases[] = {
      {"G0 X5 Y0\nG93\nG2 X15 Y0 I5 J0 F2", "G1 X10.0000 Y5.0000 F4\r\nG1 X15.0000 Y0.0000 F4"},
      {"G20\nG0 X0.5 Y0\nG93\nG2 X1.5 Y0 I0.5 J0 F2", "G1 X25.4000 Y12.7000 F4\r\nG1 X38.1000 Y0.0000 F4"},
      {"G20\nG0 X0\nG93\nG1 X1 F2", "G1 F2 X25.4000"},
      {"G20\nG0 X0\nG93\nF2", "F2"},
      {"G0 X5 Y0\nG93\nG94\nG2 X15 Y0 I5 J0 F2", "G1 F2 X10.0000 Y5.0000\r\nG1 X15.0000 Y0.0000"},
      {"G0 X5 Y0\nG93\nG2 X15 Y0 I5 J0", "error: Arc on line 3 has no F: in inverse time (G93) every move gives its own"},
  };
  ExpectLast(cases);
  EXPECT_EQ(Last("G0 X5 Y0\nG93\nG2 X15 Y0 I10 J0 F2", kLegacy), "G1 X10.0000 Y5.0000 F4\r\nG1 X15.0000 Y0.0000 F4");
  // Half a minute for the arc, a quarter for the line; the rapid is not raised by them.
  const testing::Conversion c =
      Convert("G0 X5 Y0\nG93\nG2 X15 Y0 I5 J0 F2\nG1 X20 F4", "1", "10", kStandard);
  EXPECT_NE(c.Header.find("45.00 Seconds"), std::string::npos) << c.Header;
  const testing::Conversion rapid = Convert("G0 X0\nG93\nG1 X1 F500\nG94\nG0 X101", "1", "10", kStandard);
  EXPECT_NE(rapid.Header.find("Time minimum = 1 Minutes, 0.12 Seconds"), std::string::npos) << rapid.Header;
}

// M70 (or M73) saves the modes, M72 brings them back, M71 forgets them.
TEST(SameMachine, SavedModes) {
  const Case cases[] = {
      {"G0 X1 Y0\nM70\nG20\nM72\nG2 X11 Y0 I5 J0", "G1 X6.0000 Y5.0000\r\nG1 X11.0000 Y0.0000"},
      {"G0 X1 Y0\nM73\nG20\nM72\nG2 X11 Y0 I5 J0", "G1 X6.0000 Y5.0000\r\nG1 X11.0000 Y0.0000"},
      {"G0 X1 Y0\nM70\nG91\nM72\nG1 X5", "G1 X5.0000"},
      {"G0 X1 Y0 Z0\nM70\nG18\nM72\nG2 X11 Y0 I5 J0", "G1 X6.0000 Y5.0000\r\nG1 X11.0000 Y0.0000"},
      {"G0 X1 Y0\nG90.1\nM70\nG91.1\nM72\nG2 X11 Y0 I6 J0", "G1 X6.0000 Y5.0000\r\nG1 X11.0000 Y0.0000"},
      {"G0 X1 Y0\nM70\nG93\nM72\nG2 X11 Y0 I5 J0", "G1 X6.0000 Y5.0000\r\nG1 X11.0000 Y0.0000"},
      {"G0 X1 Y0\nM70\nG20\nM72\nM70\nM71\nG20\nG1 X1", "G1 X25.4000"},
      {"G0 X1 Y0\nM72", "error: M72 on line 2 restores modes that no M70 or M73 saved"},
      {"G0 X1 Y0\nM70\nM71\nM72", "error: M72 on line 4 restores modes that no M70 or M73 saved"},
  };
  ExpectLast(cases);
  // The feed comes back too: 10 mm at 100 mm/min after F1000 was given.
  const testing::Conversion c = Convert("F100\nG0 X0\nM70\nF1000\nM72\nG0 X0\nG1 X10", "1", "10", kStandard);
  EXPECT_NE(c.Header.find("Time minimum = 6.00 Seconds"), std::string::npos) << c.Header;
  // The legacy reading keeps them as unknown codes.
  EXPECT_EQ(Last("G0 X1 Y0\nM70", kLegacy), "(M70)");
}

}  // namespace
}  // namespace chordwright
