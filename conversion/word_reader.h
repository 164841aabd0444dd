// The word reader: normalisation of source lines, the main word step (NextWord), the
// look-ahead by which a handler takes the words that belong to its code
// (TakeFollowingWord), and the small text helpers they are made of.
//
// RestOfLine is kept as a position into one buffer, so taking a word never copies the
// rest of the line: the buffer holds the normalised line with its trailing blanks
// trimmed and one space appended, which is what the rest of the line looks like after
// every "trim and append a space" step.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_state.h"
#include "conversion/segment_job.h"

namespace chordwright {

// One item of a line as NextWord takes it: a word (its letter upper-cased and its value text)
// or a comment (letter 0, the whole comment as text).
struct LineItem {
  char Letter = 0;
  std::string_view Text;
};

// Takes the front of a long OutLine while its line is still being written, so that a line
// of a million arc segments is never held whole. Spill() removes what it takes from the
// front of `outLine`; the line's entry is then the text taken and what is left, joined.
struct OutLineSpill {
  virtual ~OutLineSpill() = default;
  virtual void Spill(std::string& outLine) = 0;
};

// How long OutLine grows before it is spilled.
inline constexpr std::size_t kOutLineSpillBytes = std::size_t{1} << 20;

// The per-line working texts and the current word. One Line reads every line of a run;
// the reading it is made with decides how words written with blanks between their letter
// and their number are read, and whether a comment ends a move's words (all of the run the
// word reader needs).
struct Line {
  explicit Line(const ReadingRules& reading = ReadingOf(ReadingMode::Legacy)) : Reading(reading) {}

  std::string Buffer;     // the line being read; RestOfLine is Buffer[Pos..]
  std::size_t Pos = 0;
  bool UpperCased = false;  // Buffer[Pos..] is already upper case

  std::string OutLine;  // output text of the current line
  OutLineSpill* Spill = nullptr;  // where a long OutLine goes, when set
  // When it leaves markers, an arc may leave its segment lines to be written later
  // (conversion/segment_job.h).
  HeldBackSegments HeldBack;

  char WordLetter = 0;
  double WordValue = 0.0;
  std::string_view WordText;  // the value text of the current word, as read

  char FollowingLetter = 0;
  double FollowingValue = 0.0;
  double UnitFactor = 1.0;

  std::int64_t SourceLine = 0;  // 1-based number of the source line

  bool StraightMoveGWritten = false;  // G0/G1 wrote its G word on this line
  bool SettingsWritten = false;       // an S, T or M word was written on this line
  bool ArcRun = false;                // an arc has run on this line
  // Whether the line runs an arc, once a word has asked (run/dispatch.cpp, ArcOnLine): looked
  // at once a line, so that a line of many such words is read once.
  enum class ArcAhead : std::uint8_t { NotLooked, No, Yes } ArcOnLine = ArcAhead::NotLooked;
  // The line passes through as written (it holds a code without a handler, or continues one):
  // each word is written as it stands, none moves (codes/codes.h, PassThroughLineWord).
  bool PassThrough = false;
  // The line holds a lathe cycle passed through (G70-G72): its P and Q are numbers, not lengths.
  bool LatheCycle = false;
  // The rest of the source line from an M code without a handler, written as it stands after
  // the line's other words; empty for none.
  std::string_view PassedTail;
  double PassedCode = 0.0;  // the M code that starts PassedTail

  const ReadingRules& Reading;  // given once, when the Line is made

  // Scratch space for putting a block's words in order (see OrderBlock), kept across lines.
  std::vector<LineItem> Items;
  std::string Ordered;

