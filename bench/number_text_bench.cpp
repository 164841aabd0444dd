/*
 * Times single conversions between doubles and text. The writing benchmarks build the same
 * Coordinates input before their timed loops and step through it with a wrapping index, while the
 * parsing one cycles through a few literals. Results go to DoNotOptimize so that the compiler
 * cannot drop the calls.
 */
#include "conversion/number_text.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace {

// Coordinates as arcs produce them: -500..500 with full binary precision, plus a share
// of round values and of tiny residues.
std::vector<double> Coordinates() {
  // The fixed seed keeps the input the same from run to run.
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> spread(-500.0, 500.0);
  // The size must stay a power of two matching the loops' & 4095 mask, which takes index 4096 back
  // to 0.
  std::vector<double> values(4096);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double x = spread(random);
    // In every eight values, six stay as drawn, one is rounded to hundredths (123.456 becomes
    // 123.46) and one shrinks to at most 5e-12 in magnitude.
    switch (i % 8) {
      case 6:
        values[i] = std::round(x * 100.0) / 100.0;
        break;
      case 7:
        values[i] = x * 1e-14;
        break;
      default:
        values[i] = x;
    }
  }
  return values;
}

void BM_FixedText4(benchmark::State& state) {
  const std::vector<double> values = Coordinates();
  std::string out;
  out.reserve(64);
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    chordwright::AppendFixedText(out, values[i++ & 4095], 4);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_FixedText4);

// The arc segments' form: straight into a buffer, as motion/arcs.cpp writes each coordinate.
void BM_WriteFixedText4(benchmark::State& state) {
  const std::vector<double> values = Coordinates();
  char buffer[64];
  std::size_t i = 0;
  for (auto _ : state) {
    char* end = chordwright::WriteFixedText(buffer, values[i++ & 4095], 4);
    benchmark::DoNotOptimize(end);
    // Makes the bytes stored in buffer count as read, so the writes are not optimised away.
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WriteFixedText4);

void BM_NumberText(benchmark::State& state) {
  const std::vector<double> values = Coordinates();
  std::string out;
  out.reserve(64);
  std::size_t i = 0;
  for (auto _ : state) {
    out.clear();
    chordwright::AppendNumberText(out, values[i++ & 4095]);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_NumberText);

void BM_NumberOrDefault(benchmark::State& state) {
  const std::string texts[] = {"10.5", "-0.0625", "12000", "0.5", "-123.4567", "3"};
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(chordwright::NumberOrDefault(texts[i++ % 6], 0.0));
  }
}
BENCHMARK(BM_NumberOrDefault);

}  // namespace
