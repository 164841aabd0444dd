// Microbenchmarks of the word reader (conversion/word_reader.h) on typical CAM lines:
// NormaliseLine, NextWord, TakeFollowingWord, a whole line through the handlers, and
// the word loop over one long line (which must stay linear in its length).
//
//   build*/bench/word_reader_bench [--benchmark_filter=REGEX]
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_state.h"
#include "conversion/word_reader.h"
#include "run/dispatch.h"
#include "run/driver.h"

namespace {

using namespace chordwright;

// Lines as CAM systems write them, and the same words glued together.
const std::vector<std::string> kSpacedLines = {
    "N1230 G1 X123.456 Y78.901 Z-1.250",
    "N1240 X123.789 Y79.012 Z-1.250",
    "N1250 G1 X124.001 Y79.500 Z-1.300 F1200",
    "N1260 G2 X130.5000 Y82.2500 I127.0000 J80.0000",
    "(FINISH CONTOUR)",
    "N1270 G0 Z5.000",
    "N1280 G1 X12.3456 Y-45.6789 Z0.1000 (CUT)",
    "N1290 S12000 M3",
};
const std::vector<std::string> kGluedLines = {
    "N1230G1X123.456Y78.901Z-1.250",
    "N1240X123.789Y79.012Z-1.250",
    "N1250G1X124.001Y79.500Z-1.300F1200",
    "N1260G2X130.5000Y82.2500I127.0000J80.0000",
    "(FINISH CONTOUR)",
    "N1270G0Z5.000",
    "N1280G1X12.3456Y-45.6789Z0.1000(CUT)",
    "N1290S12000M3",
};

std::int64_t TotalBytes(const std::vector<std::string>& lines) {
  std::int64_t n = 0;
  for (const std::string& l : lines) n += static_cast<std::int64_t>(l.size());
  return n;
}

void NormaliseLines(benchmark::State& state, const std::vector<std::string>& lines) {
  std::string out;
  for (auto _ : state) {
    for (const std::string& l : lines) {
      NormaliseLine(l, out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
  state.SetBytesProcessed(state.iterations() * TotalBytes(lines));
}
void BM_NormaliseLine_Spaced(benchmark::State& state) { NormaliseLines(state, kSpacedLines); }
void BM_NormaliseLine_Glued(benchmark::State& state) { NormaliseLines(state, kGluedLines); }
BENCHMARK(BM_NormaliseLine_Spaced);
BENCHMARK(BM_NormaliseLine_Glued);

// BeginLine and NextWord until the line is used up (no handlers: every word is taken by
// the main word step). Items are words.
void BM_NextWord(benchmark::State& state) {
  std::vector<std::string> normalised;
  for (const std::string& l : kSpacedLines) normalised.push_back(NormaliseLine(l));
  Line line;
  std::int64_t words = 0;
  for (auto _ : state) {
    for (const std::string& l : normalised) {
      BeginLine(line, l);
      while (!line.RestIsEmpty()) {
        if (NextWord(line)) ++words;
        benchmark::DoNotOptimize(line.WordValue);
      }
    }
  }
  state.SetItemsProcessed(words);
}
BENCHMARK(BM_NextWord);

// The look-ahead of a move handler: after "G1", the axis and feed words.
void BM_TakeFollowingWord(benchmark::State& state) {
  const std::string text = NormaliseLine("G1 X123.4567 Y-78.9012 Z-1.2500 F1200");
  Line line;
  std::int64_t words = 0;
  for (auto _ : state) {
    BeginLine(line, text);
    NextWord(line);  // G1
    while (TakeFollowingWord(line, "ABCXYZF", true, false)) {
      ++words;
      benchmark::DoNotOptimize(line.FollowingValue);
    }
  }
  state.SetItemsProcessed(words);
}
BENCHMARK(BM_TakeFollowingWord);

// A whole line as the driver converts it: normalise, begin, words through their
// handlers, output text. Items are lines.
void ConvertOne(benchmark::State& state, const std::vector<std::string>& lines) {
  ConversionState machine;
  machine.Run.MaxSegmentLength = 1.0;
  machine.Run.MaxSegmentAngle = 10.0 * 3.141592653589793 / 180.0;
  Line line;
  std::string normalised;
  // A known position first, so that the moves measure like the middle of a program.
  NormaliseLine("G0 X0 Y0 Z5", normalised);
  BeginLine(line, normalised);
  while (!line.RestIsEmpty())
    if (NextWord(line)) DispatchWord(line, machine);
  for (auto _ : state) {
    for (const std::string& l : lines) {
      NormaliseLine(l, normalised);
      BeginLine(line, normalised);
      while (!line.RestIsEmpty())
        if (NextWord(line)) DispatchWord(line, machine);
      benchmark::DoNotOptimize(line.OutLine.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
  state.SetBytesProcessed(state.iterations() * TotalBytes(lines));
}
void BM_ConvertLine_Straight(benchmark::State& state) {
  ConvertOne(state, {"N1230 G1 X123.456 Y78.901 Z-1.250", "N1240 G1 X123.789 Y79.012 Z-1.250",
                     "N1250 X124.001 Y79.500 Z-1.300 F1200", "(FINISH CONTOUR)"});
}
// An arc of radius 5 and 90 degrees there and back: 9 segments each at 1 mm and 10 degrees.
void BM_ConvertLine_Arc(benchmark::State& state) {
  ConvertOne(state, {"G1 X10 Y0 Z0", "G3 X0 Y10 I0 J0", "G2 X10 Y0 I0 J0"});
}
BENCHMARK(BM_ConvertLine_Straight);
BENCHMARK(BM_ConvertLine_Arc);

// ConvertLines over a block of straight-move lines: the engine's lines per second
// without loading and saving.
void BM_ConvertLines_Block(benchmark::State& state) {
  std::vector<std::string> storage;
  for (int k = 0; k < 10000; ++k) {
    std::string l = "N" + std::to_string(10 * k) + (k % 5 == 0 ? " " : " G1 ") + "X" + std::to_string(100 + k % 97) +
                    ".125 Y" + std::to_string(50 + k % 89) + ".250 Z-" + std::to_string(k % 3) + ".500";
    if (k % 50 == 0) l = "(PASS " + std::to_string(k) + ")";
    storage.push_back(std::move(l));
  }
  std::vector<std::string_view> lines(storage.begin(), storage.end());
  ConversionSettings settings;
  for (auto _ : state) {
    ConvertedProgram p = ConvertLines(lines, settings);
    benchmark::DoNotOptimize(p.Body.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(lines.size()));
}
BENCHMARK(BM_ConvertLines_Block)->Unit(benchmark::kMillisecond);

// One long line of words, through the whole word loop and the handlers: the time per
// byte must not grow with the length.
std::string LongLine(std::int64_t bytes, bool inComment) {
  std::string text = inComment ? "G1 X1 Y1 Z1 (" : "G1 X1 Y1 Z1";
  for (int k = 0; static_cast<std::int64_t>(text.size()) < bytes; ++k) {
    text += " N" + std::to_string(k) + (k % 4 == 0 ? " " : " G1 ") + "X" + std::to_string(k % 300) + ".1234 Y" +
            std::to_string(k % 200) + ".5678 Z-0.5000";
  }
  return text;
}
void LongLineLoop(benchmark::State& state, bool inComment) {
  const std::string text = LongLine(state.range(0), inComment);
  std::string normalised;
  for (auto _ : state) {
    ConversionState machine;
    Line line;
    NormaliseLine(text, normalised);
    BeginLine(line, normalised);
    while (!line.RestIsEmpty())
      if (NextWord(line)) DispatchWord(line, machine);
    benchmark::DoNotOptimize(line.OutLine.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
  state.SetComplexityN(state.range(0));
}
void BM_LongLine_Words(benchmark::State& state) { LongLineLoop(state, false); }
void BM_LongLine_Comment(benchmark::State& state) { LongLineLoop(state, true); }
BENCHMARK(BM_LongLine_Words)
    ->RangeMultiplier(4)
    ->Range(1 << 16, 1 << 22)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LongLine_Comment)
    ->RangeMultiplier(4)
    ->Range(1 << 16, 1 << 22)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
