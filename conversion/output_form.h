// How the converter writes its output: the decimals of its axis and extruder words, the line
// ends, and the move word of an arc's segment lines. A reading names its form (kOutputForm or
// kCrLfOutputForm): the word writers (conversion/word_reader.h) and the line loop read it, and
// an arc's segment plan carries it to whichever thread writes the segment lines.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace chordwright {

// A word of at most 8 characters held in place, so that it is written with one copy of all 8.
struct ShortWord {
  std::array<char, 8> Text{};
  std::size_t Size = 0;
  consteval explicit ShortWord(std::string_view word) : Size(word.size()) {
    if (word.size() > Text.size()) throw "a short word has at most 8 characters";
    for (std::size_t i = 0; i < word.size(); ++i) Text[i] = word[i];
  }
  constexpr std::string_view View() const { return {Text.data(), Size}; }
};

struct OutputForm {
  int LengthDecimals;    // X, Y, Z (mm) and A, B, C words, in FixedText form
  int ExtruderDecimals;  // E words, in FixedText form; relative E on segments adds up at this rounding
  std::string_view LineEnd;                           // after every entry of the output
  ShortWord SegmentMoveWord;                          // starts every segment line of an arc
  std::array<std::string_view, 3> SegmentLineEnds;    // after a segment line, by plane: XY, XZ, YZ
  std::array<std::string_view, 3> SegmentLineEndsG53; // the same after the G53 word, for an arc whose line has G53
};

inline constexpr OutputForm kOutputForm = {
    .LengthDecimals = 4,
    .ExtruderDecimals = 5,
    .LineEnd = "\r\n",
    .SegmentMoveWord = ShortWord("G1"),
    .SegmentLineEnds = {"\r\n", "\n", "\n"},
    .SegmentLineEndsG53 = {" G53\r\n", " G53\n", " G53\n"},
};

// The same with every line ended by CR LF, the segment lines of XZ and YZ arcs too.
inline constexpr OutputForm kCrLfOutputForm = {
    .LengthDecimals = 4,
    .ExtruderDecimals = 5,
    .LineEnd = "\r\n",
    .SegmentMoveWord = ShortWord("G1"),
    .SegmentLineEnds = {"\r\n", "\r\n", "\r\n"},
    .SegmentLineEndsG53 = {" G53\r\n", " G53\r\n", " G53\r\n"},
};

// What a segment line is written in: room for seven words of up to 12 decimals, and for the
// move word (written as all 8 characters of its ShortWord) and a line end of at most 8.
inline constexpr int kMostSegmentDecimals = 12;
inline constexpr std::size_t kMostSegmentWordAndEnd = 16;

constexpr bool FitsSegmentLine(const OutputForm& form) {
  for (std::string_view end : form.SegmentLineEndsG53)
    if (end.size() > 8) return false;
  for (std::string_view end : form.SegmentLineEnds)
    if (end.size() > 8) return false;
  return form.LengthDecimals <= kMostSegmentDecimals && form.ExtruderDecimals <= kMostSegmentDecimals;
}
static_assert(FitsSegmentLine(kOutputForm));
static_assert(FitsSegmentLine(kCrLfOutputForm));

}  // namespace chordwright
