// Converting on several threads: the body byte for byte as on one thread, and every error
// the same, on the same line, whatever the number of threads.
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "run/driver.h"
#include "run/segment_pipeline.h"
#include "test_support.h"

namespace chordwright {
namespace {

constexpr int kThreadCounts[] = {2, 4};

using testing::StringSink;

// Ends the run with an error at line `stopAt` (from 0), as a window's stop button does.
struct StoppingProgress : ProgressSink {
  explicit StoppingProgress(std::int64_t stopAt) : stopAt(stopAt) {}
  void Progress(std::int64_t j, std::int64_t) override {
    if (j == stopAt) throw ConversionError("Conversion stopped");
  }
  std::int64_t stopAt;
};

// What a run came to: the whole output, or its error with its line, cause and notes.
struct Outcome {
  std::string Header, Body;
  std::string Error;
  std::int64_t ErrorLine = 0;
  ErrorCause Cause = ErrorCause::None;
  std::vector<Note> Notes;
  std::size_t LargestPiece = 0;
};

Outcome Convert(const std::string& program, const ConversionSettings& settings, int threads, std::int64_t stopAt = -1) {
  Outcome outcome;
  StringSink sink;
  StoppingProgress progress(stopAt);
  try {
    const ConvertedProgram converted =
        ConvertLines(SplitLines(program), settings, {.Progress = &progress, .Body = &sink, .Threads = threads});
    outcome.Header = converted.Header;
    outcome.Notes = converted.Notes;
    outcome.Body = std::move(sink.body);
  } catch (const ConversionError& e) {
    outcome.Error = e.what();
    outcome.ErrorLine = e.Place ? e.Place->LineNumber : 0;
    outcome.Cause = e.Cause;
    outcome.Notes = e.Notes;
  }
  outcome.LargestPiece = sink.largest;
  return outcome;
}

// A number as a program writes it, 4 decimals.
std::string N(double v) {
  char text[64];
  std::snprintf(text, sizeof text, "%.4f", v);
  return text;
}

// Programs of many lines, most of them arcs that fit their circles, with every kind of
// word the segment lines depend on: planes, incremental moves, E (standard reading,
// absolute and relative), rotary axes, helical Z, G53, F, comments and blanks at both
// ends of a line, and arcs of more segments than one piece of the body takes.
struct ProgramMaker {
  explicit ProgramMaker(unsigned seed, bool standard) : rng(seed), standard(standard) {}

  double Uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(rng); }
  bool OneIn(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng) == 0; }

  // An arc from the current position in the current plane.
  std::string Arc() {
    const int first = plane == 0 ? 0 : plane == 1 ? 0 : 1;
    const int second = plane == 0 ? 1 : 2;
    const double r = OneIn(20) ? Uniform(20.0, 60.0) : Uniform(0.3, 8.0);
    const double a = Uniform(0.0, 6.28), sweep = Uniform(0.05, 6.0);
    const bool g3 = OneIn(2);
    const double c1 = pos[first] - r * std::cos(a), c2 = pos[second] - r * std::sin(a);
    double b = g3 ? a + sweep : a - sweep;
    // The legacy reading puts the end on the start circle from its first coordinate,
    // which the 4 decimals of the program blur where the circle runs along the first axis.
    while (std::fabs(std::sin(b)) < 0.3) b += 0.5;
    std::array<double, 3> end = pos;
    end[first] = std::stod(N(c1 + r * std::cos(b)));
    end[second] = std::stod(N(c2 + r * std::sin(b)));
    if (OneIn(4)) end[3 - first - second] = std::stod(N(pos[3 - first - second] + Uniform(-2.0, 2.0)));
    std::string line = OneIn(6) ? "  " : "";
    if (OneIn(8)) line += "(before) ";
    line += g3 ? "G3" : "G2";
    const char* axes = "XYZ";
    for (int i = 0; i < 3; ++i)
      if (end[i] != pos[i] || i == first || i == second)
        line += std::string(" ") + axes[i] + N(incremental ? end[i] - pos[i] : end[i]);
    const char* centreLetters = "IJK";
    // Legacy centres are absolute, standard ones relative to the start.
    line += std::string(" ") + centreLetters[first] + N(standard ? c1 - pos[first] : c1);
    line += std::string(" ") + centreLetters[second] + N(standard ? c2 - pos[second] : c2);
    if (OneIn(5)) line += " A" + N(Uniform(-90.0, 90.0));
    if (OneIn(4)) line += " F" + N(Uniform(100.0, 3000.0));
    if (standard && OneIn(2)) line += " E" + N(Uniform(0.0, 5.0));
    // G53 goes with G0 and G1 only in the standard reading: there its arc would pass through.
    if (OneIn(10) && !standard) line += " G53";
    if (OneIn(6)) line += " M8";
    if (OneIn(8)) line += " (after)";
    if (OneIn(8)) line += " \t ";
    pos = end;
    return line;
  }

