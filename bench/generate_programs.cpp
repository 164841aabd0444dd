// generate_programs: writes the benchmark programs, deterministically from a seed.
//
//   generate_programs [--seed N] [--scale F] [--programs a,b,...] OUTDIR
//
// Programs (file OUTDIR/NAME.nc each, LF line ends):
//   lines         2,000,000 lines of CAM straight moves: N numbers, G1 (sometimes modal)
//                 with X Y Z, an occasional F, G0 retracts and comment lines.
//   mill          1,000,000 lines, a third of them G2/G3 arcs of radius 0.5 to 50 mm in
//                 the XY, XZ and YZ planes (G17/G18/G19 switches), a quarter of the arcs
//                 helical; the rest straight moves, comments and plane switches.
//   fine          100,000 arcs of radius 0.5 to 5 mm and sweep 10 to 90 degrees.
//   long-line     one line of 20 MB of words.
//   long-comment  one line of 20 MB inside an unclosed comment "(".
//   blank-lines   100,000,000 empty lines (100 MB of LF): memory per line.
//   many-arcs     "G0 X0 Y0", then one line of 625,000 full circles "G2 X0 Y0 I1 J0 "
//                 (9.4 MB): memory for a line whose output runs to hundreds of megabytes.
//   arcs          1,000,000 lines, a third of them XY arcs (G2/G3) with relative centres
//                 (I J from the start) of radius 0.5 to 50 mm and sweep 5 to 180 degrees,
//                 the rest G1 moves: to be read with --reading standard.
//   huge          10 GB (10^10 bytes) of the lines program's moves with one small XY arc
//                 in a hundred lines: a program larger than memory. Not made unless asked
//                 for with --programs.
// --scale multiplies every line count and the long lines' and huge program's size (for
// quick runs and profiling); --programs picks some of them (default all but huge).
//
// Arcs other than the arcs program's use absolute centres (the converter's default: I/J/K
// are centre coordinates) and are read in the default reading. The generator follows the
// tool position as the converter will: the start of every arc is the position before it,
// the centre is written first and the radius taken from it, and the end point is placed
// on that circle (the converter keeps an arc on the circle through its start point and
// places the end by its first-axis coordinate, on the side of its second-axis
// coordinate), far enough from the circle's 0 and 180 degree points for the side to be
// unambiguous after rounding to 4 decimals. No arc is written with a sweep under 10
// degrees (in the XZ and YZ planes an equal start and end angle would be zero-size; the
// arcs program's XY arcs go down to 5) and no arc carries an F word, so every output line
// beyond the source lines and the six header lines is an arc segment.
//
// Randomness comes from SplitMix64 with integer-to-double mappings of our own, so a
// seed gives the same bytes with any standard library. Coordinates are written from
// integers (value x 10^decimals) and read back as the converter reads them.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr int kGeneratorVersion = 3;

// ---- Random numbers ----

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }  // [0, 1)
  double Uniform(double lo, double hi) { return lo + (hi - lo) * Unit(); }
  std::int64_t Int(std::int64_t lo, std::int64_t hi) {  // [lo, hi]
    return lo + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  bool Chance(double p) { return Unit() < p; }

 private:
  std::uint64_t state_;
};

// ---- Text ----

const double kPow10[] = {1.0, 10.0, 100.0, 1000.0, 10000.0};

// The value a fixed text with `decimals` decimals of x stands for, as its integer count
// of 10^-decimals. The text is written from this integer, and the converter reads the
// text back as exactly (double)k / 10^decimals (one correctly rounded division).
std::int64_t Quantise(double x, int decimals) { return std::llround(x * kPow10[decimals]); }
double Dequantise(std::int64_t k, int decimals) { return static_cast<double>(k) / kPow10[decimals]; }

// Rounds x to the grid of `decimals` decimals: what the converter will read.
double OnGrid(double x, int decimals) { return Dequantise(Quantise(x, decimals), decimals); }

