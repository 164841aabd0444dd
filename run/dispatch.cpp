#include "run/dispatch.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "codes/codes.h"
#include "conversion/conversion_error.h"
#include "conversion/number_text.h"
#include "motion/motion.h"

namespace chordwright {

namespace {

// One row a G code; every code not listed has no handler.
constexpr std::array<Handler, 100> MakeGTable() {
  std::array<Handler, 100> t{};
  for (Handler& h : t) h = UnknownG;
  t[0] = t[1] = G0_G1;
  t[2] = t[3] = G2_G3;
  t[4] = G4;
  t[17] = t[18] = t[19] = G17_G18_G19;
  t[20] = t[70] = G20_G70;
  t[21] = t[71] = G21_G71;
  t[40] = G40;
  t[41] = t[42] = G41_G42;
  t[43] = t[44] = G43_G44;
  t[49] = G49;
  t[50] = G50;
  t[51] = G51;
  t[52] = t[92] = G52_G92;
  t[54] = t[55] = t[56] = t[57] = t[58] = G54_to_G58;
  t[59] = G59;
  t[61] = G61;
  t[64] = G64;
  t[68] = G68;
  t[69] = G69;
  t[73] = t[81] = t[82] = t[83] = t[85] = t[89] = G73_G81_to_G89;
  t[80] = G80;
  t[90] = G90;
  t[91] = G91;
  t[93] = t[94] = G93_G94_G98_G99;
  t[98] = t[99] = G98_G99;
  return t;
}

constexpr std::array<Handler, 100> kGTable = MakeGTable();

bool IsAxisLetter(char c) { return c == 'X' || c == 'Y' || c == 'Z' || c == 'A' || c == 'B' || c == 'C'; }
bool IsCentreLetter(char c) { return c == 'I' || c == 'J' || c == 'K'; }

// A bare axis word continues the motion code in force, as if the line had repeated that
// G word in front of it ("X2 Y2" after "G1 X1"). Arc modes also take I, J and K, and in
// a reading with the radius form R, and so do drilling cycles there.
bool ContinuesMotion(const Line& line, const ConversionState& state) {
  if (!state.MotionModeSet || state.MotionPassedThrough) return false;
  const char c = line.WordLetter;
  if (IsAxisLetter(c)) return true;
  const bool arcMode = state.MotionMode == 2.0 || state.MotionMode == 3.0;
  if (arcMode && IsCentreLetter(c)) return true;
  const bool takesR = arcMode || HandlerIn(state.MotionMode, *state.Run.Reading) == G73_G81_to_G89;
  return takesR && c == 'R' && state.Run.Reading->RadiusWords;
}

// The words a code other than a motion takes after it that a motion mode would otherwise
// take as its own; none for the rest.
std::string_view WordsTakenBy(Handler handler) {
  if (handler == G51) return "ABCXYZ";
  if (handler == G52_G92) return "ABCXYZE";
  if (handler == G68) return "ABRI";
  return {};
}

constexpr std::size_t kNoArc = static_cast<std::size_t>(-1);

// Where a line, read from the state it starts in, starts an arc: the index of its G2 or G3
// word, or of the first word that continues an arc mode in force; kNoArc for a line that runs
// no arc. With `cycles`, a drilling cycle's code or the first word that continues one counts
// as well.
std::size_t ArcStartItem(const std::vector<LineItem>& items, const ConversionState& state, bool cycles = false) {
  double mode = state.MotionModeSet && !state.MotionPassedThrough ? state.MotionMode : -1.0;
  std::string_view takenByCode;  // the words the last G code takes, while it takes them
  for (std::size_t i = 0; i < items.size(); ++i) {
    const LineItem& item = items[i];
    if (item.Letter == 0) continue;  // a comment
    if (item.Letter == 'G') {
      const double code = NumberOrDefault(item.Text, 0.0);
      const Handler handler = HandlerIn(code, *state.Run.Reading);
      if (handler == G2_G3 || (cycles && handler == G73_G81_to_G89)) return i;
      if (handler == G0_G1 || handler == G73_G81_to_G89) mode = code;
      if (handler == UnknownG || handler == G80) mode = -1.0;
      takenByCode = WordsTakenBy(handler);
      continue;
    }
    if (takenByCode.find(item.Letter) != std::string_view::npos) continue;
    takenByCode = {};
    const bool arcMode = mode == 2.0 || mode == 3.0;
    const bool radius = item.Letter == 'R' && state.Run.Reading->RadiusWords;
    if (arcMode && (IsAxisLetter(item.Letter) || IsCentreLetter(item.Letter) || radius)) return i;
    const bool cycleMode = cycles && mode >= 0.0 && HandlerIn(mode, *state.Run.Reading) == G73_G81_to_G89;
    if (cycleMode && (IsAxisLetter(item.Letter) || item.Letter == 'R')) return i;
  }
  return kNoArc;
}

bool IsMotionHandler(Handler handler) {
  return handler == G0_G1 || handler == G2_G3 || handler == G73_G81_to_G89 || handler == G80;
}

// Whether an arc runs on the line: one has already, or the rest of it starts one. The rest
// is looked at once: a word after the first that asks finds the same arc ahead of it, or
// behind it once it has run.
bool ArcOnLine(Line& line, const ConversionState& state) {
  if (line.ArcRun) return true;
  if (line.ArcOnLine == Line::ArcAhead::NotLooked) {
    ListItems(line, line.Items);
    line.ArcOnLine = ArcStartItem(line.Items, state) != kNoArc ? Line::ArcAhead::Yes : Line::ArcAhead::No;
  }
  return line.ArcOnLine == Line::ArcAhead::Yes;
}

// Whether a G (or g) in the text has a number that starts, after blanks, a sign and zeros,
// with `first` or `second`: 2 or 3 for the arcs, 7 or 8 for the drilling cycles among others.
bool HasGStartingWith(std::string_view rest, char g, char first, char second) {
  for (std::size_t i = rest.find(g); i != std::string_view::npos; i = rest.find(g, i + 1)) {
    std::size_t k = i + 1;
    while (k < rest.size() && (IsSpaceOrTab(rest[k]) || rest[k] == '+' || rest[k] == '-' || rest[k] == '0')) ++k;
    if (k < rest.size() && (rest[k] == first || rest[k] == second)) return true;
  }
  return false;
}

// A quick look at the text: whether it has a letter F, S, T or M (without one no word would
// move), and whether it could run an arc or a cycle: such a mode in force, or a G whose number
// could name one. A line that could is looked at word by word.
bool MayNeedOrder(std::string_view rest, const ConversionState& state) {
  const bool arcMode = state.MotionModeSet && (state.MotionMode == 2.0 || state.MotionMode == 3.0);
  const bool cycleMode = state.MotionModeSet && !state.MotionPassedThrough &&
                         HandlerIn(state.MotionMode, *state.Run.Reading) == G73_G81_to_G89;
  // Each look only where the ones before it found nothing.
  const bool mayMove = arcMode || cycleMode || HasGStartingWith(rest, 'G', '2', '3') ||
                       HasGStartingWith(rest, 'g', '2', '3') ||
                       (state.Run.Reading->DrillingCycles &&
                        (HasGStartingWith(rest, 'G', '7', '8') || HasGStartingWith(rest, 'g', '7', '8')));
  if (!mayMove) return false;
  // A plain loop: find_first_of looks each character up in the set with a call of its own.
  // A G besides the motion's own: any G on a line that continues the motion in force.
  const int gWordsNeeded = arcMode || cycleMode ? 1 : 2;
  int gWords = 0;
  for (const char c : rest)
    switch (c | 0x20) {
      case 'f':
      case 's':
      case 't':
      case 'm':
      case '(' | 0x20:
      case ';' | 0x20:
        return true;
      case 'g':
        if (++gWords == gWordsNeeded) return true;
        break;
      default:
        break;
    }
  return false;
}

bool IsSettingWord(const LineItem& item) {
  return item.Letter == 'F' || item.Letter == 'S' || item.Letter == 'T' || item.Letter == 'M';
}
// M0, M1, M2, M30 and M60 stop or end the program: they act last in a block.
bool IsStoppingMWord(const LineItem& item) {
  if (item.Letter != 'M') return false;
  const double code = NumberOrDefault(item.Text, 0.0);
  return code == 0.0 || code == 1.0 || code == 2.0 || code == 30.0 || code == 60.0;
}

void AppendItem(std::string& out, const LineItem& item) {
  if (item.Letter != 0) out.push_back(item.Letter);
  out.append(item.Text);
  out.push_back(' ');
}

}  // namespace

void OrderBlock(Line& line, const ConversionState& state) {
  if (!MayNeedOrder(line.RestOfLine(), state)) return;
  std::vector<LineItem>& items = line.Items;
  ListItems(line, items);
  const std::size_t arcStart = ArcStartItem(items, state, state.Run.Reading->DrillingCycles);
  if (arcStart == kNoArc) return;

  // In groups: the comments in front of the first word and after the last (a message acts
  // before the moves), and the N and O words; F, S, T, the M words that do not stop and the
  // codes without a handler; the rest in its order; the stopping M words. Where arc lines
  // begin with their command, F is one of the arc's (or the cycle's) words instead, right after
  // the word that starts it.
  const bool feedWithArc = state.Run.Reading->ArcLinesBeginWithCommand;
  enum Group { kFront, kSettings, kRest, kStopping, kTail, kGroups, kWithArc };
  std::size_t lastWord = 0;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].Letter != 0) lastWord = i;
  const ReadingRules& reading = *state.Run.Reading;
  // A cycle takes its words from anywhere on its line, and writes the others after its moves.
  const bool cycle = ArcStartItem(items, state) == kNoArc;
  auto groupOf = [&items, lastWord, feedWithArc, &reading, cycle](std::size_t i, bool wordSeen) {
    const LineItem& item = items[i];
    if (item.Letter == 0) {
      if (!wordSeen || (cycle && item.Text.front() == '(')) return kFront;
      // A comment in parentheses (a message among them) acts before the moves; one after a
      // ";" runs to the end of the line, and stays there.
      if (i > lastWord) return item.Text.front() == '(' ? kFront : kTail;
      return kRest;
    }
    if (item.Letter == 'N' || item.Letter == 'O') return kFront;
    if (IsStoppingMWord(item)) return kStopping;
    if (item.Letter == 'G' && reading.PassThrough && HandlerIn(NumberOrDefault(item.Text, 0.0), reading) == UnknownG)
      return kSettings;
    if (item.Letter == 'F' && feedWithArc) return kWithArc;
    if (IsSettingWord(item)) return kSettings;
    return kRest;
  };
  std::string& ordered = line.Ordered;
  ordered.clear();
  for (int group = kFront; group < kGroups; ++group) {
    bool wordSeen = false;
    for (std::size_t i = 0; i < items.size(); ++i) {
      if (groupOf(i, wordSeen) == group) AppendItem(ordered, items[i]);
      wordSeen = wordSeen || items[i].Letter != 0;
      if (group == kRest && i == arcStart)
        for (const LineItem& item : items)
          if (item.Letter == 'F' && feedWithArc) AppendItem(ordered, item);
    }
  }
  BeginLine(line, ordered);
}

