// The moves a conversion hands to its observer: every straight move and arc in order with
// its line, kind and ends, an arc's geometry with its segments as written (how many and the
// last end), the failing arc before its error, and the same output as without an observer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "conversion/move_observer.h"
#include "run/driver.h"

namespace chordwright {
namespace {

struct SeenMove {
  Move M;
};

struct Collector : MoveObserver {
  void OnMove(const Move& move) override { Moves.push_back({move}); }
  std::vector<SeenMove> Moves;
};

ConversionSettings Settings(std::string length = "1") {
  ConversionSettings s;
  s.MaxSegmentLengthText = std::move(length);
  s.MaxAngleText = "10";
  return s;
}

// The value of `letter` in a written G1 line, or NaN.
double WordValue(const std::string& line, char letter) {
  const std::size_t at = line.find(std::string(" ") + letter);
  return at == std::string::npos ? std::nan("") : std::strtod(line.c_str() + at + 2, nullptr);
}

constexpr std::string_view kProgram =
    "G21 G90 G17\n"
    "G0 X0 Y0 Z5\n"
    "G1 Z0 F500\n"
    "G1 X20\n"
    "G3 X0 Y20 I0 J0\n"  // a quarter circle about the origin (centres absolute)
    "X-20 Y0 I0 J0\n";   // G3 continued by bare words: the next quarter

TEST(MoveObserver, ReportsEveryMoveWithItsLineKindAndEnds) {
  Collector seen;
  ConvertLines(SplitLines(kProgram), Settings(), {.Moves = &seen});
  ASSERT_EQ(seen.Moves.size(), 5u);
  struct Expected {
    MoveKind Kind;
    std::int64_t Line;
    bool StartKnown;
    MovePoint End;
  };
  const Expected expected[] = {{MoveKind::Rapid, 2, true, {0, 0, 5}},
                               {MoveKind::Feed, 3, true, {0, 0, 0}},
                               {MoveKind::Feed, 4, true, {20, 0, 0}},
                               {MoveKind::Arc, 5, true, {0, 20, 0}},
                               {MoveKind::Arc, 6, true, {-20, 0, 0}}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    SCOPED_TRACE(i);
    const Move& m = seen.Moves[i].M;
    EXPECT_EQ(m.Kind, expected[i].Kind);
    EXPECT_EQ(m.SourceLine, expected[i].Line);
    EXPECT_EQ(m.StartKnown, expected[i].StartKnown);
    EXPECT_EQ(m.End.X, expected[i].End.X);
    EXPECT_EQ(m.End.Y, expected[i].End.Y);
    EXPECT_EQ(m.End.Z, expected[i].End.Z);
    if (i == 0) {
      // No axis was set: the first move starts where it ends, with no travel.
      EXPECT_EQ(m.Start.X, m.End.X);
      EXPECT_EQ(m.Start.Y, m.End.Y);
      EXPECT_EQ(m.Start.Z, m.End.Z);
    } else {
      // Each move starts where the one before ended up (an arc: at its last segment).
      const Move& before = seen.Moves[i - 1].M;
      const bool arc = before.Kind == MoveKind::Arc;
      EXPECT_EQ(m.Start.X, arc ? before.LastSegmentEnd.X : before.End.X);
      EXPECT_EQ(m.Start.Y, arc ? before.LastSegmentEnd.Y : before.End.Y);
    }
  }
  const Move& arc = seen.Moves[3].M;
  EXPECT_FALSE(arc.Clockwise);
  EXPECT_EQ(arc.Plane, ArcPlane::XY);
  EXPECT_EQ(arc.Centre.X, 0.0);
  EXPECT_EQ(arc.Centre.Y, 0.0);
  EXPECT_EQ(arc.Radius, 20.0);
  EXPECT_NEAR(arc.StartAngle, 0.0, 1e-12);
  EXPECT_NEAR(arc.SweepAngle, std::acos(-1.0) / 2, 1e-12);
}

// The segments reported are the lines written: as many, the last ending where the last
// line ends, and the others at equal steps of the reported sweep on the reported circle,
// as the preview draws them (all to the 4 decimals written).
TEST(MoveObserver, SegmentsReportedAreTheLinesWritten) {
  Collector seen;
  std::vector<std::size_t> entryEnds;
  const ConvertedProgram program =
      ConvertLines(SplitLines(kProgram), Settings("0.7"), {.EntryEnds = &entryEnds, .Moves = &seen});
  for (const std::size_t m : {3u, 4u}) {
    SCOPED_TRACE(m);
    const SeenMove& arc = seen.Moves[m];
    const std::size_t line = static_cast<std::size_t>(arc.M.SourceLine);
    const std::string entry = program.Body.substr(entryEnds[line - 2], entryEnds[line - 1] - entryEnds[line - 2]);
    std::vector<std::string> written;
    for (std::size_t at = 0, next; (next = entry.find("\r\n", at)) != std::string::npos; at = next + 2)
      if (entry.compare(at, 3, "G1 ") == 0) written.push_back(entry.substr(at, next - at));
    ASSERT_EQ(arc.M.SegmentCount, written.size());
    ASSERT_GT(written.size(), 10u);
    const Move& a = arc.M;
    EXPECT_NEAR(a.LastSegmentEnd.X, WordValue(written.back(), 'X'), 0.00005) << written.back();
    EXPECT_NEAR(a.LastSegmentEnd.Y, WordValue(written.back(), 'Y'), 0.00005) << written.back();
    const double n = static_cast<double>(written.size());
    for (std::size_t k = 0; k < written.size(); ++k) {
      const double angle = a.StartAngle + a.SweepAngle * static_cast<double>(k + 1) / n;
      EXPECT_NEAR(a.Centre.X + a.Radius * std::cos(angle), WordValue(written[k], 'X'), 0.00006) << written[k];
      EXPECT_NEAR(a.Centre.Y + a.Radius * std::sin(angle), WordValue(written[k], 'Y'), 0.00006) << written[k];
    }
  }
}

// An arc that ends the run once its centre is known is reported, without segments, before
// the error: one that needs too many segments, and one read with the wrong centre mode
// (drawn about the centre it was read with). One without a centre is not reported.
TEST(MoveObserver, TheFailingArcComesBeforeItsError) {
  struct Case {
    std::string Program;
    std::string Length;
    std::size_t Moves;  // reported in all, the failing arc last when it is reported
    double Radius;      // of the failing arc; 0: not reported
  };
  const Case cases[] = {
      {std::string(kProgram), "0.00001", 4, 20.0},
      // Centres absolute in the legacy reading: (-10, 0), but the end fits (0, 0) + (-10, 0).
      {"G0 X10 Y0\nG2 X0 Y10 I-10 J0\n", "1", 2, 20.0},
      {"G0 X10 Y0\nG2 X0 Y10\n", "1", 1, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Program);
    Collector seen;
    EXPECT_THROW(ConvertLines(SplitLines(c.Program), Settings(c.Length), {.Moves = &seen}), ConversionError);
    ASSERT_EQ(seen.Moves.size(), c.Moves);
    const Move& last = seen.Moves.back().M;
    if (c.Radius == 0.0) {
      EXPECT_NE(last.Kind, MoveKind::Arc);
      continue;
    }
    EXPECT_EQ(last.Kind, MoveKind::Arc);
    EXPECT_EQ(last.SegmentCount, 0u);
    EXPECT_EQ(last.Radius, c.Radius);
  }
}

TEST(MoveObserver, LeavesTheOutputAsItWas) {
  for (const char* length : {"1", "0.05"}) {
    Collector seen;
    const ConvertedProgram plain = ConvertLines(SplitLines(kProgram), Settings(length));
    const ConvertedProgram observed = ConvertLines(SplitLines(kProgram), Settings(length), {.Moves = &seen});
    EXPECT_EQ(plain.Header, observed.Header);
    EXPECT_EQ(plain.Body, observed.Body);
    EXPECT_EQ(plain.Notes, observed.Notes);
  }
}

// A preview wants the moves alone: the arcs report the same segments (count and last end)
// without writing their lines, and a run fails as it fails when they are written.
TEST(MoveObserver, TheSameMovesWithoutSegmentLines) {
  struct Piece : BodySink {
    void Write(std::string_view piece) override { body.append(piece); }
    std::string body;
  };
  for (const char* length : {"1", "0.05", "0.00001"}) {
    SCOPED_TRACE(length);
    Collector written, unwritten;
    Piece all, some;
    std::string writtenError = "none", unwrittenError = "none";
    try {
      ConvertLines(SplitLines(kProgram), Settings(length), {.Body = &all, .Moves = &written});
    } catch (const ConversionError& e) {
      writtenError = e.what();
    }
    try {
      ConvertLines(SplitLines(kProgram), Settings(length),
                   {.Body = &some, .Moves = &unwritten, .SegmentLinesUnwritten = true});
    } catch (const ConversionError& e) {
      unwrittenError = e.what();
    }
    EXPECT_EQ(unwrittenError, writtenError);
    ASSERT_EQ(unwritten.Moves.size(), written.Moves.size());
    for (std::size_t i = 0; i < written.Moves.size(); ++i) {
      const Move &a = written.Moves[i].M, &b = unwritten.Moves[i].M;
      EXPECT_EQ(b.SegmentCount, a.SegmentCount) << i;
      EXPECT_EQ(b.LastSegmentEnd.X, a.LastSegmentEnd.X) << i;
      EXPECT_EQ(b.LastSegmentEnd.Y, a.LastSegmentEnd.Y) << i;
      EXPECT_EQ(b.End.X, a.End.X) << i;
    }
    if (writtenError == "none") {
      EXPECT_NE(all.body.find("G1 X"), std::string::npos);
      EXPECT_EQ(some.body.find("G1 X0"), std::string::npos) << some.body;  // no segment line
    }
  }
}

}  // namespace
}  // namespace chordwright