void AppendInt(std::string& out, std::int64_t v) {
  char buf[24];
  int n = 0;
  std::uint64_t u = v < 0 ? static_cast<std::uint64_t>(-(v + 1)) + 1 : static_cast<std::uint64_t>(v);
  do {
    buf[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (v < 0) out.push_back('-');
  while (n > 0) out.push_back(buf[--n]);
}

// Appends " L<value>" for a grid value with `decimals` decimals ("-0.500", "12.000").
void AppendWord(std::string& out, char letter, double x, int decimals) {
  const std::int64_t k = Quantise(x, decimals);
  out.push_back(' ');
  out.push_back(letter);
  std::uint64_t mag = k < 0 ? static_cast<std::uint64_t>(-k) : static_cast<std::uint64_t>(k);
  if (k < 0) out.push_back('-');
  const auto scale = static_cast<std::uint64_t>(kPow10[decimals]);
  AppendInt(out, static_cast<std::int64_t>(mag / scale));
  if (decimals > 0) {
    out.push_back('.');
    std::uint64_t frac = mag % scale;
    char digits[8];
    for (int i = decimals - 1; i >= 0; --i) {
      digits[i] = static_cast<char>('0' + frac % 10);
      frac /= 10;
    }
    out.append(digits, static_cast<std::size_t>(decimals));
  }
}

// ---- Output file ----

class Writer {
 public:
  Writer(const std::string& path) : path_(path), temp_(path + ".part") {
    file_ = std::fopen(temp_.c_str(), "wb");
    if (!file_) Fail("cannot create " + temp_);
    buffer_.reserve(kChunk + 4096);
  }
  ~Writer() {
    if (file_) std::fclose(file_);
  }
  std::string& Line() { return buffer_; }
  // Ends the line being built in Line().
  void EndLine() {
    longest_ = std::max(longest_, static_cast<std::int64_t>(buffer_.size() - lineStart_));
    buffer_.push_back('\n');
    lineStart_ = buffer_.size();
    ++lines_;
    if (buffer_.size() >= kChunk) Flush();
  }
  std::int64_t Lines() const { return lines_; }
  std::int64_t Longest() const { return longest_; }
  std::int64_t Bytes() const { return bytes_ + static_cast<std::int64_t>(buffer_.size()); }
  void Close() {
    Flush();
    if (std::fclose(file_) != 0) Fail("cannot write " + temp_);
    file_ = nullptr;
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) Fail("cannot rename " + temp_);
  }
  [[noreturn]] static void Fail(const std::string& what) {
    std::fprintf(stderr, "generate_programs: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
  }

 private:
  static constexpr std::size_t kChunk = 1 << 20;
  void Flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size())
      Fail("cannot write " + temp_);
    bytes_ += static_cast<std::int64_t>(buffer_.size());
    buffer_.clear();
    lineStart_ = 0;
  }
  std::size_t lineStart_ = 0;  // in buffer_, of the line being built
  std::int64_t longest_ = 0;
  std::string path_, temp_;
  std::FILE* file_ = nullptr;
  std::string buffer_;
  std::int64_t lines_ = 0, bytes_ = 0;
};

struct Summary {
  std::string Name;
  std::int64_t Lines = 0, Bytes = 0, Arcs = 0;  // Arcs: the source lines that hold arcs
  std::int64_t Longest = 0;                     // the longest line, in bytes, without its break
};

// ---- Tool position and moves ----

enum Axis { X = 0, Y = 1, Z = 2 };
struct Plane {
  int First, Second, Normal;
  char FirstCentre, SecondCentre;  // centre letters of the first and second axes
  const char* Code;
};
constexpr Plane kPlanes[] = {
    {X, Y, Z, 'I', 'J', "G17"},
    {X, Z, Y, 'I', 'K', "G18"},
    {Y, Z, X, 'J', 'K', "G19"},
};

// The working box: straight moves stay in it, arc centres are kept in it.
constexpr double kBoxLow[3] = {0.0, 0.0, -60.0};
constexpr double kBoxHigh[3] = {300.0, 300.0, 60.0};

double Clamp(double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); }

struct Tool {
  double Pos[3] = {150.0, 150.0, 5.0};
};

