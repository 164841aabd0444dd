// libFuzzer target: arbitrary bytes through the whole conversion, in memory.
//
// The input is read as
//   line 1  the maximum segment length text
//   line 2  the maximum angle text
//   line 3  options: its first byte picks the reading (bit 0) and the arc-centre start
//           (the byte / 2, modulo 3); the rest is the attribution text
//   rest    the program, cut into lines as the input file is (a text the input file would
//           refuse is not run)
// Missing lines count as empty. Besides crashes, leaks, undefined behaviour and hangs,
// every run must keep the contract of a conversion (see CheckRun and CheckError).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/checked_math.h"
#include "run/driver.h"

namespace {

using namespace chordwright;

// Low enough that the widest arc of an input runs fast; the contract uses this bound.
constexpr std::int64_t kSegmentBound = 1000;
// The same for the pecks of a drilling cycle line, its holes together.
constexpr std::int64_t kPeckBound = 1000;

// Most output bytes of anything but arc segments per word of the program: a straight move
// writes G, F, G53 and six axes, each at most 24 bytes with its space.
constexpr std::size_t kWordBytes = 200;
// Per arc: its F word or its "Gives zero arc size" note.
constexpr std::size_t kArcBytes = 64;
// Per segment: "G1", six axes of at most 24 bytes, " G53" and the line end.
constexpr std::size_t kSegmentBytes = 160;
// Per drilling cycle: the rise to R, G61 and the path mode written back after the moves.
constexpr std::size_t kCycleBytes = 128;
// Per peck: a hole of n pecks (every hole counts one at least) writes at most 7 + 3 (n - 1)
// lines (to X/Y, to R, each peck's feed and two rapids, a dwell, the way out), each "G0" or
// "G1", an F and three axes of at most 24 bytes and the line end.
constexpr std::size_t kPeckBytes = 7 * 104;

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "contract broken: %s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
  std::abort();
}

std::string_view TakeLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return line;
}

bool IsArcLetter(char c) {
  c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return std::string_view("GXYZABCIJKR").find(c) != std::string_view::npos;
}

// A letter whose word can run a drilling cycle: its G code, or a bare X, Y, Z or R that
// continues it.
bool IsCycleLetter(char c) {
  c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  return std::string_view("GXYZR").find(c) != std::string_view::npos;
}

// Output can never exceed: every line's CR LF, every comment byte (twice, for the spaces
// normalisation may insert), a fixed amount per word, per word that can start an arc the
// arc's own text plus the most segments one arc may have, and per word that can run a
// drilling cycle the most pecks one cycle line may have.
std::size_t OutputBound(const std::vector<std::string_view>& lines) {
  std::size_t bytes = 0, words = 0, arcs = 0, cycles = 0;
  for (std::string_view line : lines) {
    bytes += line.size();
    for (char c : line) {
      if (static_cast<unsigned char>(c) > 32) ++words;
      if (IsArcLetter(c)) ++arcs;
      if (IsCycleLetter(c)) ++cycles;
    }
  }
  return 2 * lines.size() + 2 * bytes + kWordBytes * words +
         arcs * (kArcBytes + kSegmentBytes * static_cast<std::size_t>(kSegmentBound)) +
         cycles * (kCycleBytes + kPeckBytes * static_cast<std::size_t>(kPeckBound));
}