  std::string Program(int lines) {
    // Far from the origin, so that no arc also fits its circle in the other centre mode.
    std::string program = "G0 X100 Y100 Z100\n";
    for (int k = 0; k < lines; ++k) {
      const int kind = std::uniform_int_distribution<int>(0, 19)(rng);
      if (kind < 12) {
        program += Arc();
      } else if (kind < 15) {
        std::array<double, 3> end = {std::stod(N(Uniform(50, 150))), std::stod(N(Uniform(50, 150))), pos[2]};
        program +=
            "G1 X" + N(incremental ? end[0] - pos[0] : end[0]) + " Y" + N(incremental ? end[1] - pos[1] : end[1]);
        if (standard && OneIn(2)) program += " E" + N(Uniform(0.0, 3.0));
        pos = end;
      } else if (kind == 15) {
        plane = std::uniform_int_distribution<int>(0, 2)(rng);
        program += plane == 0 ? "G17" : plane == 1 ? "G18" : "G19";
      } else if (kind == 16) {
        incremental = !incremental;
        program += incremental ? "G91" : "G90";
      } else if (kind == 17 && standard) {
        program += OneIn(2) ? "M83" : "M82";
      } else if (kind == 18) {
        program += OneIn(2) ? "" : "   ";
      } else {
        program += "(a comment) M3 S1000";
      }
      program += '\n';
    }
    return program;
  }

  std::mt19937 rng;
  bool standard;
  std::array<double, 3> pos{100, 100, 100};
  int plane = 0;
  bool incremental = false;
};

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

ConversionSettings Settings(bool standard, std::string length = "1") {
  ConversionSettings settings;
  settings.Reading = standard ? ReadingMode::Standard : ReadingMode::Legacy;
  settings.MaxSegmentLengthText = std::move(length);
  return settings;
}

struct Case {
  std::string Name;
  std::string Program;
  ConversionSettings Settings;
};

// 10^power as a program writes it: digits (a letter after a digit starts a new word).
std::string Power(int power) { return "1" + std::string(static_cast<std::size_t>(power), '0'); }

std::vector<Case> WholePrograms() {
  std::vector<Case> cases;
  for (unsigned seed = 1; seed <= 3; ++seed)
    for (bool standard : {false, true}) {
      ProgramMaker maker(seed, standard);
      cases.push_back({"random " + std::to_string(seed) + (standard ? " standard" : " legacy"), maker.Program(6000),
                       Settings(standard, seed == 3 ? "0.05" : "1")});
    }
  const std::string fullCircles = Repeat("G2 X0 Y0 I1 J0 ", 60000);
  cases.push_back(
      {"many arcs on one line", "G0 X0 Y0\n  " + fullCircles + " M3 \t\nG1 X1\n" + fullCircles, Settings(false)});
  // Values too large for the segments to be written on another thread: written at once,
  // among arcs that are not. (A move from or to such a position would overflow its timing.)
  const std::string huge = Power(295);
  cases.push_back({"huge values",
                   "G0 X0 Y0\nG2 X0 Y0 I1 J0 E1\nG2 X0 Y0 I1 J0 E" + huge + "\nG2 X0 Y0 I1 J0\n" +
                       "M83\nG2 X0 Y0 I1 J0 E" + huge + "\nG2 X0 Y0 I1 J0 E1\nG2 X0 Y0 I1 J0 A" + Power(300) +
                       "\nG2 X0 Y0 I1 J0\n",
                   Settings(true)});
  return cases;
}