// Writes " X.. Y.. Z.." for a straight move by up to `step` (and `zStep` on Z) and
// moves the tool; every axis is written (CAM output with all three axes).
void AppendStraight(std::string& out, Tool& tool, Random& rng, double step, double zStep, int decimals) {
  for (int a = 0; a < 3; ++a) {
    const double d = a == Z ? zStep : step;
    const double target = Clamp(tool.Pos[a] + rng.Uniform(-d, d), kBoxLow[a], kBoxHigh[a]);
    tool.Pos[a] = OnGrid(target, decimals);
    AppendWord(out, static_cast<char>('X' + a), tool.Pos[a], decimals);
  }
}

// A CAM feed move's words (every axis, 4 decimals), now and then with a new feed rate.
void AppendFeedMove(std::string& out, Tool& tool, Random& rng) {
  AppendStraight(out, tool, rng, 5.0, 1.0, 4);
  if (rng.Chance(0.05)) {
    out += " F";
    AppendInt(out, rng.Int(6, 30) * 100);
  }
}

// Writes the words of one arc from the tool position: " X.. Y.. [Z..] I.. J.." (for
// the plane's axes) and moves the tool to where the converter will end it.
void AppendArc(std::string& out, Tool& tool, Random& rng, const Plane& p, double rMin, double rMax,
               double sweepMinDeg, double sweepMaxDeg, bool counterClockwise, bool helical) {
  constexpr int kDecimals = 4;
  const double s1 = tool.Pos[p.First], s2 = tool.Pos[p.Second];
  double c1 = 0, c2 = 0, r = 0, startAngle = 0, endAngle = 0, e1 = 0, e2 = 0;
  for (int attempt = 0;; ++attempt) {
    r = rng.Uniform(rMin, rMax);
    // The direction from the centre to the start: the centre lies toward the middle of
    // the box (within 90 degrees), so that the tool does not wander off.
    const double m1 = 0.5 * (kBoxLow[p.First] + kBoxHigh[p.First]);
    const double m2 = 0.5 * (kBoxLow[p.Second] + kBoxHigh[p.Second]);
    const double phi = std::atan2(s2 - m2, s1 - m1) + rng.Uniform(-0.5 * kPi, 0.5 * kPi);
    c1 = s1 - r * std::cos(phi);
    c2 = s2 - r * std::sin(phi);
    c1 = OnGrid(c1, kDecimals);
    c2 = OnGrid(c2, kDecimals);
    r = std::sqrt((s1 - c1) * (s1 - c1) + (s2 - c2) * (s2 - c2));
    if (r < rMin * 0.5) continue;  // the rounded centre came too close to the start
    startAngle = std::atan2(s2 - c2, s1 - c1);
    const double sweep = rng.Uniform(sweepMinDeg, sweepMaxDeg) * (kPi / 180.0);
    endAngle = counterClockwise ? startAngle + sweep : startAngle - sweep;
    e1 = OnGrid(c1 + r * std::cos(endAngle), kDecimals);
    e2 = OnGrid(c2 + r * std::sin(endAngle), kDecimals);
    // The converter takes the side from the second axis alone and the angle from the
    // first through acos: keep the end more than about 6 degrees from the circle's 0 and
    // 180 degree points, so that rounding to 4 decimals cannot move it to the other side
    // and acos does not magnify that rounding (the converter's end stays within about
    // 0.0005 mm of the written one).
    const double cosEnd = (e1 - c1) / r;
    if (std::fabs(e2 - c2) > 0.002 && 1.0 - cosEnd * cosEnd > 0.01 && std::fabs(std::sin(endAngle)) > 0.1) break;
    if (attempt > 1000) {
      std::fprintf(stderr, "generate_programs: cannot place an arc\n");
      std::exit(1);
    }
  }

  double normalEnd = tool.Pos[p.Normal];
  if (helical) {
    normalEnd = OnGrid(Clamp(normalEnd + rng.Uniform(-2.0, 2.0), kBoxLow[p.Normal], kBoxHigh[p.Normal]), kDecimals);
    if (normalEnd == tool.Pos[p.Normal]) helical = false;
  }

  // Words in X, Y, Z order, then the centre.
  for (int a = 0; a < 3; ++a) {
    if (a == p.First) AppendWord(out, static_cast<char>('X' + a), e1, kDecimals);
    if (a == p.Second) AppendWord(out, static_cast<char>('X' + a), e2, kDecimals);
    if (a == p.Normal && helical) AppendWord(out, static_cast<char>('X' + a), normalEnd, kDecimals);
  }
  AppendWord(out, p.FirstCentre, c1, kDecimals);
  AppendWord(out, p.SecondCentre, c2, kDecimals);

  // Where the converter ends the arc: on the circle at the end's first-axis coordinate,
  // on the side of its second-axis coordinate.
  double angle = std::acos(Clamp((e1 - c1) / r, -1.0, 1.0));
  if (e2 < c2) angle = kTwoPi - angle;
  tool.Pos[p.First] = std::cos(angle) * r + c1;
  tool.Pos[p.Second] = std::sin(angle) * r + c2;
  tool.Pos[p.Normal] = normalEnd;
}

