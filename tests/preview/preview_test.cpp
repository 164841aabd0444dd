// The toolpath preview: a known program (a square, a full circle inside it and rapids)
// drawn as SVG (checked with xmllint, rendered with rsvg-convert) and as PNG through Qt's
// painter, with the pixels looked at where the lines must be and where nothing may be.
#include <QImage>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "preview/drawing.h"
#include "preview/hit_test.h"
#include "preview/legend.h"
#include "preview/preview_options.h"
#include "preview/preview_run.h"
#include "preview/qt_canvas.h"
#include "preview/scene.h"
#include "preview/png_file.h"
#include "preview/svg_canvas.h"
#include "preview/toolpath.h"
#include "tests/run_support.h"

namespace chordwright::preview {
namespace {

constexpr double kPi = 3.141592653589793;

Move Straight(MoveKind kind, std::int64_t line, MovePoint from, MovePoint to, bool startKnown = true) {
  Move m;
  m.Kind = kind;
  m.SourceLine = line;
  m.StartKnown = startKnown;
  m.Start = from;
  m.End = to;
  return m;
}

// A full circle about `centre` from its point at `startAngle`, counter-clockwise, cut into
// `n` segments, in `plane`.
void RecordCircle(Toolpath& path, std::int64_t line, ArcPlane plane, MovePoint centre, double radius,
                  double startAngle, int n) {
  const int first = plane == ArcPlane::YZ ? 1 : 0;
  const int second = plane == ArcPlane::XY ? 1 : 2;
  auto at = [&](double a) {
    double p[3] = {centre.X, centre.Y, centre.Z};
    p[first] += radius * std::cos(a);
    p[second] += radius * std::sin(a);
    return MovePoint{p[0], p[1], p[2]};
  };
  Move m = Straight(MoveKind::Arc, line, at(startAngle), at(startAngle));
  m.Plane = plane;
  m.Clockwise = false;
  m.Centre = centre;
  m.Radius = radius;
  m.StartAngle = startAngle;
  m.SweepAngle = 2 * kPi;
  m.SegmentCount = static_cast<std::size_t>(n);
  m.LastSegmentEnd = at(startAngle + 2 * kPi);
  path.Totals.Lines = line;
  RecordMove(path, m);
}

// Line 1 a rapid from nowhere to (0, 0, 5); line 2 down to Z0; lines 3 to 6 the square
// (0, 0) to (60, 60); line 7 a rapid to (30, 15); line 8 a full circle about (30, 30) of
// radius 15 in 36 segments. `lastLine` cuts it short.
Toolpath SquareAndCircle(std::int64_t lastLine = 8) {
  Toolpath path;
  path.Totals.MaxSegmentLengthText = "1.0";
  path.Totals.MaxAngleText = "10";
  path.Totals.RunningTimeText = "0 Hours, 0 Minutes, 12.50 Seconds";
  const std::vector<Move> moves = {
      Straight(MoveKind::Rapid, 1, {999, 999, 999}, {0, 0, 5}, false),
      Straight(MoveKind::Feed, 2, {0, 0, 5}, {0, 0, 0}),
      Straight(MoveKind::Feed, 3, {0, 0, 0}, {60, 0, 0}),
      Straight(MoveKind::Feed, 4, {60, 0, 0}, {60, 60, 0}),
      Straight(MoveKind::Feed, 5, {60, 60, 0}, {0, 60, 0}),
      Straight(MoveKind::Feed, 6, {0, 60, 0}, {0, 0, 0}),
      Straight(MoveKind::Rapid, 7, {0, 0, 0}, {30, 15, 0}),
  };
  for (const Move& m : moves)
    if (m.SourceLine <= lastLine) {
      RecordMove(path, m);
      path.Totals.Lines = m.SourceLine;
    }
  if (lastLine >= 8) RecordCircle(path, 8, ArcPlane::XY, {30, 30, 0}, 15, 1.5 * kPi, 36);
  return path;
}

enum class BackEnd { Svg, Qt };
const char* Name(BackEnd b) { return b == BackEnd::Svg ? "SVG" : "QPainter"; }

class PreviewTest : public testing::ScratchFolder {
 protected:
  DrawOptions Options(ViewPlane plane = ViewPlane::XY) {
    DrawOptions o;
    o.Width = 480;
    o.Height = 400;
    o.Plane = plane;
    return o;
  }

  // The picture from either back end. The SVG must be well-formed XML and is rendered
  // by rsvg-convert.
  QImage Render(BackEnd backEnd, const Toolpath& path, const DrawOptions& options) {
    if (backEnd == BackEnd::Qt) return PreviewImage(path, options);
    Write("preview.svg", PreviewSvg(path, options));
    EXPECT_EQ(testing::RunCommand({"xmllint", "--noout", Path("preview.svg")}, Path("xmllint.txt")), 0)
        << Read("xmllint.txt");
    EXPECT_EQ(testing::RunCommand({"rsvg-convert", "-o", Path("preview.png"), Path("preview.svg")}, Path("rsvg.txt")), 0)
        << Read("rsvg.txt");
    QImage image(QString::fromStdString(Path("preview.png")));
    EXPECT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), options.Width);
    return image.convertToFormat(QImage::Format_RGB32);
  }