namespace {

// A quick look at a line in a reading that passes codes through: whether it may hold a code
// without a handler (G53 among them) or a code that takes its block's words from anywhere on
// the line (G41-G44, G64). A G followed by a whole number in the table whose handler is none
// of those is passed over; anything else is looked at word by word.
bool MayNeedLook(std::string_view rest, const ReadingRules& reading) {
  const void* upper = std::memchr(rest.data(), 'G', rest.size());
  const void* lower = std::memchr(rest.data(), 'g', rest.size());
  if (!upper && !lower) return false;
  const char* first = static_cast<const char*>(upper ? upper : lower);
  if (upper && lower) first = std::min(first, static_cast<const char*>(lower));
  for (std::size_t i = static_cast<std::size_t>(first - rest.data()); i < rest.size(); ++i) {
    if (rest[i] != 'G' && rest[i] != 'g') continue;
    std::size_t k = i + 1;
    std::size_t code = 0;
    while (k < rest.size() && rest[k] >= '0' && rest[k] <= '9' && k - i <= 3)
      code = code * 10 + static_cast<std::size_t>(rest[k++] - '0');
    if (k == i + 1 || k - i > 3 || (k < rest.size() && rest[k] == '.')) return true;  // no plain number of 2 digits
    const Handler handler = HandlerIn(static_cast<double>(code), reading);
    if (handler == UnknownG || handler == G41_G42 || handler == G43_G44 || handler == G64) return true;
  }
  return false;
}

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-'; }

// G70 and G71 are lathe cycles to RS274 controllers and inch and mm units to older ones: one
// without P and Q, the words of a cycle, is refused rather than guessed.
void RefuseUnitsWithoutCycleWords(const std::vector<LineItem>& items, double code) {
  for (const LineItem& item : items)
    if (item.Letter == 'P' || item.Letter == 'Q') return;
  throw ConversionError(code == 70.0
                            ? "G70 means inch units on some controllers and a lathe cycle on others: write G20/G21"
                            : "G71 means millimetre units on some controllers and a lathe cycle on others: write G20/G21",
                        ErrorCause::UnitsOrLatheCycle);
}

bool TakesFromBlock(Handler owner, char letter) {
  if (owner == G43_G44) return letter == 'H';
  if (owner == G41_G42) return letter == 'D';
  if (owner == G64) return letter == 'P' || letter == 'Q';
  return false;
}

}  // namespace