  std::string_view RestOfLine() const { return std::string_view(Buffer).substr(Pos); }
  bool RestIsEmpty() const { return Pos >= Buffer.size(); }
};

// Inserts a space between a digit or "." and a following ASCII letter: G1X10.5Y2 ->
// G1 X10.5 Y2, N10G01X1.Y2 -> N10 G01 X1. Y2, 1E3 -> 1 E3. Lines shorter than two
// characters come back unchanged.
void NormaliseLine(std::string_view line, std::string& out);
std::string NormaliseLine(std::string_view line);

// NormaliseLine, but for the comments ("(...)" and ";..."), which are copied as they stand.
void NormaliseOutsideComments(std::string_view line, std::string& out);

// Starts reading `normalised` as the current line: RestOfLine is set, OutLine emptied.
void BeginLine(Line& line, std::string_view normalised);
// The same for a line as loaded, normalised on the way in (outside its comments in a reading
// that writes comments as they stand).
void BeginSourceLine(Line& line, std::string_view source);

// Takes the next word (WordLetter, WordValue) off the rest of the line and returns true,
// or copies a comment at the front of the line to OutLine and returns false. A word whose
// letter is A-Z and whose value reads as a number too large for a double ends the run
// with "Floating point overflow"; so does such a word taken by TakeFollowingWord.
bool NextWord(Line& line);

// Takes the next word when it starts with one of `accepted` (or with "G53" when
// `acceptG53`); sets FollowingLetter, FollowingValue and UnitFactor and returns true.
// Otherwise leaves the rest of the line untouched and returns false.
bool TakeFollowingWord(Line& line, std::string_view accepted, bool acceptG53, bool inchUnits);

// A move's following word (G0, G1, G2, G3): TakeFollowingWord with G53 accepted, except that
// in the standard reading comments in parentheses between the move's words do not end the
// taking: each is written to OutLine as it is met, followed by a space.
bool TakeMoveWord(Line& line, std::string_view accepted, bool inchUnits);

// Lists the items of the rest of the line as NextWord would take them, without taking any.
// The texts point into the line's buffer.
void ListItems(const Line& line, std::vector<LineItem>& items);

inline constexpr const char* kParametersText = "Parameters, expressions and subroutines are not supported";

// Ends the run with kParametersText (ErrorCause::ParametersOrSubroutine), naming `words`.
[[noreturn]] void ThrowParametersNotSupported(std::string words);

// Ends the run as ThrowParametersNotSupported when a word of the rest of the line holds a "#"
// or "[" (X#1, F#<feed>, X[1+2]) or starts with one (#1=5, #<depth> = -2). Comments are not
// looked into. A line without "#" or "[" costs two quick searches; only a line with one is
// looked at word by word (CheckWordsOfMarkedLine, which uses line.Items).
void CheckWordsOfMarkedLine(Line& line);
inline void CheckPlainNumbers(Line& line) {
  const std::string_view rest = line.RestOfLine();
  if (std::memchr(rest.data(), '#', rest.size()) || std::memchr(rest.data(), '[', rest.size()))
    CheckWordsOfMarkedLine(line);
}

// Ends the run where a word of the rest of the line is no G-code word: a letter without a
// number ("Post Process Timed at" gives "'Post' is not a G-code word"), a polar coordinate
// (^ or @, which change how the coordinates are read, ErrorCause::ChangesReading), or a named
// O word ("O<m6remap> sub", as ThrowParametersNotSupported). An O word with a control after it
// ends the run as OWord would. Comments are not looked into. Only a line with a letter that is
// not followed by the start of a number, or with a ^ or @, is looked at word by word (it
// uses line.Items).
void CheckWordForms(Line& line);

// The control of subroutines or loops (sub, endsub, call, do, while, endwhile, if, elseif,
// else, endif, repeat, endrepeat, return, break, continue; any case) that the rest of the line
// starts with, after an O word, in lower case: "sub" for "O100 SUB", "if" for "O101
// if[#1 gt 0]". Empty when there is none: an O word with a number alone is a program number.
std::string OWordControl(const Line& line);

// Takes the current word itself as a following word (a bare axis word that starts a
// motion of the motion code in force): sets FollowingLetter, FollowingValue and
// UnitFactor from it as TakeFollowingWord would have, and returns true.
bool TakeCurrentWord(Line& line, bool inchUnits);

// Output words: text followed by one space, as every word of an output line.
void AppendWord(Line& line, std::string_view text);
void AppendNumberWord(Line& line, char letter, double value);      // NumberText form
void AppendFixedWord(Line& line, char letter, double value);       // FixedText, the form's length decimals
void AppendExtruderWord(Line& line, double value);                  // E, FixedText, the form's E decimals
void AppendIntegerWord(Line& line, char letter, std::int32_t value);

// Hands a long OutLine to its spill (called between words and between an arc's segments);
// the segment lines its markers stand for count as well.
inline void SpillLongOutLine(Line& line) {
  if (line.OutLine.size() + line.HeldBack.Bytes >= kOutLineSpillBytes && line.Spill) line.Spill->Spill(line.OutLine);
}

// The text helpers, as plain functions on text.
std::string_view TrimBlanks(std::string_view text);  // codes 0 to 32 at both ends

inline bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 32; }
inline bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
inline char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
std::string LowerAscii(std::string_view text);  // A to Z made a to z

}  // namespace chordwright