  // Where a point (mm) of the view lands in the fitted picture.
  static DevicePoint At(const Toolpath& path, const DrawOptions& o, double u, double v) {
    return ToDevice(FitView(path, o.Plane, DrawingArea(o)), u, v);
  }
};

// Some pixel within `reach` of the point passes `test`.
bool AnyNear(const QImage& image, DevicePoint p, int reach, const std::function<bool(QColor)>& test) {
  for (int y = int(p.Y) - reach; y <= int(p.Y) + reach; ++y)
    for (int x = int(p.X) - reach; x <= int(p.X) + reach; ++x)
      if (image.valid(x, y) && test(image.pixelColor(x, y))) return true;
  return false;
}

bool Inked(QColor c) { return c.red() < 200 || c.green() < 200 || c.blue() < 200; }
bool Red(QColor c) { return c.red() > 170 && c.green() < 90 && c.blue() < 90; }
bool Grey(QColor c) {
  return c.red() < 215 && std::abs(c.red() - c.green()) < 12 && std::abs(c.green() - c.blue()) < 12;
}
bool Purple(QColor c) { return c.blue() > 110 && c.red() > 80 && c.green() < 110 && c.blue() > c.green() + 50; }
bool Blue(QColor c) { return c.blue() > 110 && c.red() < 110 && c.blue() > c.red() + 60; }
bool Orange(QColor c) { return c.red() > 170 && c.green() > 60 && c.green() < 170 && c.blue() < 90; }

TEST_F(PreviewTest, DrawsTheSquareAndTheCircleAndNothingAtTheCentre) {
  const Toolpath path = SquareAndCircle();
  const DrawOptions o = Options();
  for (const BackEnd b : {BackEnd::Svg, BackEnd::Qt}) {
    SCOPED_TRACE(Name(b));
    const QImage image = Render(b, path, o);
    for (const auto& [u, v] : std::vector<std::pair<double, double>>{{30, 0}, {60, 30}, {30, 60}, {0, 30}, {45, 30},
                                                                     {15, 30}, {30, 45}, {40.6, 40.6}})
      EXPECT_TRUE(AnyNear(image, At(path, o, u, v), 1, Inked)) << u << ", " << v;
    EXPECT_FALSE(AnyNear(image, At(path, o, 30, 30), 8, Inked));
    EXPECT_FALSE(AnyNear(image, At(path, o, 30, 30), 200, Red));
    // The rapid from the corner to the circle is dashed grey: some of it, not all of it.
    int grey = 0, samples = 40;
    for (int k = 4; k < samples - 4; ++k)
      grey += AnyNear(image, At(path, o, 30.0 * k / samples, 15.0 * k / samples), 0, Grey) ? 1 : 0;
    EXPECT_GT(grey, 5);
    EXPECT_LT(grey, samples - 8);
  }
}

// The segments are drawn over the program in their own colour: with the program hidden,
// the circle's segments remain and the square (no segments) is gone.
TEST_F(PreviewTest, SegmentsAloneShowOnlyTheArcs) {
  const Toolpath path = SquareAndCircle();
  DrawOptions o = Options();
  o.ShowProgram = false;
  for (const BackEnd b : {BackEnd::Svg, BackEnd::Qt}) {
    SCOPED_TRACE(Name(b));
    const QImage image = Render(b, path, o);
    EXPECT_TRUE(AnyNear(image, At(path, o, 45, 30), 1, Orange));
    EXPECT_TRUE(AnyNear(image, At(path, o, 15, 30), 1, Orange));
    EXPECT_FALSE(AnyNear(image, At(path, o, 30, 0), 3, Inked));
    EXPECT_FALSE(AnyNear(image, At(path, o, 60, 30), 3, Inked));
  }
}

// The segments are drawn where the run wrote them, though only the last end is kept: a
// half circle from (30, 45) about (30, 30) in three segments has its vertices at 150 and
// 210 degrees, so the middle segment runs along x = 17.0, 2 mm inside the circle's left end.
TEST_F(PreviewTest, SegmentsRunBetweenTheirWrittenEnds) {
  Toolpath path;
  Move m = Straight(MoveKind::Arc, 1, {30, 45, 0}, {30, 15, 0});
  m.Centre = {30, 30, 0};
  m.Radius = 15;
  m.StartAngle = kPi / 2;
  m.SweepAngle = kPi;
  m.SegmentCount = 3;
  m.LastSegmentEnd = {30, 15, 0};
  RecordMove(path, m);
  DrawOptions o = Options();
  o.ShowProgram = false;
  const double x = 30 + 15 * std::cos(kPi * 5 / 6);
  for (const BackEnd b : {BackEnd::Svg, BackEnd::Qt}) {
    SCOPED_TRACE(Name(b));
    const QImage image = Render(b, path, o);
    EXPECT_TRUE(AnyNear(image, At(path, o, x, 30), 1, Orange));
    EXPECT_FALSE(AnyNear(image, At(path, o, 15, 30), 3, Inked));
  }
}

