// Small helpers for driving the engine in memory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "conversion/checked_math.h"
#include "conversion/number_text.h"
#include "run/driver.h"

namespace chordwright::testing {

struct Conversion {
  std::string Header;                // six lines (seven with a deviation limit), CR LF each
  std::vector<std::string> Entries;  // one per source line, without its CR LF
  bool UnknownCodeSeen = false;
  std::string Error;                     // the error text when the run failed
  ErrorCause Cause = ErrorCause::None;   // and its cause
  std::vector<Note> Notes;               // also those gathered before an error
  std::string CauseWord;
  std::int64_t ErrorLine = 0;  // the line the run failed on, 1-based
  std::vector<UnknownCodeUse> UnknownCodes;
  std::vector<PassedThroughUse> PassedThrough;
};

// The body cut into its entries (each without its CR LF) where the driver says they end:
// entries may hold CR LF themselves (segments of arcs). A line that wrote nothing of its own
// (an opening % line) has an empty entry.
inline std::vector<std::string> EntriesOf(const std::string& body, const std::vector<std::size_t>& entryEnds) {
  std::vector<std::string> entries;
  std::size_t previous = 0;
  for (std::size_t end : entryEnds) {
    entries.push_back(end == previous ? std::string() : body.substr(previous, end - previous - 2));
    previous = end;
  }
  return entries;
}

// Converts a program given as lines separated by "\n".
inline Conversion Convert(std::string_view program, std::string length = "1", std::string angle = "10",
                          ReadingMode reading = ReadingMode::Legacy,
                          ArcCentreStart centres = ArcCentreStart::FromReading, std::string deviation = "") {
  ConversionSettings settings;
  settings.MaxDeviationText = std::move(deviation);
  settings.MaxSegmentLengthText = std::move(length);
  settings.MaxAngleText = std::move(angle);
  settings.Reading = reading;
  settings.ArcCentres = centres;
  Conversion result;
  try {
    std::vector<std::size_t> entryEnds;
    ConvertedProgram converted = ConvertLines(SplitLines(program), settings, {.EntryEnds = &entryEnds});
    result.Header = converted.Header;
    result.Entries = EntriesOf(converted.Body, entryEnds);
    result.UnknownCodeSeen = converted.UnknownCodeSeen;
    result.Notes = converted.Notes;
    result.UnknownCodes = converted.UnknownCodes;
    result.PassedThrough = converted.PassedThrough;
  } catch (const ConversionError& e) {
    result.Error = e.what();
    result.Cause = e.Cause;
    result.Notes = e.Notes;
    result.CauseWord = e.CauseWord;
    if (e.Place) result.ErrorLine = e.Place->LineNumber;
  }
  return result;
}

// A note in short, for tests to compare: "line 2 off 5.0000", "line 3 legacy XZ",
// "2 more off" (the front ends word them for the user).
inline std::string Shown(const Note& note) {
  switch (note.Kind) {
    case NoteKind::ArcOffCircle:
      return "line " + std::to_string(note.Line) + " off " + FixedText(note.Distance, 4);
    case NoteKind::LegacyXzArc:
      return "line " + std::to_string(note.Line) + " legacy XZ";
    case NoteKind::MoreArcsOffCircle:
      return std::to_string(note.Count) + " more off";
    case NoteKind::ArcsUnderCompensation:
      return std::to_string(note.Count) + " under compensation, lines " + std::to_string(note.Line) + "-" +
             std::to_string(note.LastLine);
  }
  return {};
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

// Where two texts part: "" when they are equal, else the first differing line of each
// with its number, so that a failing comparison of megabytes prints a line, not a diff.
inline std::string FirstDifference(std::string_view a, std::string_view b) {
  if (a == b) return "";
  std::size_t at = 0, line = 1;
  while (at < a.size() && at < b.size() && a[at] == b[at]) {
    if (a[at] == '\n') ++line;
    ++at;
  }
  auto lineAround = [&](std::string_view text) {
    const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
    const std::size_t from = start == std::string_view::npos || at == 0 ? 0 : start + 1;
    const std::size_t end = text.find('\n', from);
    return std::string(text.substr(from, (end == std::string_view::npos ? text.size() : end) - from).substr(0, 200));
  };
  return "line " + std::to_string(line) + ": \"" + lineAround(a) + "\" against \"" + lineAround(b) + "\" (" +
         std::to_string(a.size()) + " and " + std::to_string(b.size()) + " bytes)";
}

// Keeps the body passed on, and the largest piece it came in.
struct StringSink : BodySink {
  void Write(std::string_view piece) override {
    body.append(piece);
    if (piece.size() > largest) largest = piece.size();
  }
  std::string body;
  std::size_t largest = 0;
};

}  // namespace chordwright::testing
