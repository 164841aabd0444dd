// How a program's text is cut into lines: one set of rules for the input file and for a
// text held whole (tests, the fuzzer). Lines end at CR LF, a lone CR or a lone LF, and a
// final break adds no line. A UTF-8 byte-order mark at the very start is skipped; UTF-16
// text is refused. A zero byte ends the text when only zeros, spaces, tabs and line breaks
// follow it; text after it is refused.
//
// Throws ConversionError:
//   "The input file is UTF-16 text: save it as plain text (ASCII or UTF-8)"
//   "The input file is not plain text (a zero byte on line N)"
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace chordwright {

// Where the text starts, from its first bytes (at least 3 of them, or the whole text): 3
// after a byte-order mark, else 0. Throws for UTF-16 text.
std::size_t TextStart(std::string_view firstBytes);

// Cuts a text into lines, all at once or as its bytes arrive.
class LineCutter {
 public:
  enum class Cut : std::uint8_t {
    Line,  // a line and its break
    Last,  // the last line, ended by the end of the text
    Zero,  // a zero byte: the text ends; `line` is what stands before it on its line
    End,   // the end of the text: no line
    More,  // the bytes end inside a line: ask again with more
  };

  // Cuts the next line off the front of `rest`, the text not cut yet (after TextStart).
  // `last`: no bytes follow `rest`. On Zero, `rest` is left at the zero byte; on More, as
  // it was (or past the LF of a CR LF cut through), to be asked again with the bytes that
  // follow appended.
  Cut Next(std::string_view& rest, std::string_view& line, bool last);

  // Counts the lines of `bytes`, the next piece of the text, as Next would cut them;
  // false at a zero byte, with `bytes` left at it.
  bool Count(std::string_view& bytes);

  // The lines cut or counted so far (for Count, with a line the bytes end inside).
  std::int64_t Lines() const { return lines_ + (open_ ? 1 : 0); }

  // After a zero byte: the rest of the text from it, a piece at a time. Throws unless
  // every byte is padding (zeros, spaces, tabs, line breaks).
  void CheckAfterZero(std::string_view bytes) const;

 private:
  Cut CutAt(std::string_view& rest, std::size_t i, bool last);  // rest[i] is no LF

  std::int64_t lines_ = 0;
  std::int64_t zeroLine_ = 0;  // the line the zero byte stands on, from 1
  std::size_t scanned_ = 0;    // bytes of `rest` known to hold no break and no zero byte
  bool afterCr_ = false;       // the last line ended at a CR whose LF may follow
  bool open_ = false;          // Count: bytes after the last break
};

// Inline for the common line, ended by an LF: the input file asks for every line, most of
// them a few bytes long.
inline LineCutter::Cut LineCutter::Next(std::string_view& rest, std::string_view& line, bool last) {
  if (afterCr_ && !rest.empty()) {
    afterCr_ = false;
    if (rest.front() == '\n') rest.remove_prefix(1);
  }
  const char* const data = rest.data();
  const std::size_t size = rest.size();
  std::size_t i = scanned_;
  while (i < size && data[i] != '\n' && data[i] != '\r' && data[i] != '\0') ++i;
  line = std::string_view(data, i);
  if (i == size || data[i] != '\n') return CutAt(rest, i, last);
  scanned_ = 0;
  rest = std::string_view(data + i + 1, size - i - 1);
  ++lines_;
  return Cut::Line;
}

// The lines of a text held whole, by the rules above (text after a zero byte refused).
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace chordwright