// The program's arcs are true arcs, turning the way they say: a half circle from the top
// of its circle (30, 45) about (30, 30), in three segments, passes through the left or the
// right end of the circle, where its segments (60 degrees each) stay 2 mm inside.
TEST_F(PreviewTest, ArcsAreTrueArcsTurningTheirWay) {
  struct Case {
    double sweep;
    double throughX, notThroughX;  // x of the circle's left or right end
  };
  const double start = kPi / 2;
  for (const Case& c : {Case{kPi, 15, 45}, Case{-kPi, 45, 15}}) {
    Toolpath path;
    Move m = Straight(MoveKind::Arc, 1, {30, 45, 0}, {30, 15, 0});
    m.Clockwise = c.sweep < 0;
    m.Centre = {30, 30, 0};
    m.Radius = 15;
    m.StartAngle = start;
    m.SweepAngle = c.sweep;
    m.SegmentCount = 3;
    m.LastSegmentEnd = {30, 15, 0};
    RecordMove(path, m);
    DrawOptions o = Options();
    o.ShowSegments = false;
    const double eighth = start + c.sweep / 4;
    for (const BackEnd b : {BackEnd::Svg, BackEnd::Qt}) {
      SCOPED_TRACE(std::string(Name(b)) + (c.sweep > 0 ? " counter-clockwise" : " clockwise"));
      const QImage image = Render(b, path, o);
      EXPECT_TRUE(AnyNear(image, At(path, o, c.throughX, 30), 1, Inked));
      EXPECT_TRUE(AnyNear(image, At(path, o, 30 + 15 * std::cos(eighth), 30 + 15 * std::sin(eighth)), 1, Inked));
      EXPECT_FALSE(AnyNear(image, At(path, o, (c.throughX + 30) / 2, 30), 3, Inked));
      EXPECT_FALSE(AnyNear(image, At(path, o, c.notThroughX, 30), 3, Inked));
    }
  }
}

// A run that failed on line 6: what came before is drawn, and where the tool stood when
// line 6 failed is marked in red; a failing move that was reported is drawn in red.
TEST_F(PreviewTest, MarksTheFailingLineInRed) {
  const DrawOptions o = Options();
  Toolpath failed = SquareAndCircle(5);
  MarkError(failed, 6, "Invalid floating point operation");
  Toolpath failedArc = SquareAndCircle(8);
  MarkError(failedArc, 8, "Arc on line 8 needs more than 1000000 segments");
  for (const BackEnd b : {BackEnd::Svg, BackEnd::Qt}) {
    SCOPED_TRACE(Name(b));
    const QImage image = Render(b, failed, o);
    EXPECT_TRUE(AnyNear(image, At(failed, o, 0, 60), 12, Red));
    EXPECT_TRUE(AnyNear(image, At(failed, o, 30, 60), 1, Inked));
    EXPECT_FALSE(AnyNear(image, At(failed, o, 30, 0), 10, Red));

    const QImage arc = Render(b, failedArc, o);
    EXPECT_TRUE(AnyNear(arc, At(failedArc, o, 45, 30), 1, Red));
    EXPECT_TRUE(AnyNear(arc, At(failedArc, o, 30, 45), 1, Red));
    EXPECT_FALSE(AnyNear(arc, At(failedArc, o, 60, 30), 3, Red));
  }
}

TEST_F(PreviewTest, MarksNotedArcsWithTheirLineNumber) {
  Toolpath path = SquareAndCircle();
  AddNotedLine(path, 8);
  const DrawOptions o = Options();
  EXPECT_NE(PreviewSvg(path, o).find(">8</text>"), std::string::npos);
  for (const BackEnd b : {BackEnd::Svg, BackEnd::Qt}) {
    SCOPED_TRACE(Name(b));
    const QImage image = Render(b, path, o);
    // The mark sits halfway along the arc, at the top of the circle.
    EXPECT_TRUE(AnyNear(image, At(path, o, 30, 45), 12, Purple));
    EXPECT_FALSE(AnyNear(image, At(path, o, 30, 15), 12, Purple));
  }
}

// An arc in the view's plane is a true circle; seen edge-on it is a line.
TEST_F(PreviewTest, ArcsOfOtherPlanesInTheirOwnView) {
  Toolpath path;
  path.Totals.Lines = 1;
  RecordCircle(path, 1, ArcPlane::XZ, {30, 10, 30}, 15, 0.0, 24);
  for (const BackEnd b : {BackEnd::Svg, BackEnd::Qt}) {
    SCOPED_TRACE(Name(b));
    const DrawOptions xz = Options(ViewPlane::XZ);
    const QImage front = Render(b, path, xz);
    for (const auto& [u, v] : std::vector<std::pair<double, double>>{{45, 30}, {15, 30}, {30, 45}, {30, 15}})
      EXPECT_TRUE(AnyNear(front, At(path, xz, u, v), 1, Inked)) << u << ", " << v;
    EXPECT_FALSE(AnyNear(front, At(path, xz, 30, 30), 8, Inked));

    const DrawOptions yz = Options(ViewPlane::YZ);
    const QImage side = Render(b, path, yz);
    EXPECT_TRUE(AnyNear(side, At(path, yz, 10, 30), 1, Inked));
    EXPECT_TRUE(AnyNear(side, At(path, yz, 10, 44), 1, Inked));
  }
}