// The program on 1 thread, then on each of kThreadCounts: the same body, header and notes.
void ExpectAsOnOneThread(const Case& c) {
  SCOPED_TRACE(c.Name);
  const Outcome one = Convert(c.Program, c.Settings, 1);
  ASSERT_EQ(one.Error, "");
  for (int threads : kThreadCounts) {
    SCOPED_TRACE(threads);
    const Outcome many = Convert(c.Program, c.Settings, threads);
    EXPECT_EQ(many.Error, "");
    EXPECT_EQ(testing::FirstDifference(many.Body, one.Body), "");
    EXPECT_EQ(many.Header, one.Header);
    EXPECT_EQ(many.Notes, one.Notes);
    EXPECT_LT(many.LargestPiece, 4u << 20) << "a line's output was held whole";
  }
}

TEST(Threads, BodyByteForByteAsOnOneThread) {
  for (const Case& c : WholePrograms()) ExpectAsOnOneThread(c);
}

// An arc of more segments than one job takes is written as several jobs; with relative E
// a job after the first starts from the share of the segments before it. Arcs of 31,416
// segments: relative and absolute E, incremental axes. The only test of relative E shared
// across jobs.
TEST(Threads, RelativeEOfALongArcSharedAcrossJobsAsOnOneThread) {
  ExpectAsOnOneThread({"long arcs",
                       "G0 X0 Y0 Z0\nM83\nG2 X0 Y0 I50 J0 E3.3\nG91\nG3 X0 Y0 I-50 J0 E2 Z1 A5\nM82\n"
                       "G90\nG2 X0 Y0 I50 J0 E7.7 F500\nG18\nG2 X0 Z1 I50 K0 G53 E9\n",
                       Settings(true, "0.01")});
}

