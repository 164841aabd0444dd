// G73, G81, G82, G83, G85 and G89 (drilling cycles), G80 (cycle off), G98 and G99 (where a
// cycle retracts to). In the standard reading a cycle is written as the G0, G1 and G4 lines
// that an RS274/NGC controller makes of it, hole by hole, so that a controller without
// cycles drills the same holes; LinuxCNC's interpreter is the model, move for move. In the
// legacy reading these codes have no handler.
#include <array>
#include <string>

#include "codes/codes.h"
#include "conversion/checked_math.h"
#include "conversion/conversion_error.h"
#include "conversion/move_observer.h"
#include "conversion/number_text.h"
#include "conversion/running_time.h"

namespace chordwright {

namespace {

// The most a word of a line writes (a G0 with its F, G53 and six axes, 24 bytes each at most).
constexpr std::size_t kMostBytesAWord = 200;

// How far above the last depth a G83 rapids back down, and how far a G73 rapids back up
// between pecks: 0.010 inch, in mm.
constexpr double kPeckClearance = 0.254;

// The words a cycle takes from its line, wherever they stand on it.
constexpr std::string_view kCycleLetters = "XYZRQPLF";

bool IsDrillingCycle(std::int32_t code) {
  return code == 73 || code == 81 || code == 82 || code == 83 || code == 85 || code == 89;
}

// A cycle's words as its line gives them: lengths in mm (X, Y, Z and R positions, or under
// G91 increments), P in seconds.
struct CycleWords {
  std::array<bool, 8> Given{};  // by kCycleLetters
  std::array<double, 8> Value{};
  bool OtherMoveOnLine = false;  // the rest of the line holds a G0, G1, G2 or G3
  bool has(char letter) const { return Given[kCycleLetters.find(letter)]; }
  double operator[](char letter) const { return Value[kCycleLetters.find(letter)]; }
};

[[noreturn]] void Refuse(const Line& line, std::int32_t code, const std::string& problem) {
  throw ConversionError("Drilling cycle G" + std::to_string(code) + " on line " + std::to_string(line.SourceLine) +
                        ": " + problem);
}

// The cycle's words are brought to the front of the rest of the line, in their order; the
// other words and the comments follow in theirs, for the word loop. Returns whether the rest
// holds a G0, G1, G2 or G3 (two motions on one line, which LinuxCNC refuses).
bool BringCycleWordsForward(Line& line) {
  std::vector<LineItem>& items = line.Items;
  ListItems(line, items);
  std::string& rest = line.Ordered;
  rest.clear();
  bool otherMove = false;
  for (const bool cycleWords : {true, false}) {
    for (const LineItem& item : items) {
      const bool isCycleWord = item.Letter != 0 && kCycleLetters.find(item.Letter) != std::string_view::npos;
      if (isCycleWord != cycleWords) continue;
      if (item.Letter == 'G') {
        const double g = NumberOrDefault(item.Text, -1.0);
        otherMove = otherMove || g == 0.0 || g == 1.0 || g == 2.0 || g == 3.0;
      }
      if (item.Letter != 0) rest.push_back(item.Letter);
      rest.append(item.Text);
      rest.push_back(' ');
    }
  }
  line.Buffer.replace(line.Pos, std::string::npos, rest);
  return otherMove;
}

CycleWords TakeCycleWords(Line& line, std::int32_t code, bool inchUnits) {
  CycleWords words;
  if (ContinuesMotionCode(line) && kCycleLetters.find(line.WordLetter) == std::string_view::npos)
    Refuse(line, code, std::string("an ") + line.WordLetter + " word cannot move in a drilling cycle");
  words.OtherMoveOnLine = BringCycleWordsForward(line);
  for (bool taken = ContinuesMotionCode(line) ? TakeCurrentWord(line, inchUnits)
                                              : TakeFollowingWord(line, kCycleLetters, false, inchUnits);
       taken; taken = TakeFollowingWord(line, kCycleLetters, false, inchUnits)) {
    const std::size_t i = kCycleLetters.find(line.FollowingLetter);
    const char letter = line.FollowingLetter;
    const bool length = letter != 'P' && letter != 'L';  // F converts as a length a minute
    words.Given[i] = true;
    words.Value[i] = length ? Mul(line.FollowingValue, line.UnitFactor) : line.FollowingValue;
  }
  return words;
}

// Writes the cycle's moves, each on a line of its own, as a G0 or G1 line writes them, and
// keeps the state as such a line would.
struct MoveWriter {
  Line& line;
  ConversionState& state;
  bool FeedPending = false;  // the cycle line's F, written with its first feed
  double CycleFeed = 0.0;
  bool Written = false;
  // LinuxCNC runs a cycle in exact-path mode (G61), once the tool has risen to R from below.
  bool ExactPathBegun = false;
  bool BeforeExactPath = false;  // the rise to R