// ---- The programs ----

const char* const kComments[] = {
    "(ROUGHING PASS)", "(FINISH CONTOUR)", "(TOOL 6MM FLAT ENDMILL)", "(STEPOVER 0.5)",
    "(POCKET 3 LEVEL 2)", "(SURFACE RASTER)", "(LEAD IN)", "(LEAD OUT)",
};
constexpr int kCommentCount = sizeof kComments / sizeof kComments[0];

void Preamble(Writer& w, const char* name, std::uint64_t seed) {
  std::string& l = w.Line();
  l += "(Chordwright benchmark program ";
  l += name;
  l += ", seed ";
  AppendInt(l, static_cast<std::int64_t>(seed));
  l += ")";
  w.EndLine();
  l += "G21 G90 G94 G17";
  w.EndLine();
  l += "G0 X150.000 Y150.000 Z5.000";
  w.EndLine();
}

Summary Finish(Writer& w, const char* name, std::int64_t arcs) {
  w.Line() += "M30";
  w.EndLine();
  Summary s{name, w.Lines(), w.Bytes(), arcs, w.Longest()};
  w.Close();
  return s;
}

Summary GenerateLines(const std::string& dir, std::uint64_t seed, std::int64_t total) {
  Random rng(seed * 4 + 1);
  Writer w(dir + "/lines.nc");
  Preamble(w, "lines", seed);
  Tool tool;
  std::int64_t n = 10;
  std::string& l = w.Line();
  while (w.Lines() < total - 1) {
    if (rng.Chance(0.02)) {
      l += kComments[rng.Int(0, kCommentCount - 1)];
    } else if (rng.Chance(0.01)) {
      l += 'N';
      AppendInt(l, n);
      n += 10;
      l += " G0";
      tool.Pos[Z] = 5.0;
      AppendWord(l, 'Z', tool.Pos[Z], 3);
    } else {
      l += 'N';
      AppendInt(l, n);
      n += 10;
      if (rng.Chance(0.8)) l += " G1";  // otherwise modal: the axis words continue G1
      AppendStraight(l, tool, rng, 2.0, 0.2, 3);
      if (rng.Chance(0.05)) {
        l += " F";
        AppendInt(l, rng.Int(6, 30) * 100);
      }
      if (rng.Chance(0.01)) l += " (CUT)";
    }
    w.EndLine();
  }
  return Finish(w, "lines", 0);
}

