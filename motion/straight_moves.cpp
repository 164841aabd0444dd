// G0 and G1: straight moves, with their feed and their share of the running time.
#include <array>

#include "conversion/checked_math.h"
#include "conversion/move_observer.h"
#include "conversion/number_text.h"
#include "conversion/running_time.h"
#include "motion/motion.h"

namespace chordwright {

namespace {

// Axes in the order the output writes them.
constexpr char kAxisLetters[] = {'A', 'B', 'C', 'X', 'Y', 'Z'};
enum Axis { A, B, C, X, Y, Z };
using Axes = std::array<double, 6>;

Axes Position(const ConversionState& s) { return {s.PosA, s.PosB, s.PosC, s.PosX, s.PosY, s.PosZ}; }

// Bit i: axis i is set.
unsigned AxesSet(const ConversionState& s) {
  return unsigned{s.SetA} | unsigned{s.SetB} << B | unsigned{s.SetC} << C | unsigned{s.SetX} << X |
         unsigned{s.SetY} << Y | unsigned{s.SetZ} << Z;
}

// The move sets the axes it names (bit i for axis i); one the program had not set starts
// where the move ends it, for the timing and the observer: it adds no travel.
void SetNamedAxes(ConversionState& s, unsigned named, Axes& timedFrom, const Axes& to) {
  bool* const set[] = {&s.SetA, &s.SetB, &s.SetC, &s.SetX, &s.SetY, &s.SetZ};
  for (std::size_t i = 0; i < to.size(); ++i) {
    if (!(named >> i & 1u) || *set[i]) continue;
    timedFrom[i] = to[i];
    *set[i] = true;
  }
}

std::size_t AxisIndex(char letter) {
  switch (letter) {
    case 'A':
      return A;
    case 'B':
      return B;
    case 'C':
      return C;
    case 'X':
      return X;
    case 'Y':
      return Y;
    default:
      return Z;
  }
}

bool IsRotary(char letter) { return letter == 'A' || letter == 'B' || letter == 'C'; }

// `from` is the start with the axes not set taken where the move ends them.
void ReportStraightMove(const Line& line, const ConversionState& state, double code, const Axes& from, const Axes& to,
                        bool eGiven) {
  Move move;
  move.Kind = code == 0.0 ? MoveKind::Rapid : MoveKind::Feed;
  move.SourceLine = line.SourceLine;
  move.Start = {from[X], from[Y], from[Z]};
  move.End = {to[X], to[Y], to[Z]};
  move.AxisSet = {state.SetX, state.SetY, state.SetZ};
  move.EGiven = eGiven;
  state.Moves->OnMove(move);
}

}  // namespace

// G0 (rapid) and G1 (feed).
void G0_G1(Line& line, ConversionState& state) {
  const double code = MotionCode(line, state);
  state.MotionModeSet = true;
  state.MotionMode = code;

  double moveFeed = code == 0.0 ? state.RapidRate : state.FeedRate;
  bool feedGiven = false;
  bool g53Given = false;
  const Axes from = Position(state);
  Axes to = from;
  unsigned named = 0;  // bit i: axis i
  Axes machine{};      // the words as given: a G53 move's machine coordinates

  // A reading with an extruder also takes its E.
  const std::string_view letters = state.Run.Reading->ExtruderAxis ? "ABCXYZEF" : "ABCXYZF";
  bool eGiven = false;
  double e = 0.0;
  for (bool taken = TakeFirstMotionWord(line, letters, state.InchUnits); taken;
       taken = TakeMoveWord(line, letters, state.InchUnits)) {
    const char letter = line.FollowingLetter;
    const double value = line.FollowingValue;
    if (letter == 'E') {
      e = Mul(value, line.UnitFactor);
      eGiven = true;
    } else if (letter == 'F') {
      moveFeed = state.InverseTime ? value : Mul(value, line.UnitFactor);
      feedGiven = true;
    } else if (letter == 'G') {
      g53Given = true;
    } else {
      // Rotary axes keep the program's units; lengths become millimetres.
      const double amount = IsRotary(letter) ? value : Mul(value, line.UnitFactor);
      const std::size_t i = AxisIndex(letter);
      to[i] = state.Incremental ? Add(from[i], amount) : amount;
      machine[i] = amount;
      named |= 1u << i;
    }
  }

  // Timed (and shown) from where the tool is known to be.
  Axes timedFrom = from;
  const unsigned namedUnset = named & ~AxesSet(state);
  // A G53 move goes to machine coordinates: where that is in the program's is not known.
  if (g53Given) {
    for (std::size_t i = 0; i < to.size(); ++i)
      if (named >> i & 1u) timedFrom[i] = to[i];
  } else if (namedUnset != 0) {
    SetNamedAxes(state, named, timedFrom, to);
  }
  // Where codes it passes through leave the position unknown (G28, G38.2, ...), a reading
  // writes every axis the move names that was not set, whatever the position was before;
  // every reading does so after an offset only the controller knows. A G53 move writes
  // every word it has.
  unsigned writtenAnyway = (state.Run.Reading->PassThrough ? namedUnset : 0u) | (namedUnset & state.LostAxes);
  if (g53Given) writtenAnyway = named;
  state.LostAxes &= ~named;
  const double linear = Sqrt(
      Add(Add(Square(Sub(to[X], timedFrom[X])), Square(Sub(to[Y], timedFrom[Y]))), Square(Sub(to[Z], timedFrom[Z]))));
  const double rotary = Sqrt(
      Add(Add(Square(Sub(to[A], timedFrom[A])), Square(Sub(to[B], timedFrom[B]))), Square(Sub(to[C], timedFrom[C]))));
  if (state.InverseTime && code == 1.0)
    AddInverseTimeMove(state, moveFeed);
  else
    AddStraightMoveTime(state, linear, rotary, moveFeed);

  // One motion G word a block, as controllers require: when the motion code in force
  // reruns this handler on a line where it wrote its G word ("G1 G90 X10"), the words of
  // the rerun follow without it.
  if (!(ContinuesMotionCode(line) && line.StraightMoveGWritten)) AppendNumberWord(line, 'G', code);
  line.StraightMoveGWritten = true;
  if (feedGiven) AppendNumberWord(line, 'F', moveFeed);
  if (g53Given) AppendWord(line, "G53");
  // An axis whose target equals its position is not written, even when the line named it.
  for (std::size_t i = 0; i < to.size(); ++i) {
    if (g53Given && (named >> i & 1u))
      AppendFixedWord(line, kAxisLetters[i], machine[i]);
    else if (to[i] != from[i] || (writtenAnyway >> i & 1u))
      AppendFixedWord(line, kAxisLetters[i], state.Incremental ? Sub(to[i], from[i]) : to[i]);
  }
  // E as given: the position (M82) or the amount (M83); G91 leaves it alone.
  if (eGiven) {
    AppendExtruderWord(line, e);
    state.PosE = state.RelativeE ? Add(state.PosE, e) : e;
  }

  state.PosA = to[A];
  state.PosB = to[B];
  state.PosC = to[C];
  state.PosX = to[X];
  state.PosY = to[Y];
  state.PosZ = to[Z];
  if (g53Given)
    for (std::size_t i = 0; i < to.size(); ++i)
      if (named >> i & 1u) LoseAxis(state, i);
  if (code == 1.0 && feedGiven) state.FeedRate = moveFeed;
  if (!state.InverseTime && moveFeed > state.RapidRate) state.RapidRate = moveFeed;
  if (state.Moves) ReportStraightMove(line, state, code, timedFrom, to, eGiven);
}

}  // namespace chordwright