TEST(Threads, SameErrorOnTheSameLine) {
  ProgramMaker legacy(7, false), standard(8, true);
  const std::string before = legacy.Program(5000), standardBefore = standard.Program(5000);
  const std::string after = Repeat("G2 X0 Y0 I1 J0\n", 200);
  const struct {
    const char* name;
    std::string program;
    ConversionSettings settings;
    std::int64_t stopAt;
  } cases[] = {
      {"a number too large", before + "G1 X" + Power(400) + "\n" + after, Settings(false), -1},
      {"an arc of too many segments", before + "G0 X0 Y0\nG2 X0 Y0 I1e7 J0\n" + after, Settings(false), -1},
      // The E of the second segment overflows: an arc whose segments are written at once.
      {"overflow inside an arc's segments", standardBefore + "G0 X0 Y0\nG2 X0 Y0 I1 J0 E" + Power(307) + "\n" + after,
       Settings(true), -1},
      {"an arc read with the wrong centres", before + "G0 X10 Y0\nG2 X0 Y10 I-10 J0\n" + after, Settings(false), -1},
      {"stopped", before + after, Settings(false), 4000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome one = Convert(c.program, c.settings, 1, c.stopAt);
    ASSERT_NE(one.Error, "");
    ASSERT_TRUE(one.ErrorLine > 5000 || c.stopAt > 0) << one.ErrorLine << " " << one.Error;
    for (int threads : kThreadCounts) {
      SCOPED_TRACE(threads);
      const Outcome many = Convert(c.program, c.settings, threads, c.stopAt);
      EXPECT_EQ(many.Error, one.Error);
      EXPECT_EQ(many.ErrorLine, one.ErrorLine);
      EXPECT_EQ(many.Cause, one.Cause);
      EXPECT_EQ(many.Notes, one.Notes);
    }
  }
}

// A write that fails, on whichever thread it happens (a worker's included), ends the run
// with its own error. The only test of a failed write on a worker.
TEST(Threads, AFailedWriteOnAWorkerEndsTheRunWithItsError) {
  struct FailingSink : BodySink {
    void Write(std::string_view piece) override {
      written += piece.size();
      if (std::this_thread::get_id() != caller) ++otherThreadWrites;
      if (written > (3u << 20)) {
        ConversionError e("Cannot write the body");
        e.SystemReason = "No space left on device";
        throw e;
      }
    }
    std::thread::id caller = std::this_thread::get_id();
    std::size_t written = 0;
    int otherThreadWrites = 0;
  };
  const std::string program = ProgramMaker(11, false).Program(20000);
  for (int threads : {1, 2, 4}) {
    SCOPED_TRACE(threads);
    FailingSink sink;
    std::string error, reason;
    try {
      ConvertLines(SplitLines(program), Settings(false), {.Body = &sink, .Threads = threads});
    } catch (const ConversionError& e) {
      error = e.what();
      reason = e.SystemReason;
    }
    EXPECT_EQ(error, "Cannot write the body");
    EXPECT_EQ(reason, "No space left on device");
    if (threads == 4) {
      EXPECT_GT(sink.otherThreadWrites, 0) << "every write was on the calling thread";
    }
  }

  // The first write a worker makes fails, slowly, so that the calling thread has handed
  // over all the blocks it may and waits for one to be passed on: it must wake and end the
  // run with the worker's error. A lost wake-up hangs the run; the alarm ends the test then.
  struct SlowlyFailingOnAWorker : BodySink {
    void Write(std::string_view) override {
      if (std::this_thread::get_id() == caller) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      throw ConversionError("Cannot write the body");
    }
    std::thread::id caller = std::this_thread::get_id();
  };
  SlowlyFailingOnAWorker sink;
  std::string error;
  std::signal(SIGALRM, [](int) {
    static constexpr char kText[] = "the run hung after a worker's write failed\n";
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kText, sizeof kText - 1);
    ::_exit(1);
  });
  ::alarm(60);
  try {
    ConvertLines(SplitLines(program), Settings(false), {.Body = &sink, .Threads = 4});
  } catch (const ConversionError& e) {
    error = e.what();
  }
  ::alarm(0);
  std::signal(SIGALRM, SIG_DFL);
  EXPECT_EQ(error, "Cannot write the body") << "no worker wrote";
}

// Starting a thread fails when the process may have no more (RLIMIT_NPROC, a cgroup's
// pids limit): the run goes on with the workers it could start, or on the calling thread
// alone, and writes the body it writes on one thread.
TEST(Threads, FewerThreadsWhenTheSystemGivesNoMore) {
  const struct {
    const char* name;
    void (*beforeThreadStart)(int thread);
  } limits[] = {
      {"no thread starts",
       [](int) { throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)); }},
      {"only the first starts",
       [](int thread) {
         if (thread > 1) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
       }},
  };
  const std::string program = ProgramMaker(13, true).Program(6000);
  StringSink one;
  ConvertLines(SplitLines(program), Settings(true), {.Body = &one, .Threads = 1});
  for (const auto& limit : limits) {
    SCOPED_TRACE(limit.name);
    StringSink sink;
    std::string error;
    try {
      ConvertLines(SplitLines(program), Settings(true),
                   {.Body = &sink, .Threads = 4, .BeforeThreadStart = limit.beforeThreadStart});
    } catch (const ConversionError& e) {
      error = e.what();
    }
    EXPECT_EQ(error, "");
    EXPECT_EQ(testing::FirstDifference(sink.body, one.body), "");
  }
}

