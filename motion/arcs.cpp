// G2 and G3: arcs turned into straight G1 segments. One handler in two stages: reading the
// arc's words and working out its centre, radius, angles and sweep; then cutting it into
// segments within both limits and writing them.
#include <array>
#include <cmath>
#include <cstring>
#include <string>

#include "conversion/arc_notes.h"
#include "conversion/checked_math.h"
#include "conversion/dispatch.h"
#include "conversion/number_text.h"
#include "conversion/running_time.h"

namespace chordwright {

namespace {

constexpr double kTwoPi = 6.283185307179586;
// How much shorter than half its chord the radius of an arc in the radius form may be and
// still give a half circle: the rounding of 4-decimal inch programs.
constexpr double kRadiusAllowance = 0.002;  // mm

// Linear axes by index; the plane picks which of them play the first, second and normal
// roles: XY (G17) X, Y, Z; XZ (G18) X, Z, Y; YZ (G19) Y, Z, X.
enum LinearAxis { X = 0, Y = 1, Z = 2 };
struct PlaneAxes {
  int First, Second, Normal;
  const char* LineEnd;  // after each segment line
};
constexpr PlaneAxes kPlanes[] = {{X, Y, Z, "\r\n"}, {X, Z, Y, "\n"}, {Y, Z, X, "\n"}};

struct Arc {
  bool CounterClockwise = false;
  double Feed = 0.0;
  bool FeedGiven = false;
  bool G53Given = false;
  std::array<double, 3> Start{}, End{}, Centre{};  // X, Y, Z in mm, absolute
  std::array<double, 3> OtherCentre{};  // what the other centre mode makes of I, J, K (notes only)
  bool RadiusGiven = false;             // an R word (standard reading)
  double RadiusWord = 0.0;              // its value, mm
  bool CentreFromRadius = false;        // the centre came from R
  std::array<double, 3> StartRotary{}, EndRotary{};  // A, B, C in program units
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

// G3 (exactly 3.0) turns counter-clockwise in the angle frame (first axis toward the
// second), every other arc code clockwise. In the standard reading XZ arcs turn the other
// way, as seen from the positive Y axis.
bool TurnsCounterClockwise(double code, ArcPlane plane, ReadingMode reading) {
  const bool g3 = code == 3.0;
  if (reading == ReadingMode::Standard && plane == ArcPlane::XZ) return !g3;
  return g3;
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

// Stage one: the arc's words and geometry.
Arc ReadArc(Line& line, const ConversionState& state) {
  Arc arc;
  arc.CounterClockwise = TurnsCounterClockwise(line.WordValue, state.Plane, line.Reading);
  arc.Feed = state.FeedRate;
  arc.Start = {state.PosX, state.PosY, state.PosZ};
  arc.End = arc.Start;
  arc.Centre = arc.Start;
  arc.OtherCentre = arc.Start;
  arc.StartRotary = {state.PosA, state.PosB, state.PosC};
  arc.EndRotary = arc.StartRotary;

  const bool standard = line.Reading == ReadingMode::Standard;
  while (TakeFollowingWord(line, standard ? "ABCXYZFIJKR" : "ABCXYZFIJK", true, state.InchUnits)) {
    const char letter = line.FollowingLetter;
    const double value = line.FollowingValue;
    const double factor = line.UnitFactor;
    switch (letter) {
      case 'A':
      case 'B':
      case 'C': {
        const int i = letter - 'A';
        arc.EndRotary[i] = state.Incremental ? Add(arc.StartRotary[i], value) : value;
        break;
      }
      case 'X':
      case 'Y':
      case 'Z': {
        const int i = letter - 'X';
        arc.End[i] = state.Incremental ? Add(Mul(value, factor), arc.Start[i]) : Mul(value, factor);
        break;
      }
      case 'I':
      case 'J':
      case 'K': {
        const int i = letter - 'I';
        const double offset = Mul(value, factor);
        arc.Centre[i] = state.IncrementalArcCentre ? Add(offset, arc.Centre[i]) : offset;
        // Plain arithmetic: what the other mode would make of it is only for the notes.
        arc.OtherCentre[i] = state.IncrementalArcCentre ? offset : offset + arc.OtherCentre[i];
        break;
      }
      case 'R':
        arc.RadiusWord = Mul(value, factor);
        arc.RadiusGiven = true;
        break;
      case 'F':
        arc.Feed = Mul(value, factor);
        arc.FeedGiven = true;
        break;
      default:  // G53
        arc.G53Given = true;
        break;
    }
  }

  const PlaneAxes& p = kPlanes[static_cast<int>(state.Plane)];
  // An R word gives the centre unless the end is the start; I, J and K are then unused.
  if (arc.RadiusGiven && EndLeavesStart(arc, p)) CentreFromRadius(arc, p, line);
  const double s1 = arc.Start[p.First], s2 = arc.Start[p.Second];
  const double c1 = arc.Centre[p.First], c2 = arc.Centre[p.Second];
  arc.Radius = Sqrt(Add(Square(Sub(s1, c1)), Square(Sub(s2, c2))));
  if (standard)
    StandardAngles(arc, p);
  else
    LegacyAngles(arc, p);

  // An end angle equal to the start angle is a full circle in the XY plane and in the
  // standard reading; in the legacy reading's XZ and YZ planes it keeps a zero sweep.
  const bool fullCircleOnEqual = state.Plane == ArcPlane::XY || standard;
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
  return arc;
}

// The number of segments one limit asks for, as a 32-bit count. A count past the bound
// ends the run before anything is written.
std::int32_t SegmentsFor(double amount, double limit, const Line& line) {
  const double ceiling = std::ceil(Div(std::fabs(amount), limit));
  if (ceiling > static_cast<double>(line.SegmentBound)) {
    throw ConversionError("Arc on line " + std::to_string(line.SourceLine) + " needs more than " +
                          std::to_string(line.SegmentBound) + " segments");
  }
  return TruncToInt32(ceiling);
}

// Stage two: the segments.
void WriteSegments(Line& line, ConversionState& state, const Arc& arc) {
  const std::int32_t lengthSegments = SegmentsFor(arc.ArcLength, state.MaxSegmentLength, line);
  const std::int32_t angleSegments = SegmentsFor(arc.SweepAngle, state.MaxSegmentAngle, line);
  const std::int32_t n = angleSegments > lengthSegments ? angleSegments : lengthSegments;

  if (n <= 0) {
    KeepAsComment(line, state, 'G', line.WordValue, " Gives zero arc size");
    return;
  }

  const PlaneAxes& p = kPlanes[static_cast<int>(state.Plane)];
  const double count = static_cast<double>(n);
  const double normalStep = Div(Sub(arc.End[p.Normal], arc.Start[p.Normal]), count);
  std::array<double, 3> rotaryStep;
  for (int i = 0; i < 3; ++i) rotaryStep[i] = Div(Sub(arc.EndRotary[i], arc.StartRotary[i]), count);
  const double angleStep = Div(Sub(arc.EndAngle, arc.StartAngle), count);
  double angle = arc.StartAngle;

  std::string& out = line.OutLine;
  if (arc.FeedGiven) {
    out += " F";
    AppendNumberText(out, arc.Feed);
    out += " \n";
  }

  // What every segment line of this arc writes: the in-plane axes always, the normal
  // axis and A, B, C only when they move.
  int linearAxes[3];
  int linearCount = 0;
  for (int i = X; i <= Z; ++i)
    if (i != p.Normal || normalStep != 0.0) linearAxes[linearCount++] = i;
  int rotaryAxes[3];
  int rotaryCount = 0;
  for (int i = 0; i < 3; ++i)
    if (rotaryStep[i] != 0.0) rotaryAxes[rotaryCount++] = i;
  const std::string_view lineEnd = arc.G53Given ? (p.LineEnd[0] == '\r' ? " G53\r\n" : " G53\n") : p.LineEnd;

  const double c1 = arc.Centre[p.First], c2 = arc.Centre[p.Second];
  std::array<double, 3> point = arc.Start;
  std::array<double, 3> rotary = arc.StartRotary;
  char text[8 + 6 * 64];  // "G1", six words of at most 2 + 48 + 4 characters, the end
  for (std::int32_t k = 0; k < n; ++k) {
    // The angle advances by repeated addition; the normal and rotary axes are computed
    // from the start each time, so they do not pile up rounding.
    angle = Add(angle, angleStep);
    const double steps = static_cast<double>(k) + 1.0;
    point[p.First] = Add(Mul(std::cos(angle), arc.Radius), c1);
    point[p.Second] = Add(Mul(std::sin(angle), arc.Radius), c2);
    if (k == n - 1 && line.Reading == ReadingMode::Standard) {
      // The standard reading ends at the programmed end point, so the next move starts
      // where the program says.
      point[p.First] = arc.End[p.First];
      point[p.Second] = arc.End[p.Second];
    }
    point[p.Normal] = Add(Mul(steps, normalStep), arc.Start[p.Normal]);
    for (int i = 0; i < 3; ++i) rotary[i] = Add(Mul(steps, rotaryStep[i]), arc.StartRotary[i]);

    std::array<double, 3> word = point;
    if (state.Incremental) {
      const double previous = Sub(angle, angleStep);
      word[p.First] = Sub(point[p.First], Add(Mul(std::cos(previous), arc.Radius), c1));
      word[p.Second] = Sub(point[p.Second], Add(Mul(std::sin(previous), arc.Radius), c2));
      word[p.Normal] = normalStep;
    }

    char* w = text;
    *w++ = 'G';
    *w++ = '1';
    for (int a = 0; a < linearCount; ++a) {
      const int i = linearAxes[a];
      *w++ = ' ';
      *w++ = static_cast<char>('X' + i);
      w = WriteFixedText(w, word[i], 4);
    }
    for (int a = 0; a < rotaryCount; ++a) {
      const int i = rotaryAxes[a];
      *w++ = ' ';
      *w++ = static_cast<char>('A' + i);
      w = WriteFixedText(w, state.Incremental ? rotaryStep[i] : rotary[i], 4);
    }
    std::memcpy(w, lineEnd.data(), lineEnd.size());
    w += lineEnd.size();
    out.append(text, w);
  }

  state.PosX = point[X];
  state.PosY = point[Y];
  state.PosZ = point[Z];
  state.PosA = rotary[0];
  state.PosB = rotary[1];
  state.PosC = rotary[2];
  AddArcTime(state, arc.ArcLength, arc.Feed);
}

// How far the programmed end lies from the circle about `centre` through the start point,
// in the plane. Plain arithmetic: a note never ends a run.
double DistanceOffCircle(const Arc& arc, const std::array<double, 3>& centre, const PlaneAxes& p) {
  const double radius = std::hypot(arc.Start[p.First] - centre[p.First], arc.Start[p.Second] - centre[p.Second]);
  const double reach = std::hypot(arc.End[p.First] - centre[p.First], arc.End[p.Second] - centre[p.Second]);
  return std::fabs(reach - radius);
}

// Tells the user about an end off its circle, and which centre mode would fit it when
// the other one would.
void NoteEndOffCircle(ArcNotes& notes, const Line& line, const ConversionState& state, const Arc& arc) {
  const PlaneAxes& p = kPlanes[static_cast<int>(state.Plane)];
  const double distance = DistanceOffCircle(arc, arc.Centre, p);
  if (!(distance > kOffCircleAllowance) || !std::isfinite(distance)) return;
  const bool otherFits = !arc.CentreFromRadius && DistanceOffCircle(arc, arc.OtherCentre, p) <= kOffCircleAllowance;
  const char* otherMode = state.IncrementalArcCentre ? "absolute" : "incremental";
  NoteArcOffCircle(notes, line.SourceLine, distance, otherFits ? otherMode : "");
}

}  // namespace

// G2 (clockwise) and G3 (counter-clockwise); every value other than exactly 3 that
// truncates to 2 or 3 turns clockwise (in the standard reading's XZ plane the other way).
void G2_G3(Line& line, ConversionState& state) {
  state.MotionModeSet = true;
  state.MotionMode = line.WordValue;
  if (line.Reading == ReadingMode::Legacy && state.Plane == ArcPlane::XZ)
    NoteLegacyXzArc(state.Notes, line.SourceLine);
  const Arc arc = ReadArc(line, state);
  NoteEndOffCircle(state.Notes, line, state, arc);
  WriteSegments(line, state, arc);
  if (arc.FeedGiven) state.FeedRate = arc.Feed;
}

}  // namespace chordwright
