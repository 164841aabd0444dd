// What a run did, in plain numbers: the lines read, the arcs written as segments and their
// segments, and the running time the header states. The window's status and the command
// line's --verbose say it in one line.
#pragma once

#include <cstdint>
#include <string>

namespace chordwright {

struct RunFigures {
  std::int64_t Lines = 0;       // source lines read
  std::int64_t Arcs = 0;        // arcs written as segments
  std::int64_t Segments = 0;    // segment lines written for them
  double RunningSeconds = 0.0;  // the running-time estimate
};

// 1434 -> "1,434"; 1234567 -> "1,234,567"; -5 -> "-5"
std::string GroupedDigits(std::int64_t n);

// Whole seconds as a clock: 721 -> "12:01", 42 -> "00:42", 3725 -> "1:02:05" (hours only
// past an hour); the seconds rounded to the nearest, 59.6 -> "01:00".
std::string ClockText(double seconds);

// "Finished: 1,434 lines, 212 arcs into 5,318 segments, running time 12:01" ("1 arc" for one)
std::string FinishedText(const RunFigures& figures);

}  // namespace chordwright
