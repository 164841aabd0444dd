// What a run says when it ends: its figures in one line, and its notes one kind a line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conversion/note_groups.h"
#include "conversion/run_figures.h"
#include "run/convert_lines.h"

namespace chordwright {
namespace {

TEST(RunFigures, FinishedLineWithThousandsAndClock) {
  const struct {
    RunFigures Figures;
    const char* Text;
  } cases[] = {
      {{1434, 212, 5318, 721.4}, "Finished: 1,434 lines, 212 arcs into 5,318 segments, running time 12:01"},
      {{1, 1, 1, 0.4}, "Finished: 1 line, 1 arc into 1 segment, running time 00:00"},
      {{0, 0, 0, 0.0}, "Finished: 0 lines, 0 arcs into 0 segments, running time 00:00"},
      {{999, 1000, 1234567, 42.0}, "Finished: 999 lines, 1,000 arcs into 1,234,567 segments, running time 00:42"},
      {{10, 2, 20, 59.6}, "Finished: 10 lines, 2 arcs into 20 segments, running time 01:00"},
      {{10, 2, 20, 3599.4}, "Finished: 10 lines, 2 arcs into 20 segments, running time 59:59"},
      {{10, 2, 20, 3599.5}, "Finished: 10 lines, 2 arcs into 20 segments, running time 1:00:00"},
      {{10, 2, 20, 3725.0}, "Finished: 10 lines, 2 arcs into 20 segments, running time 1:02:05"},
      {{10, 2, 20, 100 * 3600.0 + 1}, "Finished: 10 lines, 2 arcs into 20 segments, running time 100:00:01"},
  };
  for (const auto& c : cases) EXPECT_EQ(FinishedText(c.Figures), c.Text);
  EXPECT_EQ(GroupedDigits(-1234), "-1,234");
  EXPECT_EQ(GroupedDigits(-123), "-123");
}

// The engine counts the lines it read, the arcs it wrote as segments and their segments.
TEST(RunFigures, CountedByTheEngine) {
  ConversionSettings settings;
  settings.MaxSegmentLengthText = "1";
  settings.MaxAngleText = "10";
  // A quarter circle of radius 10 (16 segments of at most 1 mm), a half circle of radius 1
  // (18 of at most 10 degrees) and straight moves.
  const ConvertedProgram program =
      ConvertLines(SplitLines("G0 X10 Y0\nG3 X0 Y10 I0 J0 F600\nG0 X1 Y0\nG3 X-1 Y0 I0 J0\nG1 X5\n"), settings);
  EXPECT_EQ(program.Figures.Lines, 5);
  EXPECT_EQ(program.Figures.Arcs, 2);
  EXPECT_EQ(program.Figures.Segments, 16 + 18);
  EXPECT_GT(program.Figures.RunningSeconds, 0.0);
}

std::string Shown(const NoteGroup& g) {
  return std::to_string(static_cast<int>(g.Kind)) + " x" + std::to_string(g.Count) + " up to " +
         std::to_string(g.Largest) + " lines " + std::to_string(g.FirstLine) + "-" + std::to_string(g.LastLine);
}

// Notes of one kind go together, whatever the order they arose in; the arcs past those
// listed one by one count with them, their largest figure and last line included.
TEST(NoteGroups, OneKindOneGroup) {
  const std::vector<Note> notes = {
      {.Kind = NoteKind::ArcOffCircle, .Line = 12, .Distance = 0.0021},
      {.Kind = NoteKind::LegacyXzArc, .Line = 14},
      {.Kind = NoteKind::ArcOffCircle, .Line = 40, .Distance = 0.0030},
      {.Kind = NoteKind::MoreArcsOffCircle, .Distance = 0.0050, .Count = 35, .LastLine = 418},
  };
  const std::vector<NoteGroup> groups = GroupNotes(notes);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(Shown(groups[0]), Shown({NoteKind::ArcOffCircle, 37, 0.0050, 12, 418}));
  EXPECT_EQ(Shown(groups[1]), Shown({NoteKind::LegacyXzArc, 1, 0.0, 14, 14}));
  EXPECT_EQ(LinesText(groups[0]), "lines 12-418");
  EXPECT_EQ(LinesText(groups[1]), "line 14");
  EXPECT_TRUE(GroupNotes({}).empty());
}

// At most 20 lines of notes, then how many more; a kind added later groups as the others do.
TEST(NoteGroups, AtMostTwentyLinesThenHowManyMore) {
  const struct {
    int Kinds;
    std::size_t Shown, LeftOut;
  } cases[] = {{1, 1, 0}, {20, 20, 0}, {21, 20, 1}, {25, 20, 5}};
  for (const auto& c : cases) {
    std::vector<Note> notes;
    for (int round = 0; round < 3; ++round)
      for (int kind = 0; kind < c.Kinds; ++kind)
        notes.push_back({.Kind = static_cast<NoteKind>(10 + kind), .Line = 100 * round + kind + 1});
    const NoteLines lines = NoteLinesOf(notes);
    ASSERT_EQ(lines.Shown.size(), c.Shown) << c.Kinds;
    EXPECT_EQ(lines.LeftOut, c.LeftOut) << c.Kinds;
    EXPECT_EQ(lines.Shown[0].Count, 3);
    EXPECT_EQ(LinesText(lines.Shown[0]), "lines 1-201");
  }
  EXPECT_EQ(MoreNoteLinesText(1), "... and 1 more line of notes");
  EXPECT_EQ(MoreNoteLinesText(5), "... and 5 more lines of notes");
}

}  // namespace
}  // namespace chordwright