void PrepareBlock(Line& line, ConversionState& state) {
  if (!state.MotionPassedThrough && !MayNeedLook(line.RestOfLine(), *state.Run.Reading)) return;
  std::vector<LineItem>& items = line.Items;
  ListItems(line, items);
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t g53 = kNone, straightMove = kNone, firstAxis = kNone;
  bool unknown = false, motion = false, owners = false;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const LineItem& item = items[i];
    if (IsAxisLetter(item.Letter) && firstAxis == kNone) firstAxis = i;
    if (item.Letter != 'G') continue;
    const double code = NumberOrDefault(item.Text, 0.0);
    const Handler handler = HandlerIn(code, *state.Run.Reading);
    if (code == 53.0) {
      if (g53 == kNone) g53 = i;
    } else if (handler == UnknownG) {
      unknown = true;
    }
    if (state.Run.Reading->PassThrough && (code == 70.0 || code == 71.0 || code == 72.0)) {
      line.LatheCycle = true;
      if (code != 72.0) RefuseUnitsWithoutCycleWords(items, code);
    }
    if (handler == G0_G1 && straightMove == kNone) straightMove = i;
    motion = motion || IsMotionHandler(handler);
    owners = owners || handler == G41_G42 || handler == G43_G44 || handler == G64;
  }
  // A G53 belongs to the line's G0/G1 move, named or continued; without one it passes through.
  const bool straightMode = state.MotionModeSet && !state.MotionPassedThrough &&
                            (state.MotionMode == 0.0 || state.MotionMode == 1.0);
  if (straightMove == kNone && !motion && straightMode) straightMove = firstAxis;
  bool passed = false;
  if (g53 != kNone && straightMove == kNone) passed = true;
  // Axis words that would continue a motion code passed through continue it.
  if (state.MotionPassedThrough && firstAxis != kNone && !motion) passed = true;
  if (unknown && !passed) {
    // The codes without a handler are written as they stand; the line's motion acts, as on
    // any line, unless one of them takes the axis words or leaves the position unknown, or
    // the line has no motion of its own (then it passes through whole, words and all).
    const bool continues = firstAxis != kNone && state.MotionModeSet && !state.MotionPassedThrough;
    bool keepsMotion = motion || continues;
    for (const LineItem& item : items)
      if (item.Letter == 'G') {
        const double code = NumberOrDefault(item.Text, 0.0);
        if (code != 53.0 && HandlerIn(code, *state.Run.Reading) == UnknownG && !PassedCodeKeepsMotion(code))
          keepsMotion = false;
      }
    passed = !keepsMotion;
  }
  if (passed) {
    line.PassThrough = true;
    return;
  }
  if (g53 == kNone && !owners) return;

  // The block's words follow their code: H after G43/G44, D after G41/G42, P and Q after G64,
  // G53 after the move's first word.
  constexpr char kBlockLetters[] = {'H', 'D', 'P', 'Q'};
  std::size_t owner[std::size(kBlockLetters)];
  for (std::size_t& o : owner) o = kNone;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].Letter != 'G') continue;
    const Handler handler = HandlerIn(NumberOrDefault(items[i].Text, 0.0), *state.Run.Reading);
    for (std::size_t b = 0; b < std::size(kBlockLetters); ++b)
      if (owner[b] == kNone && TakesFromBlock(handler, kBlockLetters[b])) owner[b] = i;
  }
  auto ownerOf = [&](char letter) {
    for (std::size_t b = 0; b < std::size(kBlockLetters); ++b)
      if (kBlockLetters[b] == letter) return owner[b];
    return kNone;
  };
  std::string& ordered = line.Ordered;
  ordered.clear();
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i == g53 || (items[i].Letter != 0 && ownerOf(items[i].Letter) != kNone)) continue;
    AppendItem(ordered, items[i]);
    if (i == straightMove && g53 != kNone) AppendItem(ordered, items[g53]);
    for (std::size_t b = 0; b < std::size(kBlockLetters); ++b) {
      if (owner[b] != i) continue;
      for (const LineItem& item : items)
        if (item.Letter == kBlockLetters[b]) AppendItem(ordered, item);
    }
  }
  BeginLine(line, ordered);
}