// The extents take in the quarter points (where a circle is widest along an axis) that an
// arc passes, and only those: an arc between two axes reaches no axis.
TEST(PreviewBounds, ArcsReachOnlyTheQuarterPointsTheyPass) {
  // Radius 10 about the origin: the sine and cosine of 30 and 10 degrees.
  const double s30 = 5.0, c30 = 10 * std::cos(kPi / 6), s10 = 10 * std::sin(kPi / 18), c10 = 10 * std::cos(kPi / 18);
  const struct {
    double startDegrees, sweepDegrees;
    double minX, maxX, minY, maxY;
  } cases[] = {
      {30, 30, s30, c30, s30, c30},     // crosses no axis
      {60, -30, s30, c30, s30, c30},    // the same, clockwise
      {30, 90, -s30, c30, s30, 10},     // passes 90
      {-30, 60, c30, 10, -s30, s30},    // passes 0
      {350, 20, c10, 10, -s10, s10},        // passes 360
      {-150, -60, -10, -c30, -s30, s30},  // clockwise through 180
      {0, 90, 0, 10, 0, 10},            // from one quarter point to the next
      {45, 360, -10, 10, -10, 10},      // a full circle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.startDegrees) + " + " + std::to_string(c.sweepDegrees) + " degrees");
    const double a0 = c.startDegrees * kPi / 180, a1 = (c.startDegrees + c.sweepDegrees) * kPi / 180;
    Move m = Straight(MoveKind::Arc, 1, {10 * std::cos(a0), 10 * std::sin(a0), 0}, {10 * std::cos(a1), 10 * std::sin(a1), 0});
    m.Plane = ArcPlane::XY;
    m.Clockwise = c.sweepDegrees < 0;
    m.Centre = {0, 0, 0};
    m.Radius = 10;
    m.StartAngle = a0;
    m.SweepAngle = a1 - a0;
    m.SegmentCount = 1;
    m.LastSegmentEnd = m.End;
    Toolpath path;
    RecordMove(path, m);
    EXPECT_NEAR(path.Bounds.Min[0], c.minX, 1e-9);
    EXPECT_NEAR(path.Bounds.Max[0], c.maxX, 1e-9);
    EXPECT_NEAR(path.Bounds.Min[1], c.minY, 1e-9);
    EXPECT_NEAR(path.Bounds.Max[1], c.maxY, 1e-9);
  }
}

TEST_F(PreviewTest, LegendHasTheCountsLimitsAndRunningTime) {
  Toolpath path = SquareAndCircle();
  path.Totals.MaxAngleText = "5<&>";
  const std::string svg = PreviewSvg(path, Options());
  EXPECT_NE(svg.find("Lines: 8   Arcs: 1   Segments: 36"), std::string::npos);
  EXPECT_NE(svg.find("segment length 1.0 mm, angle 5&lt;&amp;&gt; degrees"), std::string::npos);
  EXPECT_NE(svg.find("Running time: 0 Hours, 0 Minutes, 12.50 Seconds"), std::string::npos);
  EXPECT_NE(svg.find("Extents (mm): X 0.000 to 60.000  Y 0.000 to 60.000  Z 0.000 to 5.000"), std::string::npos);
  EXPECT_NE(svg.find(">20 mm</text>"), std::string::npos);  // the scale bar
  EXPECT_EQ(svg.find("deviation"), std::string::npos);       // no such limit

  path.Totals.Lines = 1434000;  // counts with thousands separators, as a run's end says them
  EXPECT_NE(PreviewSvg(path, Options()).find("Lines: 1,434,000   Arcs: 1   Segments: 36"), std::string::npos);

  path.Totals.MaxDeviationText = "0.0100";
  EXPECT_NE(PreviewSvg(path, Options()).find("segment length 1.0 mm, angle 5&lt;&amp;&gt; degrees, deviation 0.0100 mm"),
            std::string::npos);
}

// At every size the toolpath is in the picture and the legend, the key, the scale bar and
// the extents keep clear of it: no pixel of the one touches a pixel of the other. A picture
// too small for the legend has none.
TEST_F(PreviewTest, LegendKeepsClearOfTheToolpathAtEverySize) {
  Toolpath path = SquareAndCircle();
  MarkError(path, 8, "an error on the last line, in the legend's fifth line");
  path.Totals.MaxDeviationText = "0.0100";  // the legend's longest line of limits
  const std::pair<int, int> sizes[] = {{1600, 1200}, {900, 700}, {480, 400}, {400, 300},  {240, 180}, {900, 200},
                                       {200, 700},   {100, 80},  {16, 16},   {2000, 120}, {120, 2000}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    DrawOptions o = Options();
    o.Width = width;
    o.Height = height;
    o.View = FitView(path, o.Plane, DrawingArea(o));
    DrawOptions pathOnly = o, legendOnly = o;
    pathOnly.ShowLegend = false;
    legendOnly.ShowProgram = legendOnly.ShowSegments = false;
    legendOnly.View = ViewTransform{1.0, -1e6, -1e6};  // the error's mark far out of the picture
    const QImage toolpath = PreviewImage(path, pathOnly), legend = PreviewImage(path, legendOnly);
    QRect drawn;
    int touched = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (!Inked(toolpath.pixelColor(x, y))) continue;
        drawn |= QRect(x, y, 1, 1);
        if (AnyNear(legend, {double(x), double(y)}, 1, Inked)) ++touched;
      }
    // The square of the toolpath in the picture, a third of its width or height across.
    EXPECT_GE(std::max(drawn.width(), drawn.height()), std::min(width, height) / 3);
    EXPECT_EQ(touched, 0);
  }
}

