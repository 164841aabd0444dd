// G2 and G3: arcs turned into straight G1 segments. One handler in steps: the arc's words;
// its centre, radius, angles and sweep; the number of segments within both limits; the
// segments, one G1 line each. What the reading decides is the run's record of it
// (conversion/reading.h).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "conversion/arc_notes.h"
#include "conversion/checked_math.h"
#include "conversion/move_observer.h"
#include "conversion/number_text.h"
#include "conversion/running_time.h"
#include "conversion/segment_job.h"
#include "motion/motion.h"

namespace chordwright {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// How much shorter than half its chord the radius of an arc in the radius form may be and
// still give a half circle: the rounding of 4-decimal inch programs.
constexpr double kRadiusAllowance = 0.002;  // mm

// Linear axes by index, as in kPlaneAxes; a plane's axes and how its segment lines end.
enum LinearAxis { X = 0, Y = 1, Z = 2 };

struct Arc {
  bool CounterClockwise = false;
  double Feed = 0.0;
  bool FeedGiven = false;
  bool G53Given = false;
  std::array<double, 3> Start{}, End{}, Centre{};    // X, Y, Z in mm, absolute
  std::array<double, 3> OtherCentre{};               // what the other centre mode makes of I, J, K (notes only)
  bool CentreWordGiven = false;                      // an I, J or K word
  bool RadiusGiven = false;                          // an R word (the radius form)
  double RadiusWord = 0.0;                           // its value, mm
  bool CentreFromRadius = false;                     // the centre came from R
  std::array<double, 3> StartRotary{}, EndRotary{};  // A, B, C in program units
  std::array<bool, 3> Named{}, RotaryNamed{};        // the axis words given: X, Y, Z; A, B, C
  bool EGiven = false;                               // an extruder E word
  double Turns = 1.0;                                // P where it gives the turns: whole, from 1
  bool TurnsGiven = false;
  double EndRadius = 0.0;                            // a spiral's radius at the end (SpiralArcs)
  bool Spiral = false;                               // the radius changes evenly from Radius to EndRadius
  double EWord = 0.0;                                // its value, mm: the end position or the amount
  double Radius = 0.0;
  double StartAngle = 0.0, EndAngle = 0.0, SweepAngle = 0.0, ArcLength = 0.0;
};

// Angle of a point about the centre from the first axis toward the second, 0 to 2π. The
// cosine is held to -1..1, and the side comes from the second axis alone.
double AngleAbout(double first, double second, double centreFirst, double centreSecond, double radius) {
  const double c = Div(Sub(first, centreFirst), radius);
  double angle;
  if (c > 1.0)
    angle = std::acos(1.0);
  else if (c < -1.0)
    angle = std::acos(-1.0);
  else
    angle = std::acos(c);
  if (second < centreSecond) angle = Sub(kTwoPi, angle);
  return angle;
}

// Angle of a point about the centre in the standard reading: from the differences of
// both axes, 0 to 2π.
double StandardAngle(double first, double second, double centreFirst, double centreSecond) {
  const double angle = std::atan2(Sub(second, centreSecond), Sub(first, centreFirst));
  return angle < 0.0 ? Add(angle, kTwoPi) : angle;
}

bool EndLeavesStart(const Arc& arc, const PlaneAxes& p) {
  return arc.End[p.First] != arc.Start[p.First] || arc.End[p.Second] != arc.Start[p.Second];
}

[[noreturn]] void ThrowRadiusTooSmall(const Line& line) {
  throw ConversionError("Arc on line " + std::to_string(line.SourceLine) +
                        " has a radius too small to reach its end point");
}

// The centre of an arc in the radius form, in the plane: on the perpendicular bisector of
// the chord from start to end, on the side that gives at most half a turn for R > 0 and
// the longer arc for R < 0. A chord longer than the diameter by no more than the
// allowance gives the half circle about its middle.
void CentreFromRadius(Arc& arc, const PlaneAxes& p, const Line& line) {
  const double x = Sub(arc.End[p.First], arc.Start[p.First]);
  const double y = Sub(arc.End[p.Second], arc.Start[p.Second]);
  const double chordSquared = Add(Square(x), Square(y));
  const double r = arc.RadiusWord;
  const double diameterSquared = Mul(4.0, Square(r));
  double h = 0.0;
  if (diameterSquared >= chordSquared)
    h = Div(Sqrt(Sub(diameterSquared, chordSquared)), Sqrt(chordSquared));
  else if (std::fabs(r) < Sub(Div(Sqrt(chordSquared), 2.0), kRadiusAllowance))
    ThrowRadiusTooSmall(line);
  if (!arc.CounterClockwise) h = -h;
  if (r < 0.0) h = -h;
  arc.Centre[p.First] = Add(arc.Start[p.First], Mul(0.5, Sub(x, Mul(y, h))));
  arc.Centre[p.Second] = Add(arc.Start[p.Second], Mul(0.5, Add(y, Mul(x, h))));
  arc.CentreFromRadius = true;
}

// The legacy angles: the start point's, and where the start circle meets the end point's
// first-axis coordinate, on the side of its second axis.
void LegacyAngles(Arc& arc, const PlaneAxes& p) {
  const double c1 = arc.Centre[p.First], c2 = arc.Centre[p.Second];
  arc.StartAngle = AngleAbout(arc.Start[p.First], arc.Start[p.Second], c1, c2, arc.Radius);
  arc.EndAngle = AngleAbout(arc.End[p.First], arc.End[p.Second], c1, c2, arc.Radius);
}

// The standard angles: those of the start point and of the programmed end point.
void StandardAngles(Arc& arc, const PlaneAxes& p) {
  if (arc.Radius == 0.0) ThrowInvalidOperation();  // the start point on the centre
  const double c1 = arc.Centre[p.First], c2 = arc.Centre[p.Second];
  arc.StartAngle = StandardAngle(arc.Start[p.First], arc.Start[p.Second], c1, c2);
  arc.EndAngle = StandardAngle(arc.End[p.First], arc.End[p.Second], c1, c2);
}

// The words an arc takes after its G word: R with the radius form, E with an extruder, P
// where it gives the turns.
std::string_view ArcLetters(const ReadingRules& reading) {
  constexpr std::string_view kLetters[2][2][2] = {
      {{"ABCXYZFIJK", "ABCXYZFIJKP"}, {"ABCXYZFIJKE", "ABCXYZFIJKEP"}},
      {{"ABCXYZFIJKR", "ABCXYZFIJKRP"}, {"ABCXYZFIJKRE", "ABCXYZFIJKREP"}}};
  return kLetters[reading.RadiusWords][reading.ExtruderAxis][reading.TurnsWord];
}

// The start and end angles, as the reading finds them.
void FindAngles(Arc& arc, const PlaneAxes& p, const ReadingRules& reading) {
  if (reading.Angles == ArcAngles::FromBothAxes)
    StandardAngles(arc, p);
  else
    LegacyAngles(arc, p);
}

// G3 turns counter-clockwise in the angle frame (first axis toward the second), G2
// clockwise; XZ arcs seen from +Y turn the other way.
bool TurnsCounterClockwise(double code, ArcPlane plane, const ReadingRules& reading) {
  const bool g3 = code == 3.0;
  if (reading.XzSeenFromPlusY && plane == ArcPlane::XZ) return !g3;
  return g3;
}

// The arc as it starts: from the current position at the current feed, its end and centre
// there until its words say otherwise.
Arc StartArc(double code, const ConversionState& state, const ReadingRules& reading) {
  Arc arc;
  arc.CounterClockwise = TurnsCounterClockwise(code, state.Plane, reading);
  arc.Feed = state.FeedRate;
  arc.Start = {state.PosX, state.PosY, state.PosZ};
  arc.End = arc.Start;
  arc.Centre = arc.Start;
  arc.OtherCentre = arc.Start;
  arc.StartRotary = {state.PosA, state.PosB, state.PosC};
  arc.EndRotary = arc.StartRotary;
  return arc;
}

// The arc's words: its end point, its centre (I, J, K) or radius (R), its feed and G53.
void TakeArcWords(Line& line, const ConversionState& state, const ReadingRules& reading, Arc& arc) {
  const std::string_view letters = ArcLetters(reading);
  for (bool taken = TakeFirstMotionWord(line, letters, state.InchUnits); taken;
       taken = TakeMoveWord(line, letters, state.InchUnits)) {
    const char letter = line.FollowingLetter;
    const double value = line.FollowingValue;
    const double factor = line.UnitFactor;
    switch (letter) {
      case 'A':
      case 'B':
      case 'C': {
        const int i = letter - 'A';
        arc.EndRotary[i] = state.Incremental ? Add(arc.StartRotary[i], value) : value;
        arc.RotaryNamed[i] = true;
        break;
      }
      case 'X':
      case 'Y':
      case 'Z': {
        const int i = letter - 'X';
        arc.End[i] = state.Incremental ? Add(Mul(value, factor), arc.Start[i]) : Mul(value, factor);
        arc.Named[i] = true;
        break;
      }
      case 'I':
      case 'J':
      case 'K': {
        const int i = letter - 'I';
        const double offset = Mul(value, factor);
        arc.Centre[i] = state.IncrementalArcCentre ? Add(offset, arc.Centre[i]) : offset;
        // Plain arithmetic: what the other mode would make of it is only looked at.
        arc.OtherCentre[i] = state.IncrementalArcCentre ? offset : offset + arc.OtherCentre[i];
        arc.CentreWordGiven = true;
        break;
      }
      case 'R':
        arc.RadiusWord = Mul(value, factor);
        arc.RadiusGiven = true;
        break;
      case 'F':
        arc.Feed = state.InverseTime ? value : Mul(value, factor);
        arc.FeedGiven = true;
        break;
      case 'E':
        arc.EWord = Mul(value, factor);
        arc.EGiven = true;
        break;
      case 'P':
        arc.Turns = value;
        arc.TurnsGiven = true;
        break;
      default:  // G53
        arc.G53Given = true;
        break;
    }
  }
}

// The end angle moved by whole turns until it lies past the start angle in the arc's
// direction, then the sweep and the length along the arc. An end angle equal to the start
// angle is a full circle when `fullCircleOnEqual`, else a zero sweep.
void FindSweep(Arc& arc, bool fullCircleOnEqual) {
  if (arc.CounterClockwise) {
    while (fullCircleOnEqual ? arc.EndAngle <= arc.StartAngle : arc.EndAngle < arc.StartAngle)
      arc.EndAngle = Add(arc.EndAngle, kTwoPi);
    arc.SweepAngle = Sub(arc.EndAngle, arc.StartAngle);
    arc.ArcLength = Mul(Sub(arc.EndAngle, arc.StartAngle), arc.Radius);
  } else {
    while (fullCircleOnEqual ? arc.EndAngle >= arc.StartAngle : arc.EndAngle > arc.StartAngle)
      arc.EndAngle = Sub(arc.EndAngle, kTwoPi);
    arc.SweepAngle = Sub(arc.StartAngle, arc.EndAngle);
    arc.ArcLength = Mul(Sub(arc.StartAngle, arc.EndAngle), arc.Radius);
  }
}

// P turns: the turns past the first are whole circles added to the sweep, in the arc's
// direction; the helix and the length are spread over all of them.
void AddTurns(Arc& arc) {
  if (arc.Turns <= 1.0) return;
  const double extra = Mul(Sub(arc.Turns, 1.0), kTwoPi);
  arc.EndAngle = arc.CounterClockwise ? Add(arc.EndAngle, extra) : Sub(arc.EndAngle, extra);
  arc.SweepAngle = Add(arc.SweepAngle, extra);
  arc.ArcLength = Mul(arc.SweepAngle, arc.Radius);
}

// The arc's geometry in its plane: the centre (from R, unless the end is the start; I, J
// and K are then unused), the radius, the angles and the sweep.
void FindGeometry(Arc& arc, const PlaneAxes& p, ArcPlane plane, const ReadingRules& reading, const Line& line) {
  if (arc.RadiusGiven && EndLeavesStart(arc, p)) CentreFromRadius(arc, p, line);
  const double s1 = arc.Start[p.First], s2 = arc.Start[p.Second];
  const double c1 = arc.Centre[p.First], c2 = arc.Centre[p.Second];
  arc.Radius = Sqrt(Add(Square(Sub(s1, c1)), Square(Sub(s2, c2))));
  FindAngles(arc, p, reading);
  FindSweep(arc, reading.FullCircleOnEqualInEveryPlane || plane == ArcPlane::XY);
  AddTurns(arc);
}

// How many segments one limit asks for: the amount over the limit, rounded up.
double SegmentCeiling(double amount, double limit) { return std::ceil(Div(std::fabs(amount), limit)); }

// The count a limit asks for as a 32-bit count. A count past the run's bound ends the run
// before anything is written, with `cause` naming the limit that asks for it.
std::int32_t SegmentsFor(double ceiling, const RunSettings& run, const Line& line, ErrorCause cause) {
  if (ceiling > static_cast<double>(run.SegmentBound)) {
    ConversionError e("Arc on line " + std::to_string(line.SourceLine) + " needs more than " +
                      std::to_string(run.SegmentBound) + " segments");
    e.Cause = cause;
    throw e;
  }
  return TruncToInt32(ceiling);
}

// The arc's number of segments: the largest of the limits' counts. Every division comes
// first (length, angle, then deviation), so that an arithmetic fault of any ends the run
// before the bound is looked at; past the bound, the limit that decides the count is named.
std::int32_t SegmentCount(const Arc& arc, const RunSettings& run, const Line& line) {
  const double lengthCeiling = SegmentCeiling(arc.ArcLength, run.MaxSegmentLength);
  const double angleCeiling = SegmentCeiling(arc.SweepAngle, run.MaxSegmentAngle);
  const double deviationCeiling = DeviationCeiling(arc.SweepAngle, arc.Radius, run.MaxDeviation);
  const double segmentCeiling = std::max(lengthCeiling, angleCeiling);
  if (deviationCeiling > segmentCeiling)
    return SegmentsFor(deviationCeiling, run, line, ErrorCause::DeviationNeedsTooManySegments);
  return SegmentsFor(segmentCeiling, run, line, ErrorCause::TooManySegments);
}

SegmentPlan PlanSegments(const Arc& arc, const PlaneAxes& p, ArcPlane plane, const OutputForm& form, std::int32_t n,
                         double inverseFeed) {
  SegmentPlan plan;
  const double count = static_cast<double>(n);
  plan.NormalStep = Div(Sub(arc.End[p.Normal], arc.Start[p.Normal]), count);
  for (int i = 0; i < 3; ++i) plan.RotaryStep[i] = Div(Sub(arc.EndRotary[i], arc.StartRotary[i]), count);
  plan.AngleStep = Div(Sub(arc.EndAngle, arc.StartAngle), count);
  for (int i = X; i <= Z; ++i)
    if (i != p.Normal || plan.NormalStep != 0.0) plan.LinearAxes[plan.LinearCount++] = i;
  for (int i = 0; i < 3; ++i)
    if (plan.RotaryStep[i] != 0.0) plan.RotaryAxes[plan.RotaryCount++] = i;
  if (inverseFeed != 0.0) {
    std::string text = " F";
    AppendNumberText(text, Mul(inverseFeed, count));
    if (text.size() > plan.FeedText.size()) ThrowInvalidOperation();
    std::memcpy(plan.FeedText.data(), text.data(), text.size());
    plan.FeedSize = static_cast<std::uint8_t>(text.size());
  }
  plan.Form = &form;
  const int planeIndex = static_cast<int>(plane);
  plan.LineEnd = arc.G53Given ? form.SegmentLineEndsG53[planeIndex] : form.SegmentLineEnds[planeIndex];
  return plan;
}

// One segment line: the form's move word ("G1"), the plan's axes with their words in
// FixedText form, `extra` (an E word, when the arc has one), `lineEnd`.
template <bool kWithExtra>
void AppendSegmentLine(std::string& out, const SegmentPlan& plan, const std::array<double, 3>& linear,
                       const std::array<double, 3>& rotary, std::string_view extra, std::string_view lineEnd) {
  // The move word and the end, and seven words of at most 2 + 48 + kMostSegmentDecimals characters.
  char text[kMostSegmentWordAndEnd + 8 * 64];
  static_assert(2 + 48 + kMostSegmentDecimals <= 64);
  static_assert(sizeof(SegmentPlan::FeedText) <= 64);
  const OutputForm& form = *plan.Form;
  char* w = text;
  std::memcpy(w, form.SegmentMoveWord.Text.data(), form.SegmentMoveWord.Text.size());
  w += form.SegmentMoveWord.Size;
  for (int a = 0; a < plan.LinearCount; ++a) {
    const int i = plan.LinearAxes[a];
    *w++ = ' ';
    *w++ = static_cast<char>('X' + i);
    w = WriteFixedText(w, linear[i], form.LengthDecimals);
  }
  for (int a = 0; a < plan.RotaryCount; ++a) {
    const int i = plan.RotaryAxes[a];
    *w++ = ' ';
    *w++ = static_cast<char>('A' + i);
    w = WriteFixedText(w, rotary[i], form.LengthDecimals);
  }
  if constexpr (kWithExtra) {
    std::memcpy(w, extra.data(), extra.size());
    w += extra.size();
  }
  if (plan.FeedSize != 0) {
    std::memcpy(w, plan.FeedText.data(), plan.FeedSize);
    w += plan.FeedSize;
  }
  std::memcpy(w, lineEnd.data(), lineEnd.size());
  w += lineEnd.size();
  out.append(text, w);
}

// Which of X, Y and Z the program has set.
std::array<bool, 3> LinearAxesSet(const ConversionState& state) { return {state.SetX, state.SetY, state.SetZ}; }

// Hands the arc to the run's observer: its geometry, the `count` segments written and where
// the last of them ends (none for an arc that ends the run), from a start where `startSet`
// tells which axes were set. Kept out of line: a run without an observer never comes here.
[[gnu::cold, gnu::noinline]] void ReportArc(const Line& line, const ConversionState& state, const Arc& arc,
                                            const PlaneAxes& p, std::int32_t count, MovePoint lastEnd,
                                            const std::array<bool, 3>& startSet) {
  Move move;
  move.Kind = MoveKind::Arc;
  move.SourceLine = line.SourceLine;
  move.StartKnown = startSet[p.First] && startSet[p.Second];
  std::array<double, 3> start = arc.Start;
  if (!startSet[p.Normal]) start[p.Normal] = arc.End[p.Normal];  // no travel along an axis not set
  move.Start = {start[X], start[Y], start[Z]};
  move.End = {arc.End[X], arc.End[Y], arc.End[Z]};
  for (int i = 0; i < 3; ++i) move.AxisSet[i] = startSet[i] || arc.Named[i];
  move.EGiven = arc.EGiven;
  move.Plane = state.Plane;
  move.Clockwise = !arc.CounterClockwise;
  std::array<double, 3> centre = arc.Centre;
  centre[p.Normal] = start[p.Normal];
  move.Centre = {centre[X], centre[Y], centre[Z]};
  move.Radius = arc.Radius;
  move.StartAngle = arc.StartAngle;
  move.SweepAngle = arc.EndAngle - arc.StartAngle;
  move.SegmentCount = static_cast<std::size_t>(count);
  move.LastSegmentEnd = lastEnd;
  state.Moves->OnMove(move);
}

// An arc that ends the run once its centre is known (read the wrong way, or needing too
// many segments) goes to the observer, to be drawn as the failing move.
[[gnu::cold, gnu::noinline]] void ReportFailedArc(const ConversionError& e, const Line& line,
                                                  const ConversionState& state, const Arc& arc) {
  if (e.Cause == ErrorCause::FitsIncrementalCentres || e.Cause == ErrorCause::FitsAbsoluteCentres ||
      e.Cause == ErrorCause::TooManySegments || e.Cause == ErrorCause::DeviationNeedsTooManySegments)
    ReportArc(line, state, arc, AxesOf(state.Plane), 0, {arc.Start[X], arc.Start[Y], arc.Start[Z]},
              LinearAxesSet(state));
}

// The value FixedText(v, decimals) writes.
double Rounded(double v, int decimals) {
  char text[64];
  *WriteFixedText(text, v, decimals) = '\0';
  return std::strtod(text, nullptr);
}

// Relative E: the share of the first k (1-based) of n segments, rounded as E is written.
double RelativeEShare(const SegmentExtrusion& e, std::int32_t k, std::int32_t n, int decimals) {
  return Rounded(k == n ? e.Word : Div(Mul(e.Word, static_cast<double>(k)), static_cast<double>(n)), decimals);
}

// " E…" of segment k (1-based) of n, at `w`; returns the end. The E of arcs is described
// with SegmentExtrusion (conversion/segment_job.h).
char* WriteSegmentE(char* w, SegmentExtrusion& e, std::int32_t k, std::int32_t n, int decimals) {
  const double steps = static_cast<double>(k);
  const double count = static_cast<double>(n);
  double value;
  if (e.Relative) {
    const double share = RelativeEShare(e, k, n, decimals);
    value = Sub(share, e.Written);
    e.Written = share;
  } else {
    value = k == n ? e.Word : Add(e.Start, Div(Mul(Sub(e.Word, e.Start), steps), count));
  }
  *w++ = ' ';
  *w++ = 'E';
  return WriteFixedText(w, value, decimals);
}

// The normal and rotary axes of segment k (from 0): computed from the start each time, so
// that they do not pile up rounding. The rotary axes only `withRotary`.
inline void SegmentNormalAndRotary(const SegmentJob& job, std::int32_t k, std::array<double, 3>& point,
                                   std::array<double, 3>& rotary, bool withRotary = true) {
  const double steps = static_cast<double>(k) + 1.0;
  point[job.Normal] = Add(Mul(steps, job.Plan.NormalStep), job.Start[job.Normal]);
  if (withRotary)
    for (int i = 0; i < 3; ++i) rotary[i] = Add(Mul(steps, job.Plan.RotaryStep[i]), job.StartRotary[i]);
}

// The radius where segment k (from 0; -1 for the start) ends: a spiral's from the start
// each time, so that it does not pile up rounding.
inline double SegmentRadius(const SegmentJob& job, std::int32_t k) {
  if (job.RadiusStep == 0.0) return job.Radius;
  return Add(job.Radius, Mul(static_cast<double>(k) + 1.0, job.RadiusStep));
}

// Where segment k (from 0) of the job ends, its angle about the centre being `angle`.
void SegmentEnd(const SegmentJob& job, double angle, std::int32_t k, std::array<double, 3>& point,
                std::array<double, 3>& rotary) {
  const double radius = SegmentRadius(job, k);
  point[job.First] = Add(Mul(std::cos(angle), radius), job.CentreFirst);
  point[job.Second] = Add(Mul(std::sin(angle), radius), job.CentreSecond);
  if (k == job.Count - 1 && job.EndsAtProgrammedPoint) {
    // So that the next move starts where the program says.
    point[job.First] = job.End[job.First];
    point[job.Second] = job.End[job.Second];
  }
  SegmentNormalAndRotary(job, k, point, rotary);
}

// The cosine and sine of a walk's angle turned by the step from one segment to the next, a
// few multiplications in place of a cosine and a sine. They stray from the true ones by a
// few units in the last place a turn, so they are only used for a segment whose words they
// write exactly as the true ones would (RoundsAlike), and are computed afresh every
// kMostTurns segments. The last segment of an arc, where the position goes on from, always
// takes the true ones.
struct TurningAngle {
  bool On = false;
  double Cos = 0.0, Sin = 0.0;  // of the angle last reached
  double StepCos = 0.0, StepSin = 0.0;
  int Turns = 0;  // since Cos and Sin were computed afresh
};

constexpr int kMostTurns = 4096;
constexpr double kUnitRoundoff = 1.1102230246251565e-16;  // 2^-53

// Whether `v` and any value within `error` of it are written alike with `decimals` decimals:
// FixedText rounds |v| 10^decimals to a whole number, a half away from zero, so none of
// them may lie near a half.
bool RoundsAlike(double v, double error, int decimals) {
  static constexpr double kScale[5] = {1.0, 10.0, 100.0, 1000.0, 10000.0};
  if (decimals > 4) return false;
  const double scaled = std::fabs(v) * kScale[decimals];
  if (!(scaled < 1e12)) return false;
  const double fraction = scaled - static_cast<double>(static_cast<std::int64_t>(scaled));  // no call to floor
  // The scaling rounds by half a unit in the last place of `scaled`; the rest is slack.
  return std::fabs(fraction - 0.5) > 2.0 * error * kScale[decimals] + 8.0 * kUnitRoundoff * scaled + 1e-9;
}

// The segments of a job as they are written, one after the other.
struct SegmentWalk {
  double Angle = 0.0;  // the last segment's, advanced by repeated addition
  std::array<double, 3> Point{}, Rotary{};
  SegmentExtrusion Extrusion;
  TurningAngle Turn;
};

// Starts turning from the walk's angle, for a job whose values are far from overflowing.
void StartTurning(SegmentWalk& walk, const SegmentJob& job) {
  if (!CanHoldBack(job) || job.Plan.Form->LengthDecimals > 4) return;
  walk.Turn = {true, std::cos(walk.Angle), std::sin(walk.Angle), std::cos(job.Plan.AngleStep),
               std::sin(job.Plan.AngleStep), 0};
}

// Segment k's end (and with G91 its step) from the turned cosine and sine, the walk's angle
// already advanced; false, with nothing set, where they might not write what the true ones
// write.
bool TurnedSegmentEnd(const SegmentJob& job, SegmentWalk& walk, std::int32_t k, std::array<double, 3>& step) {
  TurningAngle& t = walk.Turn;
  const double before[2] = {t.Cos, t.Sin};
  if (k == job.Count - 1 || t.Turns == kMostTurns) {
    t.Cos = std::cos(walk.Angle);
    t.Sin = std::sin(walk.Angle);
    t.Turns = 0;
    return false;
  }
  t.Cos = before[0] * t.StepCos - before[1] * t.StepSin;
  t.Sin = before[1] * t.StepCos + before[0] * t.StepSin;
  ++t.Turns;
  // How far the turned cosine and sine may be from those of the walk's angle: a few units in
  // the last place a turn for the products and sums and the step's own rounding, and the
  // rounding of the repeated addition that makes the walk's angle (G91's previous angle is
  // found by one subtraction more).
  const double perTurn = 16.0 * kUnitRoundoff + 4.0 * kUnitRoundoff * std::fabs(walk.Angle);
  const double angleError = (t.Turns + 2) * perTurn;
  const double r = SegmentRadius(job, k);
  const double first = job.CentreFirst + t.Cos * r, second = job.CentreSecond + t.Sin * r;
  // The point's error: the cosine's times the radius, and the roundings of the product and
  // the sum (each within a unit in the last place of what it rounds).
  const double error = r * angleError + 4.0 * kUnitRoundoff * (r + std::fabs(first) + std::fabs(second));
  const int decimals = job.Plan.Form->LengthDecimals;
  if (job.Incremental) {
    const double rBefore = SegmentRadius(job, k - 1);
    const double stepFirst = first - (job.CentreFirst + before[0] * rBefore);
    const double stepSecond = second - (job.CentreSecond + before[1] * rBefore);
    if (!RoundsAlike(stepFirst, 2.0 * error, decimals) || !RoundsAlike(stepSecond, 2.0 * error, decimals))
      return false;
    step[job.First] = stepFirst;
    step[job.Second] = stepSecond;
  } else if (!RoundsAlike(first, error, decimals) || !RoundsAlike(second, error, decimals)) {
    return false;
  }
  walk.Point[job.First] = first;
  walk.Point[job.Second] = second;
  // The rotary axes only where they are written: the last segment, which is never turned,
  // leaves them where the arc ends.
  SegmentNormalAndRotary(job, k, walk.Point, walk.Rotary, job.Plan.RotaryCount > 0);
  return true;
}

// Segment k (from 0) of the job, ended with `lineEnd`; the walk moves to its end.
template <bool kWithE>
inline void AppendSegment(std::string& out, const SegmentJob& job, SegmentWalk& walk, std::int32_t k,
                          std::string_view lineEnd) {
  const SegmentPlan& plan = job.Plan;
  walk.Angle = Add(walk.Angle, plan.AngleStep);
  std::array<double, 3> step;
  const bool turned = walk.Turn.On && TurnedSegmentEnd(job, walk, k, step);
  if (!turned) SegmentEnd(job, walk.Angle, k, walk.Point, walk.Rotary);
  char eText[64];
  std::string_view eWord;  // stays empty for an arc without E
  if constexpr (kWithE) {
    const char* end = WriteSegmentE(eText, walk.Extrusion, k + 1, job.Count, plan.Form->ExtruderDecimals);
    eWord = std::string_view(eText, end);
  }
  if (job.Incremental) {
    if (!turned) {
      const double previous = Sub(walk.Angle, plan.AngleStep);
      const double radius = SegmentRadius(job, k - 1);
      step[job.First] = Sub(walk.Point[job.First], Add(Mul(std::cos(previous), radius), job.CentreFirst));
      step[job.Second] = Sub(walk.Point[job.Second], Add(Mul(std::sin(previous), radius), job.CentreSecond));
    }
    step[job.Normal] = plan.NormalStep;
    AppendSegmentLine<kWithE>(out, plan, step, plan.RotaryStep, eWord, lineEnd);
  } else {
    AppendSegmentLine<kWithE>(out, plan, walk.Point, walk.Rotary, eWord, lineEnd);
  }
}

SegmentJob JobOf(const Arc& arc, const PlaneAxes& p, const ReadingRules& reading, const ConversionState& state,
                 std::int32_t n) {
  SegmentJob job;
  job.Plan = PlanSegments(arc, p, state.Plane, *reading.Form, n, state.InverseTime ? arc.Feed : 0.0);
  job.First = p.First;
  job.Second = p.Second;
  job.Normal = p.Normal;
  job.Radius = arc.Radius;
  if (arc.Spiral) job.RadiusStep = Div(Sub(arc.EndRadius, arc.Radius), static_cast<double>(n));
  job.CentreFirst = arc.Centre[p.First];
  job.CentreSecond = arc.Centre[p.Second];
  job.Angle = arc.StartAngle;
  job.Start = arc.Start;
  job.End = arc.End;
  job.StartRotary = arc.StartRotary;
  job.Extrusion = {state.RelativeE, state.PosE, arc.EWord, 0.0};
  job.WithE = arc.EGiven;
  job.Incremental = state.Incremental;
  job.EndsAtProgrammedPoint = reading.EndsAtProgrammedPoint;
  job.FirstSegment = 0;
  job.EndSegment = n;
  job.Count = n;
  return job;
}

// How many segments one held-back job takes at most, so that no piece of the output
// written at once grows large.
constexpr std::int32_t kJobSegments = 8192;

// The arc's segments held back as jobs of at most kJobSegments segments, a marker each in
// OutLine, and the last segment's line end after them. The walk ends where the last
// segment ends, by the same operations as the written segments take.
void HoldBackSegments(Line& line, const SegmentJob& arcJob, SegmentWalk& walk, std::int32_t firstSegment) {
  const std::int32_t n = arcJob.Count;
  for (std::int32_t k = firstSegment; k < n;) {
    SegmentJob job = arcJob;
    job.Angle = walk.Angle;
    job.FirstSegment = k;
    job.EndSegment = n - k > kJobSegments ? k + kJobSegments : n;
    if (job.WithE && job.Extrusion.Relative && k > 0) job.Extrusion.Written = RelativeEShare(job.Extrusion, k, n, job.Plan.Form->ExtruderDecimals);
    for (; k < job.EndSegment; ++k) walk.Angle = Add(walk.Angle, job.Plan.AngleStep);
    line.HeldBack.Leave(line.OutLine, job);
    SpillLongOutLine(line);
  }
  line.OutLine.append(arcJob.Plan.LineEnd);
  SegmentEnd(arcJob, walk.Angle, n - 1, walk.Point, walk.Rotary);
}

// The line's words before the arc end a line of their own when they hold an S, T or M word:
// a line that starts with them is no move to a printer's firmware.
void EndSettingsLine(Line& line, const OutputForm& form) {
  if (!line.SettingsWritten) return;
  std::string& out = line.OutLine;
  while (!out.empty() && IsSpaceOrTab(out.back())) out.pop_back();
  out.append(form.LineEnd);
  line.SettingsWritten = false;
}

// The arc's `n` segments; the position moves to the last segment's end. Its F word comes
// first, on a line of its own, or in a reading whose arc lines begin with their command, on
// the first segment line after the move word. Made twice, with and without E, so that arcs
// without E pay nothing for it.
template <bool kWithE>
void WriteSegmentsOf(Line& line, ConversionState& state, const Arc& arc, const PlaneAxes& p, const ReadingRules& reading,
                     std::int32_t n) {
  const SegmentJob job = JobOf(arc, p, reading, state, n);
  std::string& out = line.OutLine;
  SegmentWalk walk{arc.StartAngle, arc.Start, arc.StartRotary, job.Extrusion, {}};
  // Segments held back are turned by the job that writes them.
  const bool holdBack = line.HeldBack.Takes(job);
  if (!holdBack) StartTurning(walk, job);
  std::int32_t written = 0;  // segments written before the rest
  const bool feedFirst = arc.FeedGiven && !state.InverseTime;  // in G93 every line has its own
  if (reading.ArcLinesBeginWithCommand) {
    EndSettingsLine(line, *reading.Form);
    if (feedFirst) {
      // "G1 X.. Y.." becomes "G1 F.. X.. Y..".
      const std::size_t start = out.size();
      AppendSegment<kWithE>(out, job, walk, 0, job.Plan.LineEnd);
      std::string feed = " F";
      AppendNumberText(feed, arc.Feed);
      out.insert(start + job.Plan.Form->SegmentMoveWord.Size, feed);
      written = 1;
    }
  } else if (feedFirst) {
    out += " F";
    AppendNumberText(out, arc.Feed);
    out += " \n";
  }

  if (written < n && holdBack) {
    HoldBackSegments(line, job, walk, written);
  } else {
    for (std::int32_t k = written; k < n; ++k) {
      AppendSegment<kWithE>(out, job, walk, k, job.Plan.LineEnd);
      SpillLongOutLine(line);
    }
  }

  state.PosX = walk.Point[X];
  state.PosY = walk.Point[Y];
  state.PosZ = walk.Point[Z];
  state.PosA = walk.Rotary[0];
  state.PosB = walk.Rotary[1];
  state.PosC = walk.Rotary[2];
  if constexpr (kWithE) state.PosE = state.RelativeE ? Add(state.PosE, arc.EWord) : arc.EWord;
  const std::array<bool, 3> startSet = LinearAxesSet(state);
  state.SetX = startSet[X] || arc.Named[X];
  state.SetY = startSet[Y] || arc.Named[Y];
  state.SetZ = startSet[Z] || arc.Named[Z];
  state.SetA = state.SetA || arc.RotaryNamed[0];
  state.SetB = state.SetB || arc.RotaryNamed[1];
  state.SetC = state.SetC || arc.RotaryNamed[2];
  for (int i = 0; i < 3; ++i) {
    if (arc.Named[i]) state.LostAxes &= ~(1u << (kAxisX + i));
    if (arc.RotaryNamed[i]) state.LostAxes &= ~(1u << (kAxisA + i));
  }
  if (state.Moves) ReportArc(line, state, arc, p, n, {state.PosX, state.PosY, state.PosZ}, startSet);
  ++state.ArcsWritten;
  state.SegmentsWritten += n;
  if (state.InverseTime) {
    if (startSet[p.First] && startSet[p.Second]) AddInverseTimeMove(state, arc.Feed);
  } else {
    AddArcTime(state, arc.ArcLength, arc.Feed, startSet[p.First] && startSet[p.Second]);
  }
}

void WriteSegments(Line& line, ConversionState& state, const Arc& arc, const PlaneAxes& p, const ReadingRules& reading,
                   std::int32_t n) {
  if (arc.EGiven)
    WriteSegmentsOf<true>(line, state, arc, p, reading, n);
  else
    WriteSegmentsOf<false>(line, state, arc, p, reading, n);
}

// How far the programmed end lies from the circle about `centre` through the start point,
// in the plane. Plain arithmetic: a note never ends a run.
double DistanceOffCircle(const Arc& arc, const std::array<double, 3>& centre, const PlaneAxes& p) {
  const double radius = std::hypot(arc.Start[p.First] - centre[p.First], arc.Start[p.Second] - centre[p.Second]);
  const double reach = std::hypot(arc.End[p.First] - centre[p.First], arc.End[p.Second] - centre[p.Second]);
  return std::fabs(reach - radius);
}

[[noreturn]] void ThrowMisreadArc(const Line& line, double distance, bool fitsIncrementalCentres) {
  throw ConversionError("Arc on line " + std::to_string(line.SourceLine) + " ends " + FixedText(distance, 4) +
                            " mm off its circle, but fits it with " +
                            (fitsIncrementalCentres ? "incremental" : "absolute") + " arc centres",
                        fitsIncrementalCentres ? ErrorCause::FitsIncrementalCentres : ErrorCause::FitsAbsoluteCentres);
}

// An end off its circle is noted for the user. When the centre words (I, J, K) read in the
// other centre mode put the end on its circle, the arc was read the wrong way and would be
// cut about the wrong centre: the run ends.
void CheckEndOnCircle(ArcNotes& notes, const Line& line, const ConversionState& state, const Arc& arc,
                      const PlaneAxes& p) {
  const double distance = DistanceOffCircle(arc, arc.Centre, p);
  if (!(distance > kOffCircleAllowance) || !std::isfinite(distance)) return;
  if (!arc.CentreFromRadius && DistanceOffCircle(arc, arc.OtherCentre, p) <= kOffCircleAllowance)
    ThrowMisreadArc(line, distance, !state.IncrementalArcCentre);
  NoteArcOffCircle(notes, line.SourceLine, distance);
}

// Where the reading takes the radius as RS274 controllers do (SpiralArcs), an arc with
// centre words whose end lies off the start circle: refused as they refuse it (a radius under
// 0.00127 mm; a difference of the radii over 100 times the absolute tolerance, or over both
// the absolute tolerance and 0.1 % of the larger radius: 0.0002 in x 2 x sqrt(2) in an inch
// program, 0.02 mm x sqrt(2) in a metric one), and within it turned in a spiral, the radius
// changing evenly from start to end. A difference under the output's last decimal is left
// to the last segment, which ends at the programmed point.
void CheckSpiral(Arc& arc, const PlaneAxes& p, const ConversionState& state, const Line& line) {
  if (arc.CentreFromRadius) return;
  constexpr double kZeroRadius = 0.00127;                      // mm: 0.00005 in
  constexpr double kMetricTolerance = 0.028284271247461901;    // mm: 2 x 0.01 x sqrt(2)
  constexpr double kInchTolerance = 0.071841048968553229;      // mm: 2 x 0.001 x sqrt(2) in
  constexpr double kRelativeTolerance = 0.001;
  constexpr double kLeftToLastSegment = 0.0001;                // mm
  const double r1 = arc.Radius;
  const double r2 = Sqrt(Add(Square(Sub(arc.End[p.First], arc.Centre[p.First])),
                             Square(Sub(arc.End[p.Second], arc.Centre[p.Second]))));
  if (r1 < kZeroRadius || r2 < kZeroRadius)
    throw ConversionError("Arc on line " + std::to_string(line.SourceLine) +
                          " has no radius: its centre is where it starts or ends");
  const double tolerance = state.InchUnits ? kInchTolerance : kMetricTolerance;
  const double difference = std::fabs(Sub(r2, r1));
  const double relative = Div(difference, std::max(r1, r2));
  if (difference > Mul(100.0, tolerance) || (relative > kRelativeTolerance && difference > tolerance))
    throw ConversionError("Arc on line " + std::to_string(line.SourceLine) + " ends " + FixedText(difference, 4) +
                          " mm off its circle (radius " + FixedText(r1, 4) + " at its start, " + FixedText(r2, 4) +
                          " at its end): more than a controller accepts");
  if (difference < kLeftToLastSegment) return;
  arc.Spiral = true;
  arc.EndRadius = r2;
}

// P turns where the reading takes them: a whole number from 1.
void CheckTurns(const Arc& arc, const Line& line) {
  if (!arc.TurnsGiven) return;
  if (arc.Turns < 1.0 || arc.Turns != std::floor(arc.Turns) || arc.Turns > 1e6)
    throw ConversionError("Arc on line " + std::to_string(line.SourceLine) +
                          " has P" + NumberText(arc.Turns) + ": P gives its turns, a whole number from 1");
}

// A comment ends the arc's words with more of them after it ("G2 X1 Y0 (c) I1"): in a
// reading where comments end a move's words, the words after it are not the arc's.
bool CommentCutsArcWords(std::string_view rest, std::string_view letters) {
  std::size_t i = 0;
  while (i < rest.size() && IsBlank(rest[i])) ++i;
  if (i >= rest.size() || rest[i] != '(') return false;
  while (i < rest.size() && rest[i] != ')') ++i;
  for (++i; i < rest.size(); ++i) {
    const char c = UpperAscii(rest[i]);
    if (IsBlank(c)) continue;
    return letters.find(c) != std::string_view::npos;
  }
  return false;
}

// Why an arc could not be made, where its words tell: no centre.
ErrorCause ArcCause(const Arc& arc) {
  if (arc.RadiusGiven) return ErrorCause::None;
  return arc.CentreWordGiven ? ErrorCause::None : ErrorCause::ArcWithoutCentre;
}

}  // namespace