  // The first line goes on after what the line's other words wrote, unless that holds a
  // move or an S, T or M word; the others each on a line of their own, as an arc's segments
  // in the XY plane. The first after the rise to R starts with G61 unless that is in force.
  void StartLine() {
    if (Written || line.StraightMoveGWritten || line.SettingsWritten) NewLine();
    if (!ExactPathBegun && !BeforeExactPath && !state.ExactPath) {
      AppendWord(line, "G61");
      ExactPathBegun = true;
    }
    Written = true;
  }

  void NewLine() {
    while (!line.OutLine.empty() && line.OutLine.back() == ' ') line.OutLine.pop_back();
    line.OutLine += "\r\n";
  }

  // After the last move, on a line of its own: the mode in force before the cycle.
  void RestorePathMode() {
    if (!ExactPathBegun) return;
    NewLine();
    AppendWord(line, state.PathModeWords);
  }

  void Rapid(double x, double y, double z) { Write(true, x, y, z, false); }
  void FeedTo(double x, double y, double z) { Write(false, x, y, z, false); }
  // To the hole: X and Y not set yet are set here (the cycle line named them).
  void RapidToHole(double x, double y, double z) { Write(true, x, y, z, true); }

  void Write(bool rapid, double x, double y, double z, bool toHole) {
    const std::array<double, 3> from{state.PosX, state.PosY, state.PosZ};
    const std::array<double, 3> to{x, y, z};
    bool* const set[] = {&state.SetX, &state.SetY, &state.SetZ};
    const std::array<bool, 3> setsAxis{toHole && !state.SetX, toHole && !state.SetY, false};
    const bool writesFeed = !rapid && FeedPending;
    // A move to where the tool stands is left out.
    if (to == from && !writesFeed && !setsAxis[0] && !setsAxis[1]) return;

    // Timed (and shown) from where the tool is known to be: an axis not set adds no travel.
    std::array<double, 3> timedFrom = from;
    for (std::size_t i = 0; i < 3; ++i)
      if (!*set[i]) timedFrom[i] = to[i];
    const double moveFeed = rapid ? state.RapidRate : (writesFeed ? CycleFeed : state.FeedRate);
    const double linear = Sqrt(Add(Add(Square(Sub(x, timedFrom[0])), Square(Sub(y, timedFrom[1]))),
                                   Square(Sub(z, timedFrom[2]))));
    AddStraightMoveTime(state, linear, 0.0, moveFeed);

    StartLine();
    AppendWord(line, rapid ? "G0" : "G1");
    if (writesFeed) {
      AppendNumberWord(line, 'F', CycleFeed);
      state.FeedRate = CycleFeed;
      FeedPending = false;
    }
    constexpr char kLetters[] = {'X', 'Y', 'Z'};
    for (std::size_t i = 0; i < 3; ++i) {
      if (to[i] != from[i] || setsAxis[i])
        AppendFixedWord(line, kLetters[i], state.Incremental ? Sub(to[i], from[i]) : to[i]);
    }
    state.PosX = x;
    state.PosY = y;
    state.PosZ = z;
    for (std::size_t i = 0; i < 3; ++i)
      if (setsAxis[i]) *set[i] = true;
    if (moveFeed > state.RapidRate) state.RapidRate = moveFeed;

    if (state.Moves) {
      Move move;
      move.Kind = rapid ? MoveKind::Rapid : MoveKind::Feed;
      move.SourceLine = line.SourceLine;
      move.Start = {timedFrom[0], timedFrom[1], timedFrom[2]};
      move.End = {x, y, z};
      move.AxisSet = {state.SetX, state.SetY, state.SetZ};
      state.Moves->OnMove(move);
    }
    SpillLongOutLine(line);
  }