PassedMCode FindPassedMCode(std::string_view source, const ReadingRules& reading) {
  if (!std::memchr(source.data(), 'M', source.size()) && !std::memchr(source.data(), 'm', source.size())) return {};
  // Word by word, as the word reader takes them from the normalised line: a word's value text
  // runs to a blank, a comment, or a letter after a digit or "." (where normalising puts a
  // blank); in a reading with blanks in words, the number may follow blanks. An M inside
  // another word's value text is no M code.
  for (std::size_t i = 0; i < source.size();) {
    const char c = source[i];
    if (c == ';') break;
    if (c == '(') {
      i = source.find(')', i);
      if (i == std::string_view::npos) break;
      ++i;
      continue;
    }
    if (IsSpaceOrTab(c) || static_cast<unsigned char>(c) <= 32) {
      ++i;
      continue;
    }
    std::size_t start = i + 1;
    if (reading.SpacesInWords) {
      std::size_t k = start;
      while (k < source.size() && IsSpaceOrTab(source[k])) ++k;
      if (k > start && k < source.size() && IsNumberChar(source[k])) start = k;
    }
    std::size_t end = start;
    while (end < source.size() && !IsSpaceOrTab(source[end]) && source[end] != ';' && source[end] != '(') {
      const bool letter = (source[end] | 0x20) >= 'a' && (source[end] | 0x20) <= 'z';
      if (letter && end > start && ((source[end - 1] >= '0' && source[end - 1] <= '9') || source[end - 1] == '.'))
        break;
      ++end;
    }
    if (c == 'M' || c == 'm') {
      const double code = NumberOrDefault(source.substr(start, end - start), 0.0);
      if (!HasMHandler(code, reading)) return {i, code};
    }
    i = end;
  }
  return {};
}