// Texts from the program reach the SVG as well-formed XML, whatever their bytes.
TEST_F(PreviewTest, ErrorTextsOfAnyBytesStayWellFormed) {
  Toolpath path = SquareAndCircle(5);
  MarkError(path, 6, std::string("bad \"<word>\" & \x01 \xff\xfe \xc3\xa9 \xed\xa0\x80 end"));
  const std::string svg = PreviewSvg(path, Options());
  Write("error.svg", svg);
  EXPECT_EQ(testing::RunCommand({"xmllint", "--noout", Path("error.svg")}, Path("xmllint.txt")), 0) << Read("xmllint.txt");
  EXPECT_NE(svg.find("bad &quot;&lt;word&gt;&quot; &amp; ? ?? \xc3\xa9 ??? end"), std::string::npos);
}

// Thinning by pixel: a circle of 200,000 segments and 100,000 short feeds take about as
// much SVG as the picture has pixels along them, in a handful of path elements.
TEST_F(PreviewTest, SvgOfAHugeToolpathStaysSmall) {
  Toolpath path;
  for (int k = 0; k < 100000; ++k) {
    const double x = 0.001 * k;
    RecordMove(path, Straight(MoveKind::Feed, k + 1, {x, 0, 0}, {x + 0.001, (k % 2) * 0.01, 0}));
  }
  RecordCircle(path, 100001, ArcPlane::XY, {50, 50, 0}, 40, 0.0, 200000);
  const std::string svg = PreviewSvg(path, Options());
  EXPECT_LT(svg.size(), 16000u) << svg.size();  // about 11 kB, half of it the picture
  std::size_t paths = 0;
  for (std::size_t at = svg.find("<path"); at != std::string::npos; at = svg.find("<path", at + 1)) ++paths;
  EXPECT_LE(paths, 10u);
}

// Going over the same ground again draws nothing more: a square cut 20,000 times takes
// the SVG of one.
TEST_F(PreviewTest, RetracedMovesAddNothingToTheSvg) {
  Toolpath once = SquareAndCircle();
  Toolpath often = SquareAndCircle();
  for (int k = 0; k < 20000; ++k)
    for (const auto& [from, to] : std::vector<std::pair<MovePoint, MovePoint>>{
             {{0, 0, 0}, {60, 0, 0}}, {{60, 0, 0}, {60, 60, 0}}, {{60, 60, 0}, {0, 60, 0}}, {{0, 60, 0}, {0, 0, 0}}})
      RecordMove(often, Straight(MoveKind::Feed, 9 + k, from, to));
  EXPECT_LT(PreviewSvg(often, Options()).size(), PreviewSvg(once, Options()).size() + 200);
}

// Ground drawn already: a program that fills the square (0, 0) to (60, 60) with feeds a
// fraction of a pixel apart, then an arc inside it, which adds nothing, and an arc and a
// feed that leave it, whose parts outside are drawn.
TEST_F(PreviewTest, DrawnGroundLeavesOutOnlyWhatAddsNothing) {
  auto filled = [] {
    Toolpath path;
    for (int k = 0; k <= 1200; ++k) {
      const double y = 0.05 * k;
      RecordMove(path, Straight(MoveKind::Feed, k + 1, {k % 2 ? 60.0 : 0.0, y, 0}, {k % 2 ? 0.0 : 60.0, y, 0}));
    }
    RecordMove(path, Straight(MoveKind::Rapid, 1202, {0, 60, 0}, {75, 20, 0}));  // the extents of all three cases
    return path;
  };
  DrawOptions o = Options();
  o.ShowSegments = false;
  o.ShowLegend = false;
  const std::string alone = PreviewSvg(filled(), o);

  Toolpath inside = filled();
  RecordCircle(inside, 1203, ArcPlane::XY, {30, 30, 0}, 10, 0.0, 36);
  EXPECT_EQ(PreviewSvg(inside, o), alone);

  Toolpath leaving = filled();
  RecordCircle(leaving, 1203, ArcPlane::XY, {60, 30, 0}, 10, 0.0, 36);
  RecordMove(leaving, Straight(MoveKind::Feed, 1204, {30, 20, 0}, {75, 20, 0}));
  for (const BackEnd b : {BackEnd::Svg, BackEnd::Qt}) {
    SCOPED_TRACE(Name(b));
    const QImage image = Render(b, leaving, o);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{70, 30}, {67.07, 37.07}, {60, 40.5}, {65, 20}, {74, 20}})
      EXPECT_TRUE(AnyNear(image, At(leaving, o, x, y), 1, Inked)) << x << ", " << y;
    EXPECT_FALSE(AnyNear(image, At(leaving, o, 68, 25), 2, Inked));
  }

  // Feeds 0.8 mm apart (about 5 pixels) across a smaller circle's right half leave room
  // for it: it is drawn (as three pieces of SVG arc).
  Toolpath between = filled();
  for (int k = 0; k < 10; ++k)
    RecordMove(between, Straight(MoveKind::Feed, 1203, {60.4 + 0.8 * k, 20, 0}, {60.4 + 0.8 * k, 40, 0}));
  RecordCircle(between, 1204, ArcPlane::XY, {60, 30, 0}, 5, 0.0, 36);
  const std::string svg = PreviewSvg(between, o);
  std::size_t arcs = 0;
  for (const char* flags : {" 0 0 0 ", " 0 0 1 "})
    for (std::size_t at = svg.find(flags); at != std::string::npos; at = svg.find(flags, at + 1)) ++arcs;
  EXPECT_EQ(arcs, 3u);
}