// A chord of angle t on radius r lies at most r(1 - cos(t/2)) from its arc, so equal steps of
// at most 2 acos(1 - q), q = the limit over r, keep every segment within the limit.
double DeviationCeiling(double sweepAngle, double radius, double maxDeviation) {
  if (maxDeviation == 0.0 || radius == 0.0) return 0.0;
  const double q = Div(maxDeviation, radius);
  if (q >= 2.0) return 1.0;  // no chord of the circle strays further than its diameter
  return std::ceil(Div(std::fabs(sweepAngle), Mul(2.0, std::acos(Sub(1.0, q)))));
}

// G2 (clockwise) and G3 (counter-clockwise); XZ arcs seen from +Y the other way.
void G2_G3(Line& line, ConversionState& state) {
  const double code = MotionCode(line, state);
  const ReadingRules& reading = *state.Run.Reading;
  const PlaneAxes& p = AxesOf(state.Plane);
  state.MotionModeSet = true;
  state.MotionMode = code;
  line.ArcRun = true;
  if (!reading.XzSeenFromPlusY && state.Plane == ArcPlane::XZ) NoteLegacyXzArc(state.Notes, line.SourceLine);
  if (state.CutterCompensation) NoteArcUnderCompensation(state.Notes, line.SourceLine);

  Arc arc = StartArc(code, state, reading);
  const std::array<bool, 3> set = LinearAxesSet(state);
  const bool startUnset = !set[p.First] || !set[p.Second];
  // Where a code has left the position unknown (G28, G38.2, ...), an arc has no start to turn
  // from: in a reading that passes such codes through, an arc from a position not set ends the run.
  const bool startLost = (state.LostAxes >> (kAxisX + p.First) & 1u) || (state.LostAxes >> (kAxisX + p.Second) & 1u);
  if (startUnset && (reading.PassThrough || startLost))
    throw ConversionError("Arc on line " + std::to_string(line.SourceLine) +
                              " starts where the program has not set its position",
                          ErrorCause::ArcStartNotSet);
  TakeArcWords(line, state, reading, arc);
  // A helix climbing from an axis not set would climb from anywhere: refused in every reading.
  if (arc.Named[p.Normal] && !set[p.Normal])
    throw ConversionError("Arc on line " + std::to_string(line.SourceLine) +
                              " starts where the program has not set its position",
                          ErrorCause::ArcStartNotSet);
  if (reading.CentreRequired && !arc.CentreWordGiven && !arc.RadiusGiven)
    throw ConversionError(
        "Arc on line " + std::to_string(line.SourceLine) + " has no centre: give I, J, K or R",
        ErrorCause::ArcWithoutCentre);
  CheckTurns(arc, line);
  if (state.InverseTime && !arc.FeedGiven)
    throw ConversionError("Arc on line " + std::to_string(line.SourceLine) +
                          " has no F: in inverse time (G93) every move gives its own");
  if (!reading.CommentsBetweenMoveWords && CommentCutsArcWords(line.RestOfLine(), ArcLetters(reading)))
    state.ArcWordsCutByComment = line.SourceLine;
  std::int32_t n = 0;
  try {
    FindGeometry(arc, p, state.Plane, reading, line);
    CheckEndOnCircle(state.Notes, line, state, arc, p);
    if (reading.SpiralArcs) CheckSpiral(arc, p, state, line);
    n = SegmentCount(arc, state.Run, line);
  } catch (ConversionError& e) {
    if (state.Moves) ReportFailedArc(e, line, state, arc);
    if (e.Cause == ErrorCause::None) e.Cause = ArcCause(arc);
    throw;
  }
  if (n > 0)
    WriteSegments(line, state, arc, p, reading, n);
  else
    KeepAsComment(line, state, 'G', code, " Gives zero arc size");
  if (arc.FeedGiven) state.FeedRate = arc.Feed;
}

namespace {

template <bool kWithE>
void AppendJobSegmentsOf(std::string& out, const SegmentJob& job) {
  SegmentWalk walk{job.Angle, job.Start, job.StartRotary, job.Extrusion, {}};
  StartTurning(walk, job);
  const bool endsArc = job.EndSegment == job.Count;
  const std::int32_t last = endsArc ? job.EndSegment - 1 : job.EndSegment;
  for (std::int32_t k = job.FirstSegment; k < last; ++k) AppendSegment<kWithE>(out, job, walk, k, job.Plan.LineEnd);
  if (endsArc) AppendSegment<kWithE>(out, job, walk, last, job.Plan.LineEnd.substr(0, 0));
}

}  // namespace

void AppendJobSegments(std::string& out, const SegmentJob& job) {
  if (job.WithE)
    AppendJobSegmentsOf<true>(out, job);
  else
    AppendJobSegmentsOf<false>(out, job);
}

}  // namespace chordwright