Handler GHandler(double code) {
  if (code >= 0.0 && code < static_cast<double>(kGTable.size())) {
    const auto whole = static_cast<std::size_t>(code);  // toward zero
    if (static_cast<double>(whole) == code) return kGTable[whole];
  }
  if (code == 90.1) return G90;
  if (code == 91.1) return G91;
  if (code > 54.0 && code < 59.0) return G54_to_G58;  // G54 to G58 with a fraction: written as they stand
  return UnknownG;
}

Handler HandlerIn(double code, const ReadingRules& reading) {
  // RS274 controllers know G70 and G71 as lathe cycles (finishing, roughing), not as the
  // inch and millimetre codes of older controls: a reading that passes codes through leaves
  // them to the controller.
  if (reading.PassThrough && (code == 70.0 || code == 71.0)) return UnknownG;
  return GHandler(code);
}

namespace {

// The words that act alike on every line, passed through or not: D, N and S, O, F, M and T.
// False for any other word.
bool DispatchMachineWord(Line& line, ConversionState& state) {
  switch (line.WordLetter) {
    case 'D':
    case 'N':
    case 'S':
      PassThroughWord(line, state);
      return true;
    case 'O':
      OWord(line, state);
      return true;
    case 'F':
      FWord(line, state);
      return true;
    case 'M':
      MWord(line, state);
      return true;
    case 'T':
      TWord(line, state);
      return true;
    default:
      return false;
  }
}

// A word of a line that passes through: the codes with handlers act as usual, but none moves.
void DispatchPassedWord(Line& line, ConversionState& state) {
  if (line.WordLetter == 'G') {
    const Handler handler = HandlerIn(line.WordValue, *state.Run.Reading);
    if (handler == UnknownG)
      PassThroughG(line, state);
    else if (IsMotionHandler(handler))
      MotionCodeAsWritten(line, state, handler == G80);
    else if (handler == G98_G99 && state.Run.Reading->DrillingCycles)
      G98_G99AsWritten(line, state);  // for the cycle passed through with it
    else
      handler(line, state);
    return;
  }
  if (DispatchMachineWord(line, state)) return;
  if (line.WordLetter >= 'A' && line.WordLetter <= 'Z') WordAsWritten(line, state);
}

}  // namespace

