#include "conversion/word_reader.h"

#include <array>
#include <cstring>

#include "conversion/conversion_error.h"
#include "conversion/number_text.h"
#include "conversion/output_form.h"

namespace chordwright {

namespace {

// What normalisation needs to know of a character.
enum CharClass : unsigned char { kOther, kDigitOrPoint, kLetter };
constexpr std::array<CharClass, 256> kCharClass = [] {
  std::array<CharClass, 256> t{};
  for (int c = '0'; c <= '9'; ++c) t[c] = kDigitOrPoint;
  t['.'] = kDigitOrPoint;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = kLetter;
  return t;
}();
// What ends a word's value text: a blank between words, or a comment glued to it.
bool EndsValueText(char c) { return c == ' ' || c == '\t' || c == ';' || c == '('; }

void UpperCaseRest(Line& line) {
  if (line.UpperCased) return;
  std::string& b = line.Buffer;
  const std::size_t rest = b.size() - line.Pos;
  if (line.Reading.CommentsAsWritten &&
      (std::memchr(b.data() + line.Pos, '(', rest) || std::memchr(b.data() + line.Pos, ';', rest))) {
    // Comments keep their case: "(" to ")", ";" to the end.
    for (std::size_t i = line.Pos; i < b.size(); ++i) {
      if (b[i] == ';') break;
      if (b[i] == '(') {
        i = b.find(')', i);
        if (i == std::string::npos) break;
        continue;
      }
      b[i] = UpperAscii(b[i]);
    }
  } else {
    for (std::size_t i = line.Pos; i < b.size(); ++i) b[i] = UpperAscii(b[i]);
  }
  line.UpperCased = true;
}

std::size_t SkipBlanks(const Line& line, std::size_t i) {
  while (i < line.Buffer.size() && IsBlank(line.Buffer[i])) ++i;
  return i;
}

// Reads the value text of a word whose letter has just been taken (Pos stands after
// the letter) and removes it from the rest of the line, in the legacy reading:
//  - spaces and tabs at the front are skipped; the value text runs to just before the
//    first space, tab, ";" or "(" after them;
//  - when a ";" or "(" ended it, the blanks and the value text go and the comment
//    stays at the front of the rest;
//  - otherwise everything through the first space or tab goes, which is the first of
//    the skipped blanks when there were any (so "X 10" reads X10 and leaves "10").
std::string_view LegacyValueText(const std::string& b, std::size_t& pos) {
  std::size_t start = pos;
  while (start < b.size() && IsSpaceOrTab(b[start])) ++start;
  std::size_t end = start;
  while (end < b.size() && !EndsValueText(b[end])) ++end;
  std::string_view text(b.data() + start, end - start);
  if (end < b.size() && (b[end] == ';' || b[end] == '(')) {
    pos = end;
  } else if (start > pos) {
    pos += 1;
  } else {
    pos = end < b.size() ? end + 1 : end;
  }
  return text;
}

bool StartsNumber(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }

// The standard reading of a word written with spaces or tabs between its letter and its
// number ("X 30.6022"): the value text is read after the blanks when it starts like a
// number, and the blanks, the value text and one following space or tab go. Otherwise
// the value text is empty and only the blanks go, so "X Y5" reads X0 and then Y5.
std::string_view SpacedValueText(const std::string& b, std::size_t& pos) {
  std::size_t start = pos;
  while (start < b.size() && IsSpaceOrTab(b[start])) ++start;
  if (start >= b.size() || !StartsNumber(b[start])) {
    pos = start;
    return {};
  }
  std::size_t end = start;
  while (end < b.size() && !EndsValueText(b[end])) ++end;
  pos = end < b.size() && IsSpaceOrTab(b[end]) ? end + 1 : end;
  return std::string_view(b.data() + start, end - start);
}

// A word whose number follows its letter directly reads the same in both readings.
std::string_view ValueTextAt(const std::string& b, std::size_t& pos, const ReadingRules& reading) {
  const bool spaced = pos < b.size() && IsSpaceOrTab(b[pos]);
  if (spaced && reading.SpacesInWords) return SpacedValueText(b, pos);
  return LegacyValueText(b, pos);
}

std::string_view TakeValueText(Line& line) { return ValueTextAt(line.Buffer, line.Pos, line.Reading); }

// The rest of the line as "trim and append a space" leaves it: trailing blanks go, one
// space follows. A line of blanks is used up at once.
void StartReading(Line& line) {
  std::string& b = line.Buffer;
  while (!b.empty() && IsBlank(b.back())) b.pop_back();
  const bool blank = b.empty();
  b.push_back(' ');
  line.Pos = blank ? b.size() : 0;
  line.UpperCased = false;
  line.OutLine.clear();
  line.HeldBack.Bytes = 0;
  line.WordText = {};
  line.StraightMoveGWritten = false;
  line.SettingsWritten = false;
  line.ArcRun = false;
  line.ArcOnLine = Line::ArcAhead::NotLooked;
  line.PassThrough = false;
  line.LatheCycle = false;
}

}  // namespace

namespace {

// NormaliseLine's spaces, appended to `out`.
void AppendNormalised(std::string_view line, std::string& out) {
  if (line.size() < 2) {
    out.append(line.data(), line.size());
    return;
  }
  // Copy runs of the line, with a space wherever a digit or "." meets a letter.
  std::size_t runStart = 0;
  for (std::size_t k = 0; k + 1 < line.size(); ++k) {
    if (kCharClass[static_cast<unsigned char>(line[k])] == kDigitOrPoint &&
        kCharClass[static_cast<unsigned char>(line[k + 1])] == kLetter) {
      out.append(line.data() + runStart, k + 1 - runStart);
      out.push_back(' ');
      runStart = k + 1;
    }
  }
  out.append(line.data() + runStart, line.size() - runStart);
}

}  // namespace

void NormaliseLine(std::string_view line, std::string& out) {
  out.clear();
  // At most one space for every two characters: reserving that never regrows the buffer.
  out.reserve(line.size() + line.size() / 2 + 16);
  AppendNormalised(line, out);
}

namespace {

// Where the first comment at or after `from` starts: the first "(" before `semicolon` (where
// the line's first ";" is, or its size), else `semicolon`. A search for one byte: a set of two
// would be looked for byte by byte, and a ";" looked for again at every "(" of a long line.
std::size_t CommentStart(std::string_view line, std::size_t from, std::size_t semicolon) {
  if (from >= semicolon) return semicolon;
  const void* paren = std::memchr(line.data() + from, '(', semicolon - from);
  return paren ? static_cast<std::size_t>(static_cast<const char*>(paren) - line.data()) : semicolon;
}

}  // namespace

void NormaliseOutsideComments(std::string_view line, std::string& out) {
  out.clear();
  out.reserve(line.size() + line.size() / 2 + 16);
  // The stretches of code between comments, each normalised on its own ("(" and ";" are
  // no letters, so no space falls at a comment's edge).
  auto nextSemicolon = [line](std::size_t from) {
    const void* found = std::memchr(line.data() + from, ';', line.size() - from);
    return found ? static_cast<std::size_t>(static_cast<const char*>(found) - line.data()) : line.size();
  };
  std::size_t semicolon = nextSemicolon(0);
  std::size_t from = 0;
  while (from < line.size()) {
    if (semicolon < from) semicolon = nextSemicolon(from);  // it stood within a "(...)"
    const std::size_t start = CommentStart(line, from, semicolon);
    AppendNormalised(line.substr(from, start - from), out);
    if (start == line.size()) break;
    std::size_t end = line[start] == ';' ? std::string_view::npos : line.find(')', start);
    end = end == std::string_view::npos ? line.size() : end + 1;
    out.append(line.data() + start, end - start);
    from = end;
  }
}

std::string NormaliseLine(std::string_view line) {
  std::string out;
  NormaliseLine(line, out);
  return out;
}

void BeginLine(Line& line, std::string_view normalised) {
  line.Buffer.assign(normalised);
  StartReading(line);
}

void BeginSourceLine(Line& line, std::string_view source) {
  if (line.Reading.CommentsAsWritten)
    NormaliseOutsideComments(source, line.Buffer);
  else
    NormaliseLine(source, line.Buffer);
  StartReading(line);
}

bool NextWord(Line& line) {
  std::string& b = line.Buffer;
  line.Pos = SkipBlanks(line, line.Pos);
  if (line.Pos >= b.size()) return false;  // only blanks were left: the line is used up

  const char first = b[line.Pos];
  if (first == '(') {
    const std::size_t close = b.find(')', line.Pos);
    if (close == std::string::npos) {
      // No ")" on the line: the rest of the line is the comment.
      line.OutLine.append(b, line.Pos, std::string::npos);
      line.Pos = b.size();
    } else {
      line.OutLine.append(b, line.Pos, close + 1 - line.Pos);
      line.Pos = close + 1;
    }
    return false;
  }
  if (first == ';') {
    line.OutLine.append(b, line.Pos, std::string::npos);
    line.Pos = b.size();
    return false;
  }

  UpperCaseRest(line);
  line.WordLetter = b[line.Pos];
  ++line.Pos;
  line.WordText = TakeValueText(line);
  // A number too large for a double ends the run in a word of the program; a word that
  // starts with anything but a letter is dropped anyway, and its value never looked at.
  const char letter = line.WordLetter;
  line.WordValue =
      letter >= 'A' && letter <= 'Z' ? NumberOrDefaultChecked(line.WordText, 0.0) : NumberOrDefault(line.WordText, 0.0);
  return true;
}

bool TakeFollowingWord(Line& line, std::string_view accepted, bool acceptG53, bool inchUnits) {
  const std::string& b = line.Buffer;
  const std::size_t c = SkipBlanks(line, line.Pos);
  if (c >= b.size()) return false;
  const char letter = b[c];
  const bool isAccepted = std::memchr(accepted.data(), letter, accepted.size()) != nullptr;
  const bool isG53 = acceptG53 && b.compare(c, 3, "G53") == 0;
  if (!isAccepted && !isG53) return false;
  line.Pos = c + 1;
  line.FollowingLetter = letter;
  line.WordText = TakeValueText(line);
  line.FollowingValue = NumberOrDefaultChecked(line.WordText, 0.0);
  line.UnitFactor = inchUnits ? 25.4 : 1.0;
  return true;
}

namespace {

// Comments in parentheses at `c`, and then one of a move's words: the comments are the move's,
// written where they stand (before its output), each followed by a space, and the rest of the
// line goes on after them. Otherwise nothing is taken.
void TakeCommentsBetweenMoveWords(Line& line, std::size_t c, std::string_view accepted) {
  const std::string& b = line.Buffer;
  const std::size_t first = c;
  std::size_t close = std::string::npos;
  while (c < b.size() && b[c] == '(' && (close = b.find(')', c)) != std::string::npos) c = SkipBlanks(line, close + 1);
  if (c == first || c >= b.size()) return;
  const bool moveWord = std::memchr(accepted.data(), b[c], accepted.size()) != nullptr || b.compare(c, 3, "G53") == 0;
  if (!moveWord) return;
  for (std::size_t d = first; d < c; d = SkipBlanks(line, close + 1)) {
    close = b.find(')', d);
    line.OutLine.append(b, d, close + 1 - d);
    line.OutLine.push_back(' ');
  }
  line.Pos = c;
}

}  // namespace

bool TakeMoveWord(Line& line, std::string_view accepted, bool inchUnits) {
  const std::string& b = line.Buffer;
  // Usually the next word follows at once; only a "(" after blanks needs a closer look.
  if (line.Reading.CommentsBetweenMoveWords && line.Pos < b.size() && (b[line.Pos] == '(' || IsBlank(b[line.Pos]))) {
    const std::size_t c = SkipBlanks(line, line.Pos);
    if (c < b.size() && b[c] == '(') TakeCommentsBetweenMoveWords(line, c, accepted);
  }
  return TakeFollowingWord(line, accepted, true, inchUnits);
}

void ListItems(const Line& line, std::vector<LineItem>& items) {
  items.clear();
  const std::string& b = line.Buffer;
  std::size_t pos = SkipBlanks(line, line.Pos);
  while (pos < b.size()) {
    if (b[pos] == '(' || b[pos] == ';') {
      const std::size_t close = b[pos] == '(' ? b.find(')', pos) : std::string::npos;
      const std::size_t end = close == std::string::npos ? b.size() : close + 1;
      items.push_back({0, std::string_view(b).substr(pos, end - pos)});
      pos = end;
    } else {
      const char letter = UpperAscii(b[pos]);
      ++pos;
      items.push_back({letter, ValueTextAt(b, pos, line.Reading)});
    }
    pos = SkipBlanks(line, pos);
  }
}

namespace {

// The controls an O word names in subroutines and loops.
constexpr std::string_view kOWordControls[] = {"sub",      "endsub",    "call",   "do",    "while",
                                               "endwhile", "if",        "elseif", "else",  "endif",
                                               "repeat",   "endrepeat", "return", "break", "continue"};

// The word from `item` as the line writes it (the buffer is not upper-cased before the first
// word is taken); a word whose value text is not in the buffer (a spaced letter without a
// number) is its letter.
std::string AsWritten(const Line& line, const LineItem& item) {
  if (item.Text.data() == nullptr) return std::string(1, item.Letter);
  const char* begin = item.Text.data();
  while (begin > line.Buffer.data() && IsSpaceOrTab(begin[-1])) --begin;  // blanks after the letter
  if (begin > line.Buffer.data()) --begin;                                // the letter
  return std::string(begin, item.Text.data() + item.Text.size());
}

}  // namespace

void ThrowParametersNotSupported(std::string words) {
  ConversionError e(kParametersText, ErrorCause::ParametersOrSubroutine);
  e.CauseWord = std::move(words);
  throw e;
}

namespace {

// A comment the controller fills in with the values of its parameters when it runs it:
// "(DEBUG, ...)", "(PRINT, ...)" and "(LOG, ...)", in any case and with blanks before the comma.
bool IsFilledInMessage(std::string_view comment) {
  if (comment.empty() || comment.front() != '(') return false;
  std::string head;
  for (std::size_t i = 1; i < comment.size() && comment[i] != ',' && head.size() < 6; ++i)
    if (!IsSpaceOrTab(comment[i])) head.push_back(UpperAscii(comment[i]));
  return head == "DEBUG" || head == "PRINT" || head == "LOG";
}

}  // namespace

void CheckWordsOfMarkedLine(Line& line) {
  std::vector<LineItem>& items = line.Items;
  ListItems(line, items);
  for (const LineItem& item : items) {
    if (item.Letter == 0) {  // a comment: its words are its own, but a message filled in with
                             // parameters says what only the controller knows (a line number)
      if (item.Text.find('#') != std::string_view::npos && IsFilledInMessage(item.Text))
        ThrowParametersNotSupported(std::string(item.Text));
      continue;
    }
    if (item.Letter == '#' || item.Letter == '[' || item.Text.find_first_of("#[") != std::string_view::npos)
      ThrowParametersNotSupported(AsWritten(line, item));
  }
}

namespace {

std::string ControlAt(const Line& line, std::size_t i) {
  const std::string& b = line.Buffer;
  i = SkipBlanks(line, i);
  std::string word;
  for (; i < b.size() && kCharClass[static_cast<unsigned char>(b[i])] == kLetter; ++i)
    word.push_back(b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + 32) : b[i]);
  for (const std::string_view control : kOWordControls)
    if (word == control) return word;
  return {};
}

// Whether the text from `i` holds a letter that is not followed by the start of a number, or
// a ^ or @, outside the comments.
// The characters MayHoldOddWord stops at: letters, comments, ^ and @.
constexpr std::array<bool, 256> kOddWordStop = [] {
  std::array<bool, 256> t{};
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c + 32] = true;
  t[';'] = t['('] = t['^'] = t['@'] = true;
  return t;
}();