// "Arc on line N" + tail, with N a line of the program; returns N or 0.
std::int64_t ArcLine(std::string_view text, std::string_view tail) {
  constexpr std::string_view head = "Arc on line ";
  if (!text.starts_with(head) || !text.ends_with(tail)) return 0;
  const std::string_view number = text.substr(head.size(), text.size() - head.size() - tail.size());
  if (number.empty() || number.size() > 18 || number[0] == '0') return 0;
  std::int64_t n = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

// "Arc on line N ends D mm off its circle, but fits it with incremental (or absolute) arc
// centres"; returns N or 0.
std::int64_t MisreadArcLine(std::string_view text) {
  for (const char* mode : {"incremental", "absolute"}) {
    if (!text.ends_with(" mm off its circle, but fits it with " + std::string(mode) + " arc centres")) continue;
    const std::size_t ends = text.find(" ends ");
    return ends == std::string_view::npos ? 0 : ArcLine(text.substr(0, ends), "");
  }
  return 0;
}

// "Drilling cycle G81 on line N: " + what is wrong, or "Drilling cycle G81 on line N needs
// more than B pecks" with B the peck bound; returns N or 0.
std::int64_t DrillingCycleLine(std::string_view text) {
  if (!text.starts_with("Drilling cycle G")) return 0;
  const std::size_t on = text.find(" on line ");
  if (on == std::string_view::npos) return 0;
  const std::string boundTail = " needs more than " + std::to_string(kPeckBound) + " pecks";
  if (text.ends_with(boundTail)) {
    const std::size_t end = text.size() - boundTail.size();
    if (end < on + 9) return 0;
    return ArcLine("Arc on line " + std::string(text.substr(on + 9, end - on - 9)), "");
  }
  const std::size_t colon = text.find(": ");
  if (colon == std::string_view::npos || colon < on) return 0;
  return ArcLine("Arc on line " + std::string(text.substr(on + 9, colon - on - 9)), "");
}

// "Arc on line N" + a middle that starts with `from` and ends with `tail` ("Arc on line 7 ends
// 0.0861 mm off its circle (radius ...): more than a controller accepts"); returns N or 0.
std::int64_t ArcLineWith(std::string_view text, std::string_view from, std::string_view tail) {
  constexpr std::string_view head = "Arc on line ";
  if (!text.starts_with(head) || !text.ends_with(tail)) return 0;
  const std::size_t at = text.find(from, head.size());
  if (at == std::string_view::npos || at + from.size() > text.size() - tail.size()) return 0;
  return ArcLine(text.substr(0, at), "");
}

// "M72 on line N restores modes that no M70 or M73 saved"; returns N or 0.
std::int64_t RestoredModesLine(std::string_view text) {
  constexpr std::string_view head = "M72 on line ", tail = " restores modes that no M70 or M73 saved";
  if (!text.starts_with(head) || !text.ends_with(tail)) return 0;
  return ArcLine("Arc on line " + std::string(text.substr(head.size(), text.size() - head.size() - tail.size())), "");
}

void CheckError(std::string_view text, std::int64_t failedLine, std::int64_t lineCount) {
  if (failedLine < -1 || failedLine >= lineCount) Fail("failed line out of range", text);
  if (text == kDivisionByZeroText || text == kInvalidOperationText || text == kOverflowText) return;
  if (text == "Parameters, expressions and subroutines are not supported") return;
  // "G7 is not supported: it changes how the program's coordinates are read", and its kin.
  if (text.starts_with("G") && text.ends_with(" is not supported: it changes how the program's coordinates are read"))
    return;
  // "^60 is not supported: polar coordinates change how the program's coordinates are read".
  if ((text.starts_with("^") || text.starts_with("@")) &&
      text.ends_with(" is not supported: polar coordinates change how the program's coordinates are read"))
    return;
  // "'Post' is not a G-code word": a letter without a number.
  if (text.starts_with("'") && text.ends_with("' is not a G-code word")) return;
  if (text == "G70 means inch units on some controllers and a lathe cycle on others: write G20/G21" ||
      text == "G71 means millimetre units on some controllers and a lathe cycle on others: write G20/G21")
    return;
  const std::string boundTail = " needs more than " + std::to_string(kSegmentBound) + " segments";
  std::int64_t n = ArcLine(text, boundTail);
  if (n == 0) n = ArcLine(text, " has a radius too small to reach its end point");
  if (n == 0) n = ArcLine(text, " starts where the program has not set its position");
  if (n == 0) n = ArcLine(text, " has no centre: give I, J, K or R");
  if (n == 0) n = ArcLine(text, " has no radius: its centre is where it starts or ends");
  if (n == 0) n = ArcLine(text, " has no F: in inverse time (G93) every move gives its own");
  if (n == 0) n = ArcLineWith(text, " ends ", "): more than a controller accepts");
  if (n == 0) n = ArcLineWith(text, " has P", ": P gives its turns, a whole number from 1");
  if (n == 0) n = RestoredModesLine(text);
  if (n == 0) n = MisreadArcLine(text);
  if (n == 0) n = DrillingCycleLine(text);
  if (n == 0) Fail("unknown error text", text);
  if (n != failedLine + 1) Fail("error names another line than the one that failed", text);
}

void CheckRun(const ConvertedProgram& program, std::int64_t lineCount, std::size_t bound) {
  // A program's opening % line, kept in front of the header, writes no entry of its own.
  const bool opening = program.Header.starts_with("%");
  const std::string h = opening ? program.Header.substr(program.Header.find("\r\n") + 2) : program.Header;
  if (opening) --lineCount;
  std::size_t breaks = 0;
  for (std::size_t i = 0; i < h.size(); ++i) {
    const bool loneLf = h[i] == '\n' && (i == 0 || h[i - 1] != '\r');
    const bool loneCr = h[i] == '\r' && (i + 1 == h.size() || h[i + 1] != '\n');
    if (loneLf || loneCr) Fail("stray break in header", h);
    if (h[i] == '\r') ++breaks;
  }
  if (breaks != 6 || !h.ends_with("\r\n")) Fail("header is not six lines", h);
  const std::size_t lastStart = h.rfind("\r\n", h.size() - 3) + 2;
  const std::string_view timeLine(h.data() + lastStart, h.size() - lastStart - 2);
  if (!timeLine.starts_with("(Total Running Time minimum = ") || !timeLine.ends_with(" Seconds. )"))
    Fail("no running-time line", timeLine);
  std::size_t entryEnds = 0;
  for (std::size_t at = program.Body.find("\r\n"); at != std::string::npos; at = program.Body.find("\r\n", at + 2))
    ++entryEnds;
  if (entryEnds < static_cast<std::size_t>(lineCount) || (lineCount > 0 && !program.Body.ends_with("\r\n")) ||
      (lineCount == 0 && !program.Body.empty() && !opening))
    Fail("body does not hold one entry per line");
  if (program.Body.size() > bound) Fail("output larger than its bound");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  ConversionSettings settings;
  settings.MaxSegmentLengthText = std::string(TakeLine(rest));
  settings.MaxAngleText = std::string(TakeLine(rest));
  const std::string_view options = TakeLine(rest);
  if (!options.empty()) {
    const auto flags = static_cast<unsigned char>(options[0]);
    settings.Reading = (flags & 1) != 0 ? ReadingMode::Standard : ReadingMode::Legacy;
    settings.ArcCentres = static_cast<ArcCentreStart>((flags / 2) % 3);
    settings.Attribution = std::string(options.substr(1));
  }
  settings.SegmentBound = kSegmentBound;
  settings.PeckBound = kPeckBound;
  // The front ends refuse a limit that is not a positive number before any run.
  if (!IsPositiveNumberText(settings.MaxSegmentLengthText) || !IsPositiveNumberText(settings.MaxAngleText)) return 0;

  std::vector<std::string_view> lines;
  try {
    lines = SplitLines(rest);
  } catch (const ConversionError&) {
    return 0;  // refused before any run, as a file of these bytes is
  }
  const auto lineCount = static_cast<std::int64_t>(lines.size());
  try {
    const ConvertedProgram program = ConvertLines(lines, settings);
    CheckRun(program, lineCount, OutputBound(lines));
  } catch (const ConversionError& e) {
    CheckError(e.what(), e.Place ? e.Place->LineNumber - 1 : -1, lineCount);
  }
  return 0;
}
