/*
 * Holds an INI file as a list of raw lines, each with its line break stored beside it, so joining
 * them gives back exactly what was parsed. No index of sections or keys is kept: each lookup
 * recognises headers and keys from the raw lines again, and a change needs nothing else updated.
 * Reading and writing share the same search, first the section's header, then the key below it.
 * Positions found this way hold only until a line is inserted.
 */
#include "app/ini_document.h"

#include <algorithm>

namespace chordwright::app {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view TrimSpaces(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

bool SameName(std::string_view a, std::string_view b) {
  // The four-iterator form compares lengths too, so "Max" does not match "MaxAngle".
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    return lower(x) == lower(y);
  });
}

// A byte order mark is ignored only while recognising a line. It stays in Raw and is written back.
std::string_view WithoutMark(std::string_view raw) {
  if (raw.starts_with(kByteOrderMark)) raw.remove_prefix(kByteOrderMark.size());
  return raw;
}

// "[ Chordwright ] text" gives "Chordwright": spaces inside the brackets and anything after them
// are ignored. A line with "[" but no "]" is no section, and KeyName refuses it as well.
std::optional<std::string_view> SectionName(std::string_view raw) {
  const std::string_view line = TrimSpaces(WithoutMark(raw));
  if (!line.starts_with('[')) return std::nullopt;
  const auto close = line.find(']');
  if (close == std::string_view::npos) return std::nullopt;
  return TrimSpaces(line.substr(1, close - 1));
}

std::optional<std::string_view> KeyName(std::string_view raw) {
  const std::string_view line = WithoutMark(raw);
  const std::string_view start = TrimSpaces(line);
  if (start.empty() || start.front() == ';' || start.front() == '#' || start.front() == '[')
    return std::nullopt;
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  // " MaxAngle = 5" gives "MaxAngle". Lines without "=" or with nothing before it are not keys,
  // but are kept.
  const std::string_view key = TrimSpaces(line.substr(0, equals));
  if (key.empty()) return std::nullopt;
  return key;
}

bool IsBlankLine(std::string_view raw) { return TrimSpaces(WithoutMark(raw)).empty(); }

}  // namespace

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  const auto firstBreak = text.find('\n');
  // The test for > 0 keeps the index from going below zero when the text starts with a line feed.
  // A text without any break keeps the default "\n".
  if (firstBreak != std::string_view::npos && firstBreak > 0 && text[firstBreak - 1] == '\r')
    document.LineBreak = "\r\n";
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view raw = text.substr(0, end);
    const std::size_t cr = raw.ends_with('\r') ? 1 : 0;
    raw.remove_suffix(cr);
    // "a\r\nb" gives "a" with "\r\n" and "b" with an empty break. A break at the very end adds no
    // empty line after it.
    document.Lines.push_back({std::string(raw), std::string(cr ? "\r" : "") + (end == std::string_view::npos ? "" : "\n")});
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return document;
}

void IniDocument::EndLastLine() {
  // Without this, an added line would be joined to a last line that has no break.
  if (!Lines.empty() && Lines.back().Break.empty()) Lines.back().Break = LineBreak;
}

std::optional<std::size_t> IniDocument::FindSection(std::string_view section) const {
  for (std::size_t i = 0; i < Lines.size(); ++i) {
    const auto name = SectionName(Lines[i].Raw);
    if (name && SameName(*name, section)) return i;
  }
  return std::nullopt;
}

std::size_t IniDocument::EndOfSection(std::size_t header) const {
  // Goes to the next header or the end of the file, then back over blank lines, so a new key lands
  // above the gap. With the header at 0, a key at 1, a blank at 2 and the next header at 3, the
  // result is 2.
  std::size_t next = header + 1;
  while (next < Lines.size() && !SectionName(Lines[next].Raw)) ++next;
  while (next > header + 1 && IsBlankLine(Lines[next - 1].Raw)) --next;
  return next;
}

std::optional<std::size_t> IniDocument::FindKey(std::size_t header, std::string_view key) const {
  // Stopping at the next header keeps a key of the same name in a later section from being taken.
  for (std::size_t i = header + 1; i < Lines.size() && !SectionName(Lines[i].Raw); ++i) {
    const auto name = KeyName(Lines[i].Raw);
    if (name && SameName(*name, key)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> IniDocument::Value(std::string_view section,
                                              std::string_view key) const {
  const auto header = FindSection(section);
  if (!header) return std::nullopt;
  const auto line = FindKey(*header, key);
  if (!line) return std::nullopt;
  const std::string& raw = Lines[*line].Raw;
  // KeyName accepts only lines with "=", so find succeeds. Spaces after it belong to the value:
  // "MaxAngle= 5" gives " 5".
  return raw.substr(raw.find('=') + 1);
}

void IniDocument::SetValue(std::string_view section, std::string_view key,
                           std::string_view value) {
  std::string text(value);
  // A break inside the value would split the line, and its tail could be read as another key or
  // section.
  std::replace(text.begin(), text.end(), '\r', ' ');
  std::replace(text.begin(), text.end(), '\n', ' ');

  const auto header = FindSection(section);
  if (!header) {
    EndLastLine();
    // One blank line sets the new section apart, unless the file is empty or already ends with
    // one.
    if (!Lines.empty() && !IsBlankLine(Lines.back().Raw)) Lines.push_back({"", LineBreak});
    Lines.push_back({"[" + std::string(section) + "]", LineBreak});
    Lines.push_back({std::string(key) + "=" + text, LineBreak});
    return;
  }
  if (const auto line = FindKey(*header, key)) {
    std::string& raw = Lines[*line].Raw;
    raw = raw.substr(0, raw.find('=') + 1) + text;  // the key as the file spells it
    return;
  }
  const std::size_t at = EndOfSection(*header);
  // This has to come before the insertion, while the file's old last line is still the last.
  if (at == Lines.size()) EndLastLine();
  Lines.insert(Lines.begin() + static_cast<std::ptrdiff_t>(at), {std::string(key) + "=" + text, LineBreak});
}

std::string IniDocument::Text() const {
  std::string text;
  for (const Line& line : Lines) text += line.Raw + line.Break;
  return text;
}

}  // namespace chordwright::app