// An arc that starts and ends on ground its layer has drawn and leaves it in between: the
// part outside is drawn, in the program's layer and in the segments', and the part inside
// adds nothing. The ground: circles about (30, 30) a few hundredths of a millimetre apart.
TEST_F(PreviewTest, AnArcLeavingDrawnGroundIsDrawnWhereItLeaves) {
  Toolpath path;
  for (int k = 1; k <= 600; ++k) RecordCircle(path, k, ArcPlane::XY, {30, 30, 0}, 0.05 * k, 0.0, 72);
  RecordCircle(path, 601, ArcPlane::XY, {60, 30, 0}, 10, kPi, 36);  // outside the ground for x > 58.3
  for (const bool segments : {false, true}) {
    DrawOptions o = Options();
    o.ShowLegend = false;
    o.ShowProgram = !segments;
    o.ShowSegments = segments;
    for (const BackEnd b : {BackEnd::Svg, BackEnd::Qt}) {
      SCOPED_TRACE(std::string(Name(b)) + (segments ? " segments" : " program"));
      const QImage image = Render(b, path, o);
      for (const auto& [x, y] : std::vector<std::pair<double, double>>{{70, 30}, {67.07, 37.07}, {67.07, 22.93}, {60, 40}, {60, 20}})
        EXPECT_TRUE(AnyNear(image, At(path, o, x, y), 1, Inked)) << x << ", " << y;
      EXPECT_FALSE(AnyNear(image, At(path, o, 64, 30), 2, Inked));
    }
  }
}

// The PNG writer: any picture comes back pixel for pixel (rows alike, rows unlike, odd sizes,
// a single row and column).
TEST(PngFile, ReadsBackPixelForPixel) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{1, 1}, {7, 3}, {300, 200}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    QImage image(w, h, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        seed = seed * 1103515245u + 12345u;
        image.setPixel(x, y, y % 3 == 0 ? qRgb(255, 255, 255) : qRgb(seed >> 24, (seed >> 16) & 255, (x * 7 + y) & 255));
      }
    const std::string bytes = PngFileBytes(image);
    QImage back;
    ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()), "PNG"));
    EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image);
  }
}

// Hovering: the move under the pointer, the arc by its true path, nothing in the empty
// middle of the circle, and the later of two moves drawn on one place.
TEST_F(PreviewTest, FindsTheMoveUnderThePointer) {
  Toolpath path = SquareAndCircle();
  RecordMove(path, Straight(MoveKind::Feed, 9, {60, 0, 0}, {60, 20, 0}));
  const DrawOptions o = Options();
  const ViewTransform view = FitView(path, o.Plane, DrawingArea(o));
  struct Case {
    double u, v;
    std::int64_t line;  // 0: none
  };
  for (const Case& c : {Case{30, 0.3, 3}, Case{59.7, 40, 4}, Case{60, 10, 9}, Case{40.6, 40.6, 8}, Case{30, 45.5, 8},
                        Case{30, 30, 0}, Case{15, 7.5, 7}, Case{80, 80, 0}}) {
    const auto at = MoveAt(path, o.Plane, view, ToDevice(view, c.u, c.v), 4.0);
    EXPECT_EQ(at ? path.Moves[*at].SourceLine : 0, c.line) << c.u << ", " << c.v;
  }
}

// The extents are the part's own: an axis the program has not set yet is no part of the
// path, so the first rapid (X0 Y0, Z not set) and the Z5 after it reach no placeholder 999
// and draw nothing along Z; an axis the program never sets has no extent and is drawn at 0.
TEST(PreviewExtents, AreThePartsOwn) {
  ConversionSettings settings;
  settings.MaxSegmentLengthText = "1";
  settings.MaxAngleText = "10";
  Toolpath part;
  RecordLines(SplitLines("G0 X0 Y0\nG0 Z5\nG1 Z-1 F60\nG1 X10 F300\nG1 Y20\nG0 Z5"), settings, part);
  const Extents& e = part.Bounds;
  EXPECT_EQ((std::vector<double>{e.Min[0], e.Max[0], e.Min[1], e.Max[1], e.Min[2], e.Max[2]}),
            (std::vector<double>{0, 10, 0, 20, -1, 5}));
  ASSERT_EQ(part.Moves.size(), 6u);
  EXPECT_EQ(StartOf(part, 1).Z, 5.0f);                       // no line from where Z was not known
  EXPECT_EQ(part.Totals.RunningTimeText, "13.20 Seconds");  // 6 mm at 60, 30 at 300, 6 at 300

  Toolpath flat;  // a program that never sets Z
  RecordLines(SplitLines("G0 X0 Y0\nG1 X10 Y5 F100"), settings, flat);
  EXPECT_TRUE(flat.Bounds.AxisEmpty(2));
  EXPECT_EQ(flat.Bounds.Max[0], 10.0);
  EXPECT_EQ(flat.Moves[1].End.Z, 0.0f);
  const ViewTransform side = FitView(flat, ViewPlane::XZ, {0, 0, 400, 300});
  EXPECT_TRUE(std::isfinite(side.OffsetX) && std::isfinite(side.OffsetY)) << side.OffsetX << ", " << side.OffsetY;
}