Summary GenerateMill(const std::string& dir, std::uint64_t seed, std::int64_t total) {
  Random rng(seed * 4 + 2);
  Writer w(dir + "/mill.nc");
  Preamble(w, "mill", seed);
  std::string& l = w.Line();
  l += "G1 Z-1.000 F1200";
  w.EndLine();
  Tool tool;
  tool.Pos[Z] = -1.0;
  int plane = 0;
  std::int64_t n = 10, arcs = 0;
  // Lines come in threes: a straight move or other line, an arc, and a straight move,
  // a comment or a plane switch.
  while (w.Lines() < total - 1) {
    const int slot = static_cast<int>(w.Lines() % 3);
    if (slot == 1) {
      l += 'N';
      AppendInt(l, n);
      n += 10;
      const bool ccw = rng.Chance(0.5);
      l += ccw ? " G3" : " G2";
      AppendArc(l, tool, rng, kPlanes[plane], 0.5, 50.0, 10.0, 270.0, ccw, rng.Chance(0.25));
      ++arcs;
    } else if (slot == 2 && rng.Chance(0.06)) {
      plane = static_cast<int>(rng.Int(0, 2));
      l += kPlanes[plane].Code;
    } else if (slot == 2 && rng.Chance(0.05)) {
      l += kComments[rng.Int(0, kCommentCount - 1)];
    } else {
      l += 'N';
      AppendInt(l, n);
      n += 10;
      l += " G1";
      AppendFeedMove(l, tool, rng);
    }
    w.EndLine();
  }
  return Finish(w, "mill", arcs);
}

// A 1,000,000-line program of XY arcs with relative centres (I and J from the arc's
// start), to be read in the standard reading: lines in threes, a G1 move, an arc and a G1
// move. Each arc starts where the move before it ended; its centre offset is written
// first and the radius taken from it, and the end is put on that circle, rounded to 4
// decimals, so that it lies well within the converter's allowance for an end off its
// circle. In the standard reading the next move starts at the written end.
void AppendRelativeArc(std::string& out, Tool& tool, Random& rng, bool counterClockwise) {
  constexpr int kDecimals = 4;
  const double s1 = tool.Pos[X], s2 = tool.Pos[Y];
  const double m1 = 0.5 * (kBoxLow[X] + kBoxHigh[X]), m2 = 0.5 * (kBoxLow[Y] + kBoxHigh[Y]);
  double i = 0, j = 0, r = 0;
  do {
    r = rng.Uniform(0.5, 50.0);
    // From the centre to the start: the centre lies toward the middle of the box.
    const double phi = std::atan2(s2 - m2, s1 - m1) + rng.Uniform(-0.5 * kPi, 0.5 * kPi);
    i = OnGrid(-r * std::cos(phi), kDecimals);
    j = OnGrid(-r * std::sin(phi), kDecimals);
    r = std::sqrt(i * i + j * j);
  } while (r < 0.5);
  const double c1 = s1 + i, c2 = s2 + j;
  const double startAngle = std::atan2(s2 - c2, s1 - c1);
  const double sweep = rng.Uniform(5.0, 180.0) * (kPi / 180.0);
  const double endAngle = counterClockwise ? startAngle + sweep : startAngle - sweep;
  tool.Pos[X] = OnGrid(c1 + r * std::cos(endAngle), kDecimals);
  tool.Pos[Y] = OnGrid(c2 + r * std::sin(endAngle), kDecimals);
  AppendWord(out, 'X', tool.Pos[X], kDecimals);
  AppendWord(out, 'Y', tool.Pos[Y], kDecimals);
  AppendWord(out, 'I', i, kDecimals);
  AppendWord(out, 'J', j, kDecimals);
}

Summary GenerateArcs(const std::string& dir, std::uint64_t seed, std::int64_t total) {
  Random rng(seed * 4 + 5);
  Writer w(dir + "/arcs.nc");
  Preamble(w, "arcs", seed);
  std::string& l = w.Line();
  l += "G1 Z-1.0000 F1200";
  w.EndLine();
  Tool tool;
  tool.Pos[Z] = -1.0;
  std::int64_t arcs = 0;
  while (w.Lines() < total - 1) {
    if (w.Lines() % 3 == 1) {
      const bool ccw = rng.Chance(0.5);
      l += ccw ? "G3" : "G2";
      AppendRelativeArc(l, tool, rng, ccw);
      ++arcs;
    } else {
      l += "G1";
      AppendFeedMove(l, tool, rng);
    }
    w.EndLine();
  }
  return Finish(w, "arcs", arcs);
}