namespace {

// An M code without a handler and the rest of its line (Line::PassedTail) act before the line's
// arc or cycle: they are written ahead of its moves, which start a line of their own.
void TailBeforeMoves(Line& line, ConversionState& state, Handler handler) {
  if (line.PassedTail.empty() || (handler != G2_G3 && handler != G73_G81_to_G89)) return;
  WritePassedTail(line, state, line.PassedCode);
  line.PassedTail = {};
  line.SettingsWritten = true;
}

}  // namespace

void DispatchWord(Line& line, ConversionState& state) {
  if (line.PassThrough) {
    DispatchPassedWord(line, state);
    return;
  }
  if (ContinuesMotion(line, state)) {
    const Handler handler = HandlerIn(state.MotionMode, *state.Run.Reading);
    TailBeforeMoves(line, state, handler);
    handler(line, state);  // from the word just read
    return;
  }
  if (DispatchMachineWord(line, state)) return;
  switch (line.WordLetter) {
    case 'R':
      PassThroughWord(line, state);
      return;
    case 'G': {
      const Handler handler = HandlerIn(line.WordValue, *state.Run.Reading);
      if (handler == UnknownG && state.Run.Reading->PassThrough) {
        PassThroughG(line, state);
        return;
      }
      if (IsMotionHandler(handler) && handler != G80) state.MotionPassedThrough = false;  // G80 looks first
      TailBeforeMoves(line, state, handler);
      handler(line, state);
      return;
    }
    case 'P':
      PWord(line, state);
      return;
    default:
      if (line.WordLetter < 'A' || line.WordLetter > 'Z') return;  // dropped without a trace
      if (state.Run.Reading->PassThrough && !ArcOnLine(line, state))
        LetterInPlace(line, state);
      else
        UnknownLetter(line, state);
      return;
  }
}

}  // namespace chordwright
