/*
 * Puts a run's counts and time into words: FinishedText passes each count through Counted and
 * GroupedDigits and the time through ClockText, then joins them into one line.
 */
#include "conversion/run_figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace chordwright {

std::string GroupedDigits(std::int64_t n) {
  std::string digits = std::to_string(n);
  const int first = digits[0] == '-' ? 1 : 0;
  // Going from right to left keeps a comma from shifting the places still to come: 1234567 takes
  // one at 4, then at 1. Stopping above `first` keeps -123 from becoming -,123.
  for (int at = static_cast<int>(digits.size()) - 3; at > first; at -= 3)
    digits.insert(static_cast<std::size_t>(at), ",");
  return digits;
}

std::string ClockText(double seconds) {
  // Past about 3 million years a clock says nothing more: the count stops there.
  const double rounded = std::isfinite(seconds) && seconds > 0 ? std::round(std::min(seconds, 1e14)) : 0.0;
  // NaN, infinities and negatives are 0 by now and the rest at most 1e14, so the cast cannot
  // overflow.
  const auto whole = static_cast<std::int64_t>(rounded);
  const std::int64_t hours = whole / 3600, minutes = whole / 60 % 60, secs = whole % 60;
  char text[64];
  if (hours > 0)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(hours),
                  static_cast<long long>(minutes), static_cast<long long>(secs));
  else
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(secs));
  return text;
}

namespace {
// "1 arc", "212 arcs", "1,434 lines"
std::string Counted(std::int64_t n, const char* one, const char* many) {
  return GroupedDigits(n) + " " + (n == 1 ? one : many);
}
}  // namespace

std::string FinishedText(const RunFigures& figures) {
  return "Finished: " + Counted(figures.Lines, "line", "lines") + ", " + Counted(figures.Arcs, "arc", "arcs") +
         " into " + Counted(figures.Segments, "segment", "segments") + ", running time " +
         ClockText(figures.RunningSeconds);
}

}  // namespace chordwright
