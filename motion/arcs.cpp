// G2 and G3: arcs turned into straight G1 segments. One handler in two stages: reading the
// arc's words and working out its centre, radius, angles and sweep; then cutting it into
// segments within both limits and writing them.
#include <array>
#include <cmath>
#include <string>

#include "conversion/checked_math.h"
#include "conversion/dispatch.h"
#include "conversion/number_text.h"
#include "conversion/running_time.h"

namespace chordwright {

namespace {

constexpr double kTwoPi = 6.283185307179586;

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

// Stage one: the arc's words and geometry.
Arc ReadArc(Line& line, const ConversionState& state) {
  Arc arc;
  arc.CounterClockwise = line.WordValue == 3.0;
  arc.Feed = state.FeedRate;
  arc.Start = {state.PosX, state.PosY, state.PosZ};
  arc.End = arc.Start;
  arc.Centre = arc.Start;
  arc.StartRotary = {state.PosA, state.PosB, state.PosC};
  arc.EndRotary = arc.StartRotary;

  while (TakeFollowingWord(line, "ABCXYZFIJK", true, state.InchUnits)) {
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
        arc.Centre[i] = state.IncrementalArcCentre ? Add(Mul(value, factor), arc.Centre[i]) : Mul(value, factor);
        break;
      }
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
  const double s1 = arc.Start[p.First], s2 = arc.Start[p.Second];
  const double c1 = arc.Centre[p.First], c2 = arc.Centre[p.Second];
  arc.Radius = Sqrt(Add(Square(Sub(s1, c1)), Square(Sub(s2, c2))));
  arc.StartAngle = AngleAbout(s1, s2, c1, c2, arc.Radius);
  // The arc stays on the circle through the start point and ends where that circle meets
  // the end point's first-axis coordinate, on the side of its second axis.
  arc.EndAngle = AngleAbout(arc.End[p.First], arc.End[p.Second], c1, c2, arc.Radius);

  // In the XY plane an end angle equal to the start angle is a full circle; in the XZ
  // and YZ planes it keeps a zero sweep.
  const bool fullCircleOnEqual = state.Plane == ArcPlane::XY;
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

void AppendAxis(std::string& out, char letter, double value) {
  out.push_back(' ');
  out.push_back(letter);
  AppendFixedText(out, value, 4);
}

// Stage two: the segments.
void WriteSegments(Line& line, ConversionState& state, const Arc& arc) {
  const std::int32_t lengthSegments = SegmentsFor(arc.ArcLength, state.MaxSegmentLength, line);
  const std::int32_t angleSegments = SegmentsFor(arc.SweepAngle, state.MaxSegmentAngle, line);
  const std::int32_t n = angleSegments > lengthSegments ? angleSegments : lengthSegments;

  if (n <= 0) {
    state.UnknownCodeSeen = true;
    line.OutLine += "\n(G";
    AppendNumberText(line.OutLine, line.WordValue);
    line.OutLine += " Gives zero arc size)\n";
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

  const double c1 = arc.Centre[p.First], c2 = arc.Centre[p.Second];
  std::array<double, 3> point = arc.Start;
  std::array<double, 3> rotary = arc.StartRotary;
  for (std::int32_t k = 0; k < n; ++k) {
    // The angle advances by repeated addition; the normal and rotary axes are computed
    // from the start each time, so they do not pile up rounding.
    angle = Add(angle, angleStep);
    const double steps = static_cast<double>(k) + 1.0;
    point[p.First] = Add(Mul(std::cos(angle), arc.Radius), c1);
    point[p.Second] = Add(Mul(std::sin(angle), arc.Radius), c2);
    point[p.Normal] = Add(Mul(steps, normalStep), arc.Start[p.Normal]);
    for (int i = 0; i < 3; ++i) rotary[i] = Add(Mul(steps, rotaryStep[i]), arc.StartRotary[i]);

    std::array<double, 3> word = point;
    if (state.Incremental) {
      const double previous = Sub(angle, angleStep);
      word[p.First] = Sub(point[p.First], Add(Mul(std::cos(previous), arc.Radius), c1));
      word[p.Second] = Sub(point[p.Second], Add(Mul(std::sin(previous), arc.Radius), c2));
      word[p.Normal] = normalStep;
    }

    out += "G1";
    for (int i = X; i <= Z; ++i) {
      if (i == p.Normal && normalStep == 0.0) continue;
      AppendAxis(out, static_cast<char>('X' + i), word[i]);
    }
    for (int i = 0; i < 3; ++i) {
      if (rotaryStep[i] != 0.0)
        AppendAxis(out, static_cast<char>('A' + i), state.Incremental ? rotaryStep[i] : rotary[i]);
    }
    if (arc.G53Given) out += " G53";
    out += p.LineEnd;
  }

  state.PosX = point[X];
  state.PosY = point[Y];
  state.PosZ = point[Z];
  state.PosA = rotary[0];
  state.PosB = rotary[1];
  state.PosC = rotary[2];
  AddArcTime(state, arc.ArcLength, arc.Feed);
}

}  // namespace

// G2 (clockwise) and G3 (counter-clockwise); every value other than exactly 3 that
// truncates to 2 or 3 turns clockwise.
void G2_G3(Line& line, ConversionState& state) {
  state.MotionModeSet = true;
  state.MotionMode = line.WordValue;
  const Arc arc = ReadArc(line, state);
  WriteSegments(line, state, arc);
  if (arc.FeedGiven) state.FeedRate = arc.Feed;
}

}  // namespace chordwright
