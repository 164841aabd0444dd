#include "run/dispatch.h"

#include <array>
#include <string_view>
#include <vector>

#include "codes/codes.h"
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
  if (!state.MotionModeSet) return false;
  const char c = line.WordLetter;
  if (IsAxisLetter(c)) return true;
  const bool arcMode = state.MotionMode == 2.0 || state.MotionMode == 3.0;
  if (arcMode && IsCentreLetter(c)) return true;
  const bool takesR = arcMode || GHandler(state.MotionMode) == G73_G81_to_G89;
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

// Whether a line, read in a reading that orders blocks, from the state it starts in, runs an
// arc: it has a G2 or G3 word, or a word that continues an arc mode in force.
bool RunsArc(const std::vector<LineItem>& items, const ConversionState& state) {
  double mode = state.MotionModeSet ? state.MotionMode : -1.0;
  std::string_view takenByCode;  // the words the last G code takes, while it takes them
  for (const LineItem& item : items) {
    if (item.Letter == 0) continue;  // a comment
    if (item.Letter == 'G') {
      const double code = NumberOrDefault(item.Text, 0.0);
      const Handler handler = GHandler(code);
      if (handler == G2_G3) return true;
      if (handler == G0_G1 || handler == G73_G81_to_G89) mode = code;
      if (handler == UnknownG || handler == G80) mode = -1.0;
      takenByCode = WordsTakenBy(handler);
      continue;
    }
    if (takenByCode.find(item.Letter) != std::string_view::npos) continue;
    takenByCode = {};
    const bool arcMode = mode == 2.0 || mode == 3.0;
    const bool radius = item.Letter == 'R' && state.Run.Reading->RadiusWords;
    if (arcMode && (IsAxisLetter(item.Letter) || IsCentreLetter(item.Letter) || radius)) return true;
  }
  return false;
}

// A quick look at the text, one pass: whether it has a letter F, S, T or M (without one no
// word would move), and whether it could run an arc: an arc mode in force, or a G whose
// number starts (after blanks, a sign and zeros) with 2 or 3. A line that could is looked at
// word by word.
// Whether a G (or g) in the text has a number that starts, after blanks, a sign and zeros,
// with 2 or 3.
bool HasGTwoOrThree(std::string_view rest, char g) {
  for (std::size_t i = rest.find(g); i != std::string_view::npos; i = rest.find(g, i + 1)) {
    std::size_t k = i + 1;
    while (k < rest.size() && (IsSpaceOrTab(rest[k]) || rest[k] == '+' || rest[k] == '-' || rest[k] == '0')) ++k;
    if (k < rest.size() && (rest[k] == '2' || rest[k] == '3')) return true;
  }
  return false;
}

bool MayNeedOrder(std::string_view rest, const ConversionState& state) {
  const bool arcMode = state.MotionModeSet && (state.MotionMode == 2.0 || state.MotionMode == 3.0);
  const bool mayRunArc = arcMode || HasGTwoOrThree(rest, 'G') || HasGTwoOrThree(rest, 'g');
  return mayRunArc && rest.find_first_of("FSTMfstm") != std::string_view::npos;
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
  if (!RunsArc(items, state)) return;

  // In groups: the comments in front of the first word and the N and O words; F, S, T and
  // the M words that do not stop; the rest in its order; the stopping M words; the comments
  // after the last word.
  enum Group { kFront, kSettings, kRest, kStopping, kTail, kGroups };
  std::size_t lastWord = 0;
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i].Letter != 0) lastWord = i;
  auto groupOf = [&items, lastWord](std::size_t i, bool wordSeen) {
    const LineItem& item = items[i];
    if (item.Letter == 0) {
      if (!wordSeen) return kFront;
      return i > lastWord ? kTail : kRest;
    }
    if (item.Letter == 'N' || item.Letter == 'O') return kFront;
    if (IsStoppingMWord(item)) return kStopping;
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
    }
  }
  BeginLine(line, ordered);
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

void DispatchWord(Line& line, ConversionState& state) {
  if (ContinuesMotion(line, state)) {
    GHandler(state.MotionMode)(line, state);  // from the word just read
    return;
  }
  switch (line.WordLetter) {
    case 'D':
    case 'N':
    case 'R':
    case 'S':
      PassThroughWord(line, state);
      return;
    case 'O':
      OWord(line, state);
      return;
    case 'F':
      FWord(line, state);
      return;
    case 'G':
      GHandler(line.WordValue)(line, state);
      return;
    case 'M':
      MWord(line, state);
      return;
    case 'P':
      PWord(line, state);
      return;
    case 'T':
      TWord(line, state);
      return;
    default:
      if (line.WordLetter >= 'A' && line.WordLetter <= 'Z') UnknownLetter(line, state);
      return;  // a word that starts with any other character is dropped without a trace
  }
}

}  // namespace chordwright
