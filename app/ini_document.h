// A small INI reader and writer that keeps a file as it was written: every line the
// program does not change (comments, blank lines, unknown keys and sections) comes back
// byte for byte with its own line break (CR LF or LF, mixed as they were), whatever its
// bytes and length, and values are the exact text after the first "=" of their line.
//
//   [Chordwright]             -> section "Chordwright"
//   MaxSegmentLength=0,5      -> value "0,5" (no quoting, no escapes, no list splitting)
//   MaxAngle=                 -> value "" (present, empty)
//   maxangle=5                -> the same key: section and key names ignore ASCII case
//
// The first of several equal sections or keys is the one read and changed.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace chordwright::app {

class IniDocument {
 public:
  static IniDocument Parse(std::string_view text);

  std::optional<std::string> Value(std::string_view section, std::string_view key) const;

  // Changes the key's line in place, or adds it at the end of its section, or adds the
  // section at the end of the file; added lines end with the file's first line break.
  // Line breaks in `value` become spaces.
  void SetValue(std::string_view section, std::string_view key, std::string_view value);

  std::string Text() const;

 private:
  struct Line {
    std::string Raw;    // without its line break
    std::string Break;  // "\r\n", "\n", "\r" or, for a last line without one, ""
  };

  std::optional<std::size_t> FindSection(std::string_view section) const;
  std::size_t EndOfSection(std::size_t header) const;  // index after its last non-blank line
  std::optional<std::size_t> FindKey(std::size_t header, std::string_view key) const;

  // Gives the last line a break before anything is added after it.
  void EndLastLine();

  std::vector<Line> Lines;
  std::string LineBreak = "\n";  // for added lines: the file's first, "\r\n" for files written on Windows
};

}  // namespace chordwright::app