Summary GenerateFine(const std::string& dir, std::uint64_t seed, std::int64_t arcCount) {
  Random rng(seed * 4 + 3);
  Writer w(dir + "/fine.nc");
  Preamble(w, "fine", seed);
  std::string& l = w.Line();
  l += "G1 Z-0.200 F600";
  w.EndLine();
  Tool tool;
  tool.Pos[Z] = -0.2;
  for (std::int64_t k = 0; k < arcCount; ++k) {
    const bool ccw = rng.Chance(0.5);
    l += ccw ? "G3" : "G2";
    AppendArc(l, tool, rng, kPlanes[0], 0.5, 5.0, 10.0, 90.0, ccw, false);
    w.EndLine();
  }
  return Finish(w, "fine", arcCount);
}

// About `bytes` bytes of CAM lines, for a program larger than memory: the lines
// program's straight moves, with one line in a hundred a small XY arc (absolute centres,
// radius 0.5 to 5 mm, sweep 10 to 90 degrees), so that the output stays near the
// input's size. The line after an arc says G1 again, since bare axis words would
// continue the arc.
Summary GenerateHuge(const std::string& dir, std::uint64_t seed, std::int64_t bytes) {
  Random rng(seed * 4 + 6);
  Writer w(dir + "/huge.nc");
  Preamble(w, "huge", seed);
  Tool tool;
  std::int64_t n = 10, arcs = 0;
  bool afterArc = false;
  std::string& l = w.Line();
  while (w.Bytes() < bytes - 4) {
    if (rng.Chance(0.02)) {
      l += kComments[rng.Int(0, kCommentCount - 1)];
    } else {
      l += 'N';
      AppendInt(l, n);
      n += 10;
      if (rng.Chance(0.01)) {
        const bool ccw = rng.Chance(0.5);
        l += ccw ? " G3" : " G2";
        AppendArc(l, tool, rng, kPlanes[0], 0.5, 5.0, 10.0, 90.0, ccw, false);
        ++arcs;
        afterArc = true;
      } else {
        if (afterArc || rng.Chance(0.8)) l += " G1";  // otherwise modal: the axis words continue G1
        afterArc = false;
        AppendStraight(l, tool, rng, 2.0, 0.2, 3);
        if (rng.Chance(0.05)) {
          l += " F";
          AppendInt(l, rng.Int(6, 30) * 100);
        }
      }
    }
    w.EndLine();
  }
  return Finish(w, "huge", arcs);
}

// One line of about `bytes` bytes of words: moves (some glued, some modal), N numbers,
// feeds and spindle words; in the comment variant all of it follows an unclosed "(".
Summary GenerateLongLine(const std::string& dir, std::uint64_t seed, std::int64_t bytes, bool inComment) {
  Random rng(seed * 4 + (inComment ? 4 : 0));
  const char* name = inComment ? "long-comment" : "long-line";
  std::string text;
  text.reserve(static_cast<std::size_t>(bytes) + 256);
  text += inComment ? "G1 X150.0000 Y150.0000 Z1.0000 F1000 (" : "G1 X150.0000 Y150.0000 Z1.0000 F1000";
  Tool tool;
  tool.Pos[Z] = 1.0;
  std::int64_t n = 10;
  while (static_cast<std::int64_t>(text.size()) < bytes) {
    text += " N";
    AppendInt(text, n);
    n += 10;
    const int kind = static_cast<int>(rng.Int(0, 9));
    if (kind < 6) {
      text += " G1";
      AppendStraight(text, tool, rng, 2.0, 0.2, 4);
    } else if (kind < 8) {
      AppendStraight(text, tool, rng, 2.0, 0.2, 4);  // bare axis words continue G1
    } else if (kind == 8) {
      std::string glued;
      AppendStraight(glued, tool, rng, 2.0, 0.2, 3);
      text += " G1";
      for (char c : glued)
        if (c != ' ') text.push_back(c);  // "G1X1.000Y2.000Z0.100"
    } else {
      text += " F";
      AppendInt(text, rng.Int(6, 30) * 100);
      text += " S12000 M3";
    }
  }
  Writer w(dir + "/" + name + ".nc");
  w.Line() = std::move(text);
  w.EndLine();
  Summary s{name, w.Lines(), w.Bytes(), 0, w.Longest()};
  w.Close();
  return s;
}