// A program without arcs has nothing for a worker to do: no thread is started and the body
// goes to the sink in the pieces of one thread. The first arc starts them.
TEST(Threads, NoWorkerStartsBeforeTheFirstArc) {
  static int started;
  const auto count = [](int) { ++started; };
  const std::string lines = Repeat("G1 X1 Y2 F100\nG1 X3 Y4\n", 40000);
  const struct {
    const char* name;
    std::string program;
    bool workers;
  } cases[] = {
      {"no arc", lines, false},
      {"an arc at the end", lines + "G2 X0 Y0 I1 J0\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    started = 0;
    StringSink one, four;
    ConvertLines(SplitLines(c.program), Settings(false), {.Body = &one, .Threads = 1});
    ConvertLines(SplitLines(c.program), Settings(false), {.Body = &four, .Threads = 4, .BeforeThreadStart = count});
    EXPECT_EQ(started, c.workers ? 3 : 0);
    EXPECT_EQ(testing::FirstDifference(four.body, one.body), "");
    if (!c.workers) {
      EXPECT_EQ(four.largest, one.largest);
    }
  }
}

// A listed line holding a zero byte (no loaded line does, but ConvertLines takes any list)
// is passed on as it is, as on one thread: the zero byte is no marker of segment lines.
// The only test of zero bytes in listed lines on several threads.
TEST(Threads, ListedLinesWithZeroBytesAsOnOneThread) {
  const std::string arcs = Repeat("G2 X0 Y0 I1 J0\n", 3000);
  const std::string program = "G0 X0 Y0\n" + arcs + std::string("(a\0b) G2 X0 Y0 I1 J0 \0\n", 23) + arcs;
  std::vector<std::string_view> lines;
  for (std::size_t from = 0, at; (at = program.find('\n', from)) != std::string::npos; from = at + 1)
    lines.emplace_back(program.data() + from, at - from);
  StringSink one, two;
  ConvertLines(lines, Settings(false), {.Body = &one, .Threads = 1});
  ConvertLines(lines, Settings(false), {.Body = &two, .Threads = 2});
  EXPECT_EQ(testing::FirstDifference(two.body, one.body), "");
}

// A marker stands for its job's segment lines, so trimming an entry keeps it while markers
// are left; otherwise a zero byte is a blank like any other.
TEST(SegmentMarker, IsNoBlankWhileMarkersAreLeft) {
  const std::string_view entry("\0 G1 X1 \0 \t", 11);
  struct Case {
    bool markersLeft;
    std::string_view front, end;
  } cases[] = {
      {true, entry, entry.substr(0, 9)},
      {false, entry.substr(2), entry.substr(0, 7)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimEntryFront(entry, c.markersLeft), c.front) << c.markersLeft;
    EXPECT_EQ(TrimEntryEnd(entry, c.markersLeft), c.end) << c.markersLeft;
  }
}

TEST(SegmentMarker, ExpandsOneJobAMarkerInOrder) {
  std::vector<SegmentJob> jobs(2);
  jobs[0].FirstSegment = 3;
  jobs[0].EndSegment = 7;
  jobs[1].FirstSegment = 7;
  jobs[1].EndSegment = 9;
  auto writeLines = [](std::string& out, const SegmentJob& job) {
    out += "[" + std::to_string(job.FirstSegment) + "]";
  };
  std::string out = "before ";
  ExpandMarkers(std::string_view("a\0b\0c", 5), jobs, writeLines, out);
  EXPECT_EQ(out, "before a[3]b[7]c");
}

}  // namespace
}  // namespace chordwright

// The default number of threads counts the processors the run may use, not those the
// machine has: under `taskset -c 0` a run gets one thread.
TEST(Threads, TheDefaultCountsTheProcessorsTheRunMayUse) {
  int onOne = 0;
  std::thread pinned([&onOne] {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(0, &set);
    if (sched_setaffinity(0, sizeof set, &set) == 0) onOne = chordwright::UsableProcessors();
  });
  pinned.join();
  if (onOne == 0) GTEST_SKIP() << "cannot pin a thread to processor 0 here";
  EXPECT_EQ(onOne, 1);
  EXPECT_GE(chordwright::UsableProcessors(), 1);
}
