// Small helpers for driving the engine in memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversion/checked_math.h"
#include "conversion/driver.h"

namespace chordwright::testing {

struct Conversion {
  std::string Header;                // six lines, CR LF each
  std::vector<std::string> Entries;  // one per source line, without its CR LF
  bool UnknownCodeSeen = false;
  std::string Error;                 // the error text when the run failed
  std::vector<std::string> Diagnostics;  // also those gathered before an error
};

// Entries may hold CR LF themselves (segments of XY arcs), so they are told apart by
// converting ever longer beginnings of the program: each adds one entry to the body.
inline std::vector<std::string> EntriesOf(const std::vector<std::string_view>& lines, const ConversionSettings& settings) {
  std::vector<std::string> entries;
  std::size_t previous = 0;
  for (std::size_t n = 1; n <= lines.size(); ++n) {
    const std::vector<std::string_view> beginning(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(n));
    const std::string body = ConvertLines(beginning, settings, nullptr).Body;
    entries.push_back(body.substr(previous, body.size() - previous - 2));
    previous = body.size();
  }
  return entries;
}

// Converts a program given as lines separated by "\n".
inline Conversion Convert(std::string_view program, std::string length = "1", std::string angle = "10",
                          ReadingMode reading = ReadingMode::Legacy,
                          ArcCentreStart centres = ArcCentreStart::FromReading) {
  ConversionSettings settings;
  settings.MaxSegmentLengthText = std::move(length);
  settings.MaxAngleText = std::move(angle);
  settings.Reading = reading;
  settings.ArcCentres = centres;
  Conversion result;
  try {
    const std::vector<std::string_view> lines = SplitLines(program);
    ConvertedProgram converted = ConvertLines(lines, settings, nullptr);
    result.Header = converted.Header;
    result.Entries = EntriesOf(lines, settings);
    result.UnknownCodeSeen = converted.UnknownCodeSeen;
    result.Diagnostics = converted.Diagnostics;
  } catch (const ConversionError& e) {
    result.Error = e.what();
    result.Diagnostics = e.Diagnostics;
  }
  return result;
}

// The output entry of the program's last line.
inline std::string LastEntry(std::string_view program, std::string length = "1", std::string angle = "10") {
  Conversion c = Convert(program, std::move(length), std::move(angle));
  if (!c.Error.empty()) return "error: " + c.Error;
  return c.Entries.empty() ? std::string() : c.Entries.back();
}

// The running-time line of the header.
inline std::string TimeLine(const Conversion& c) {
  const std::size_t end = c.Header.rfind("\r\n", c.Header.size() - 3);
  return c.Header.substr(end + 2, c.Header.size() - end - 4);
}

}  // namespace chordwright::testing