Summary GenerateBlankLines(const std::string& dir, std::int64_t count) {
  Writer w(dir + "/blank-lines.nc");
  for (std::int64_t k = 0; k < count; ++k) w.EndLine();
  Summary s{"blank-lines", w.Lines(), w.Bytes(), 0, w.Longest()};
  w.Close();
  return s;
}

Summary GenerateManyArcs(const std::string& dir, std::int64_t arcs) {
  Writer w(dir + "/many-arcs.nc");
  w.Line() = "G0 X0 Y0";
  w.EndLine();
  std::string text;
  text.reserve(static_cast<std::size_t>(arcs) * 15);
  for (std::int64_t k = 0; k < arcs; ++k) text += "G2 X0 Y0 I1 J0 ";
  w.Line() += text;
  w.EndLine();
  Summary s{"many-arcs", w.Lines(), w.Bytes(), 1, w.Longest()};
  w.Close();
  return s;
}

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "Usage: generate_programs [--seed N] [--scale F] [--programs lines,mill,fine,long-line,"
               "long-comment,blank-lines,many-arcs,arcs,huge] OUTDIR\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  double scale = 1.0;
  std::string programs = "lines,mill,fine,long-line,long-comment,blank-lines,many-arcs,arcs";
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--seed" && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (arg == "--scale" && i + 1 < argc) {
      scale = std::strtod(argv[++i], nullptr);
      if (!(scale > 0.0)) Usage();
    } else if (arg == "--programs" && i + 1 < argc) {
      programs = argv[++i];
    } else if (arg == "--version") {
      std::printf("%d\n", kGeneratorVersion);
      return 0;
    } else if (!arg.empty() && arg[0] == '-') {
      Usage();
    } else {
      dir = arg;
    }
  }
  if (dir.empty()) Usage();

  auto wanted = [&](std::string_view name) {
    std::size_t from = 0;
    while (from <= programs.size()) {
      std::size_t comma = programs.find(',', from);
      if (comma == std::string::npos) comma = programs.size();
      if (std::string_view(programs).substr(from, comma - from) == name) return true;
      from = comma + 1;
    }
    return false;
  };
  auto scaled = [&](std::int64_t count) {
    const auto v = static_cast<std::int64_t>(std::llround(static_cast<double>(count) * scale));
    return v < 10 ? std::int64_t{10} : v;
  };

  std::vector<Summary> done;
  if (wanted("lines")) done.push_back(GenerateLines(dir, seed, scaled(2000000)));
  if (wanted("mill")) done.push_back(GenerateMill(dir, seed, scaled(1000000)));
  if (wanted("fine")) done.push_back(GenerateFine(dir, seed, scaled(100000)));
  if (wanted("long-line")) done.push_back(GenerateLongLine(dir, seed, scaled(20000000), false));
  if (wanted("long-comment")) done.push_back(GenerateLongLine(dir, seed, scaled(20000000), true));
  if (wanted("blank-lines")) done.push_back(GenerateBlankLines(dir, scaled(100000000)));
  if (wanted("many-arcs")) done.push_back(GenerateManyArcs(dir, scaled(625000)));
  if (wanted("arcs")) done.push_back(GenerateArcs(dir, seed, scaled(1000000)));
  if (wanted("huge")) done.push_back(GenerateHuge(dir, seed, scaled(10000000000)));

  // name lines bytes arc-lines longest, one program a line: read by bench/run.sh.
  for (const Summary& s : done)
    std::printf("%s %lld %lld %lld %lld\n", s.Name.c_str(), static_cast<long long>(s.Lines),
                static_cast<long long>(s.Bytes), static_cast<long long>(s.Arcs), static_cast<long long>(s.Longest));
  return 0;
}