// An axis the program never sets is named as such in the legend, with no unit after it.
TEST(PreviewExtents, AnAxisNeverSetIsSaidToBeNotSet) {
  ConversionSettings settings;
  settings.MaxSegmentLengthText = "1";
  settings.MaxAngleText = "10";
  Toolpath flat;
  RecordLines(SplitLines("G0 X0 Y0\nG1 X10 Y5 F100"), settings, flat);
  DrawOptions options;
  options.Width = 800;
  options.Height = 600;
  const std::string svg = PreviewSvg(flat, options);
  EXPECT_NE(svg.find(">Extents (mm): X 0.000 to 10.000  Y 0.000 to 5.000  Z: not set</text>"), std::string::npos)
      << svg.substr(svg.find("Extents"), 90);
}

// Seen from the top, a hole (a feed that goes only down Z) is a ring where it is drilled,
// once however many pecks go down there; a feed that also moves across, a rapid down and a
// feed up are none.
TEST_F(PreviewTest, DrilledHolesAreRingedInTheTopView) {
  ConversionSettings settings;
  settings.MaxSegmentLengthText = "1";
  settings.MaxAngleText = "10";
  settings.Reading = ReadingMode::Standard;
  Toolpath path;
  RecordLines(SplitLines("G0 X0 Y0 Z5\nG1 Z-2 F100\nG0 Z5\nG0 X40\nG1 Z-1\nG1 Z-2\nG0 Z5\n"
                         "G0 X20 Y30\nG0 Z-2\nG1 Z5\nG1 X0 Y40 Z-1\nG0 Z5"),
              settings, path);
  const DrawOptions o = Options();
  const QImage image = Render(BackEnd::Qt, path, o);
  const double ring = TextSize(o) * kHoleRingShare;
  auto ringed = [&](double x, double y) {
    const DevicePoint c = At(path, o, x, y);
    // Above and below the point, where no line of the program passes.
    return AnyNear(image, {c.X, c.Y - ring}, 1, Inked) && AnyNear(image, {c.X, c.Y + ring}, 1, Inked);
  };
  EXPECT_TRUE(ringed(0, 0));
  EXPECT_TRUE(ringed(40, 0));
  EXPECT_FALSE(ringed(20, 30));  // a rapid down, a feed up
  const std::string svg = PreviewSvg(path, o);
  std::size_t rings = 0;
  for (std::size_t at = svg.find("<circle"); at != std::string::npos; at = svg.find("<circle", at + 1)) ++rings;
  EXPECT_EQ(rings, 2u);  // one a hole, the two pecks at X40 one hole
  for (const ViewPlane plane : {ViewPlane::XZ, ViewPlane::YZ}) {
    const std::string side = PreviewSvg(path, Options(plane));
    EXPECT_EQ(side.find("<circle"), std::string::npos);  // seen from the side, a hole is its line
  }
}

// In a printer program (moves with E) a move without E is travel: dashed grey as rapids
// are, not solid blue as extrusion; a program without E keeps its feeds solid.
TEST_F(PreviewTest, APrintersMovesWithoutEAreTravel) {
  ConversionSettings settings;
  settings.MaxSegmentLengthText = "1";
  settings.MaxAngleText = "10";
  settings.Reading = ReadingMode::Standard;
  const char* printed = "M83\nG0 X0 Y0 Z0.2\nG1 X60 E2 F1200\nG1 X60 Y60 F6000\nG1 X0 Y60 E2 F1200";
  const char* milled = "G0 X0 Y0 Z0.2\nG1 X60 F1200\nG1 X60 Y60 F6000\nG1 X0 Y60 F1200";
  for (const char* program : {printed, milled}) {
    Toolpath path;
    RecordLines(SplitLines(program), settings, path);
    const DrawOptions o = Options();
    const QImage image = Render(BackEnd::Qt, path, o);
    const bool printer = program == printed;
    EXPECT_EQ(path.Extrudes, printer);
    const DevicePoint extruded = At(path, o, 30, 0), travel = At(path, o, 60, 30);
    EXPECT_TRUE(AnyNear(image, extruded, 1, Blue)) << program;
    EXPECT_EQ(AnyNear(image, travel, 2, Blue), !printer) << program;
    EXPECT_EQ(AnyNear(image, travel, 2, Grey), printer) << program;
    EXPECT_EQ(PreviewSvg(path, o).find("rapids, travel (no E)") != std::string::npos, printer);
  }
}