  void Dwell(double seconds) {
    StartLine();
    AppendWord(line, "G4");
    AppendNumberWord(line, 'P', seconds);
    state.TotalTime = Add(state.TotalTime, seconds);
    SpillLongOutLine(line);
  }
};

// One hole at X/Y, from the R plane `r` down to `bottom`, out to `clear`: what follows the
// moves to X/Y and to R.
void DrillHole(MoveWriter& out, std::int32_t code, double x, double y, double r, double clear, double bottom, double q,
               double p) {
  switch (code) {
    case 73:  // chip breaking: a short rapid back up after each peck
    case 83:  // deep holes: back out to R after each peck, rapid down to just above the last depth
      for (double depth = Sub(r, q); depth > bottom; depth = Sub(depth, q)) {
        out.FeedTo(x, y, depth);
        if (code == 83) out.Rapid(x, y, r);
        out.Rapid(x, y, Add(depth, kPeckClearance));
      }
      out.FeedTo(x, y, bottom);
      break;
    case 85:  // boring: feed in and feed back out to R
      out.FeedTo(x, y, bottom);
      out.FeedTo(x, y, r);
      break;
    case 89:  // boring with a dwell: feed in, dwell, feed out to the retract height
      out.FeedTo(x, y, bottom);
      out.Dwell(p);
      out.FeedTo(x, y, clear);
      break;
    default:  // 81 drilling, 82 with a dwell at the bottom
      out.FeedTo(x, y, bottom);
      if (code == 82) out.Dwell(p);
      break;
  }
  out.Rapid(x, y, clear);
}

// How many times a G73 or G83 feeds down in one hole, counted as it drills them: one more
// than the pecks above the depth. Counting stops past `bound`.
std::int64_t PecksPerHole(double r, double bottom, double q, std::int64_t bound) {
  std::int64_t feeds = 1;
  for (double depth = Sub(r, q); depth > bottom && feeds <= bound; depth = Sub(depth, q)) ++feeds;
  return feeds;
}

}  // namespace

void G73_G81_to_G89(Line& line, ConversionState& state) {
  if (!state.Run.Reading->DrillingCycles) {
    UnknownG(line, state);
    return;
  }
  const double value = MotionCode(line, state);
  const std::int32_t code = TruncToInt32(value);
  const CycleWords w = TakeCycleWords(line, code, state.InchUnits);
  // A cycle read before on this line goes out before this one is read.
  if (state.Cycle.Pending) WritePendingCycle(line, state);
  const std::int32_t modeInForce = state.MotionModeSet ? TruncToInt32(state.MotionMode) : -1;
  const bool sameCycle = modeInForce == code;
  const bool cycleInForce = IsDrillingCycle(modeInForce);
  state.MotionModeSet = true;
  state.MotionMode = value;

  if (state.Plane != ArcPlane::XY) Refuse(line, code, "drilling cycles are converted in the XY plane (G17) only");
  if (ContinuesMotionCode(line) && !w.has('X') && !w.has('Y') && !w.has('Z'))
    Refuse(line, code, "an R word without X, Y or Z drills no hole");
  if (!w.has('R') && !sameCycle) Refuse(line, code, "no R word gives the retract plane");
  if (!w.has('Z') && !sameCycle) Refuse(line, code, "no Z word gives the depth");
  std::int32_t repeats = 1;
  if (w.has('L')) {
    if (w['L'] < 1.0 || w['L'] != static_cast<double>(TruncToInt32(w['L'])))
      Refuse(line, code, "L must be a whole number of at least 1");
    repeats = TruncToInt32(w['L']);
  }
  const bool pecks = code == 73 || code == 83;
  const bool dwells = code == 82 || code == 89;
  if (pecks && !w.has('Q') && !sameCycle) Refuse(line, code, "no Q word gives the peck depth");
  if (dwells && !w.has('P') && !sameCycle) Refuse(line, code, "no P word gives the dwell");
  const double rWord = w.has('R') ? w['R'] : state.CycleR;
  const double zWord = w.has('Z') ? w['Z'] : state.CycleZ;
  const double q = w.has('Q') ? w['Q'] : state.CycleQ;
  const double p = w.has('P') ? w['P'] : state.CycleP;
  if (pecks && q <= 0.0) Refuse(line, code, "the peck depth Q must be greater than 0");
  if (dwells && p < 0.0) Refuse(line, code, "the dwell P must not be negative");

  const bool needX = state.Incremental || !w.has('X');
  const bool needY = state.Incremental || !w.has('Y');
  if (!state.SetZ || (needX && !state.SetX) || (needY && !state.SetY))
    Refuse(line, code, "the tool's position is not known yet; move to X, Y and Z before the cycle");

  // The height the cycle began at holds for all its lines, until a motion other than a
  // cycle (or G80) ends it. Under G91 X and Y move on from hole to hole, R is measured from
  // that height, and Z from R.
  if (!cycleInForce) state.CycleStartZ = state.PosZ;
  ConversionState::PendingCycle& c = state.Cycle;
  c = {};
  c.Code = code;
  c.Repeats = repeats;
  c.X = state.PosX;
  c.Y = state.PosY;
  c.R = rWord;
  c.Bottom = zWord;
  if (state.Incremental) {
    c.StepX = w.has('X') ? w['X'] : 0.0;
    c.StepY = w.has('Y') ? w['Y'] : 0.0;
    c.R = Add(rWord, state.CycleStartZ);
    c.Bottom = Add(c.R, zWord);
  } else {
    if (w.has('X')) c.X = w['X'];
    if (w.has('Y')) c.Y = w['Y'];
  }
  if (c.R < c.Bottom) Refuse(line, code, "the R plane lies below the depth Z");
  c.Q = q;
  c.P = p;
  c.FeedGiven = w.has('F');
  c.Feed = w['F'];
  const std::int64_t bound = state.Run.PeckBound;
  const std::int64_t perHole = pecks ? PecksPerHole(c.R, c.Bottom, q, bound) : 1;
  if (perHole > bound || static_cast<std::int64_t>(repeats) * perHole > bound)
    throw ConversionError("Drilling cycle G" + std::to_string(code) + " on line " + std::to_string(line.SourceLine) +
                          " needs more than " + std::to_string(bound) + " pecks");

  state.CycleR = rWord;
  state.CycleZ = zWord;
  state.CycleQ = q;
  state.CycleP = p;

  // The moves go where the cycle's code stands among the line's words, once the rest of the
  // line is read (WritePendingCycle); at once on a line that also holds a straight move or
  // an arc, whose own moves follow, and on one whose rest could write enough to be spilled
  // before its end (no word writes more than kMostBytesAWord, and a word takes a byte at least).
  c.OutAt = line.OutLine.size();
  c.Pending = true;
  const bool heldWhole = line.OutLine.size() + kMostBytesAWord * line.RestOfLine().size() < kOutLineSpillBytes;
  if (w.OtherMoveOnLine || !heldWhole) WritePendingCycle(line, state);
}

void WritePendingCycle(Line& line, ConversionState& state) {
  const ConversionState::PendingCycle c = state.Cycle;
  state.Cycle.Pending = false;
  // What the rest of the line wrote goes after the moves.
  std::string after;
  if (c.OutAt < line.OutLine.size()) {
    after.assign(line.OutLine, c.OutAt);
    line.OutLine.resize(c.OutAt);
  }

  MoveWriter out{line, state};
  out.FeedPending = c.FeedGiven;
  out.CycleFeed = c.Feed;
  // From below the R plane the tool first rises to it, where it stands.
  double startZ = state.CycleStartZ;
  double currentZ = state.PosZ;
  if (startZ < c.R) {
    out.BeforeExactPath = true;
    out.Rapid(state.PosX, state.PosY, c.R);
    out.BeforeExactPath = false;
    startZ = c.R;
    currentZ = c.R;
  }
  const double clear = state.CycleRetractToR ? c.R : startZ;
  double x = c.X, y = c.Y;
  for (std::int32_t hole = 0; hole < c.Repeats; ++hole) {
    x = Add(x, c.StepX);
    y = Add(y, c.StepY);
    // To the hole at the height the tool is at (the first) or retracts to (the others), and
    // down to R.
    const double over = hole == 0 && currentZ > c.R ? currentZ : clear;
    out.RapidToHole(x, y, over);
    if (over > c.R) out.Rapid(x, y, c.R);
    DrillHole(out, c.Code, x, y, c.R, clear, c.Bottom, c.Q, c.P);
  }
  out.RestorePathMode();
  if (!after.empty()) {
    if (!line.OutLine.empty() && line.OutLine.back() != ' ' && line.OutLine.back() != '\n') line.OutLine += ' ';
    line.OutLine += after;
  }
}

void G80(Line& line, ConversionState& state) {
  if (!state.Run.Reading->DrillingCycles) {
    UnknownG(line, state);
    return;
  }
  // Written as it stands: it ends a cycle passed through (G84, G86-G88) on the controller, and
  // what follows reads the same.
  AppendWord(line, "G80");
  state.MotionPassedThrough = false;
  state.MotionModeSet = false;
}

void G98_G99AsWritten(Line& line, ConversionState& state) { G98_G99(line, state); }

void G98_G99(Line& line, ConversionState& state) {
  if (!state.Run.Reading->DrillingCycles) {
    G93_G94_G98_G99(line, state);
    return;
  }
  AppendNumberWord(line, 'G', line.WordValue);  // as it stands, for cycles passed through
  state.CycleRetractToR = TruncToInt32(line.WordValue) == 99;
}

}  // namespace chordwright