bool MayHoldOddWord(std::string_view b, std::size_t i) {
  for (; i < b.size(); ++i) {
    const char c = b[i];
    if (!kOddWordStop[static_cast<unsigned char>(c)]) continue;
    if (c == ';') return false;
    if (c == '(') {
      i = b.find(')', i);
      if (i == std::string_view::npos) return false;
      continue;
    }
    if (c == '^' || c == '@') return true;
    if (kCharClass[static_cast<unsigned char>(c)] == kLetter && (i + 1 >= b.size() || !StartsNumber(b[i + 1])))
      return true;
  }
  return false;
}

}  // namespace

std::string OWordControl(const Line& line) { return ControlAt(line, line.Pos); }

void CheckWordForms(Line& line) {
  if (!MayHoldOddWord(line.Buffer, line.Pos)) return;
  std::vector<LineItem>& items = line.Items;
  ListItems(line, items);
  for (const LineItem& item : items) {
    if (item.Letter == 0) continue;  // a comment
    if (item.Letter == '^' || item.Letter == '@')
      throw ConversionError(AsWritten(line, item) +
                                " is not supported: polar coordinates change how the program's coordinates are read",
                            ErrorCause::ChangesReading);
    if (item.Letter < 'A' || item.Letter > 'Z') continue;
    const bool number = !item.Text.empty() && StartsNumber(item.Text.front());
    if (item.Letter == 'O') {
      // What follows an O word is its own: a control of subroutines or loops, or words. A
      // named O word ("O<m6remap>") runs to its ">", without the blanks normalising put in.
      std::string word = "O" + std::string(item.Text);
      std::size_t after = item.Text.data() ? static_cast<std::size_t>(item.Text.data() - line.Buffer.data()) +
                                                 item.Text.size()
                                           : line.Buffer.size();
      if (!item.Text.empty() && item.Text.front() == '<') {
        const std::size_t close = line.Buffer.find('>', after - item.Text.size());
        after = close == std::string::npos ? line.Buffer.size() : close + 1;
        word = "O";
        for (const char* c = item.Text.data(); c < line.Buffer.data() + after; ++c)
          if (!IsSpaceOrTab(*c)) word.push_back(UpperAscii(*c));
      }
      const std::string control = ControlAt(line, after);
      if (!number || !control.empty()) ThrowParametersNotSupported(control.empty() ? word : word + " " + control);
    }
    if (number) continue;
    // The word as the line writes it: the letter, and the text glued to it.
    const char* begin = item.Text.data();
    const bool glued = begin && begin > line.Buffer.data() && !IsSpaceOrTab(begin[-1]);
    throw ConversionError(
        "'" + (glued ? AsWritten(line, item) : std::string(1, item.Letter)) + "' is not a G-code word",
        ErrorCause::NotAWord);
  }
}

bool TakeCurrentWord(Line& line, bool inchUnits) {
  line.FollowingLetter = line.WordLetter;
  line.FollowingValue = line.WordValue;
  line.UnitFactor = inchUnits ? 25.4 : 1.0;
  return true;
}

void AppendWord(Line& line, std::string_view text) {
  line.OutLine.append(text);
  line.OutLine.push_back(' ');
}

void AppendNumberWord(Line& line, char letter, double value) {
  line.OutLine.push_back(letter);
  AppendNumberText(line.OutLine, value);
  line.OutLine.push_back(' ');
}

void AppendFixedWord(Line& line, char letter, double value) {
  line.OutLine.push_back(letter);
  AppendFixedText(line.OutLine, value, kOutputForm.LengthDecimals);
  line.OutLine.push_back(' ');
}

void AppendExtruderWord(Line& line, double value) {
  line.OutLine.push_back('E');
  AppendFixedText(line.OutLine, value, kOutputForm.ExtruderDecimals);
  line.OutLine.push_back(' ');
}

void AppendIntegerWord(Line& line, char letter, std::int32_t value) {
  line.OutLine.push_back(letter);
  line.OutLine.append(std::to_string(value));
  line.OutLine.push_back(' ');
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace chordwright