// A PNG is drawn in two bands at once, parted where as many moves end above as below, but
// neither thinner than a quarter of the picture.
TEST(PreviewBands, PartWhereHalfTheMovesEnd) {
  DrawOptions options;
  options.Width = 400;
  options.Height = 300;
  auto zigZag = [](int low, int high) {  // ends at y = 0 and y = 100, `low` and `high` of them
    Toolpath path;
    MovePoint at{0, 0, 0};
    for (int i = 0; i < low + high; ++i) {
      const MovePoint to{double(i + 1), i < low ? 0.0 : 100.0, 0};
      RecordMove(path, Straight(MoveKind::Feed, i + 1, at, to));
      at = to;
    }
    return path;
  };
  EXPECT_EQ(BalancedSplit(Toolpath{}, options), 150);
  EXPECT_EQ(BalancedSplit(zigZag(9, 1), options), 225);  // most end low: the bottom band is thin
  const Toolpath mostHigh = zigZag(1, 9);  // at the row they end on: the bottom band holds them
  const ViewTransform high = FitView(mostHigh, ViewPlane::XY, DrawingArea(options));
  EXPECT_EQ(BalancedSplit(mostHigh, options), static_cast<int>(ToDevice(high, 0, 100).Y));

  Toolpath even;  // a move ending on every mm from y = 0 to 100
  for (int i = 0; i <= 100; ++i)
    RecordMove(even, Straight(MoveKind::Feed, i + 1, {0, double(i), 0}, {1, double(i), 0}));
  const int split = BalancedSplit(even, options);
  const ViewTransform view = FitView(even, ViewPlane::XY, DrawingArea(options));
  int above = 0;
  for (const PathMove& move : even.Moves) above += ToDevice(view, move.End.X, move.End.Y).Y < split;
  EXPECT_NEAR(above, 50, 1) << split;
}

// The picture drawn in one band, as when no second thread can be started.
QImage OneBandImage(const Toolpath& path, const DrawOptions& options) {
  QImage image(options.Width, options.Height, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setRenderHint(QPainter::TextAntialiasing, true);
  {
    QtCanvas canvas(painter);
    DrawToolpath(canvas, path, options);
  }
  painter.end();
  return image;
}

// Where the two bands meet does not change the picture: at a tie (as many moves end above a
// gap as below it) the PNG is the picture of one band, pixel for pixel, dashed rapids,
// segments and their vertices included.
TEST(PreviewBands, TwoBandsAtATieDrawWhatOneBandDraws) {
  DrawOptions options;
  options.Width = 400;
  options.Height = 300;
  Toolpath path;
  path.Totals.MaxSegmentLengthText = "1";
  path.Totals.MaxAngleText = "10";
  // Five feeds end along y = 100; a rapid down, three feeds and a circle end along y = 0.
  MovePoint at{0, 100, 0};
  for (int i = 0; i < 5; ++i) {
    const MovePoint to{double(10 * (i + 1)), 100, 0};
    RecordMove(path, Straight(MoveKind::Feed, i + 1, at, to));
    at = to;
  }
  RecordMove(path, Straight(MoveKind::Rapid, 6, at, {0, 0, 0}));
  at = {0, 0, 0};
  for (int i = 0; i < 3; ++i) {
    const MovePoint to{double(10 * (i + 1)), 0, 0};
    RecordMove(path, Straight(MoveKind::Feed, 7 + i, at, to));
    at = to;
  }
  RecordCircle(path, 10, ArcPlane::XY, {25, 8, 0}, 8, 1.5 * kPi, 24);
  const int split = BalancedSplit(path, options);
  const ViewTransform view = FitView(path, ViewPlane::XY, DrawingArea(options));
  ASSERT_LT(ToDevice(view, 0, 100).Y, split);
  ASSERT_GT(ToDevice(view, 0, 0).Y, split);
  const QImage bands = PreviewImage(path, options), one = OneBandImage(path, options);
  int differing = 0;
  for (int y = 0; y < options.Height; ++y)
    for (int x = 0; x < options.Width; ++x) differing += bands.pixel(x, y) != one.pixel(x, y);
  EXPECT_EQ(differing, 0) << "split at row " << split;
}

// The view the window starts on: the plane of most arcs, the first of XY, XZ, YZ on a tie.
TEST(PreviewViews, StartOnThePlaneOfMostArcs) {
  const struct {
    std::vector<ArcPlane> Arcs;
    ViewPlane View;
  } cases[] = {
      {{}, ViewPlane::XY},
      {{ArcPlane::XZ}, ViewPlane::XZ},
      {{ArcPlane::XY, ArcPlane::XZ, ArcPlane::XZ}, ViewPlane::XZ},
      {{ArcPlane::YZ, ArcPlane::XY}, ViewPlane::XY},
      {{ArcPlane::YZ, ArcPlane::XZ}, ViewPlane::XZ},
      {{ArcPlane::YZ, ArcPlane::YZ, ArcPlane::XY}, ViewPlane::YZ},
  };
  for (const auto& c : cases) {
    Toolpath path;
    for (const ArcPlane plane : c.Arcs) {
      PathArc arc;
      arc.Plane = plane;
      path.Arcs.push_back(arc);
    }
    EXPECT_EQ(BusiestPlane(path), c.View) << c.Arcs.size();
  }
}

TEST(PreviewTexts, SizesAndPlanes) {
  EXPECT_EQ(ParsePreviewSize("1600x1200"), (std::pair{1600, 1200}));
  EXPECT_EQ(ParsePreviewSize("16x16384"), (std::pair{16, 16384}));
  for (const char* bad : {"1600", "1600x", "x1200", "1600X1200", "15x100", "100x16385", "-5x100", "10x10x10", "1600x1200 "})
    EXPECT_FALSE(ParsePreviewSize(bad)) << bad;
  EXPECT_EQ(ParseViewPlane("xz"), ViewPlane::XZ);
  EXPECT_EQ(ParseViewPlane("yz"), ViewPlane::YZ);
  EXPECT_EQ(ParseViewPlane("xy"), ViewPlane::XY);
  EXPECT_FALSE(ParseViewPlane("XY"));
}

}  // namespace
}  // namespace chordwright::preview
