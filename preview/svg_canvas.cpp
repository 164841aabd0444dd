// SVG text for the preview.
#include "preview/svg_canvas.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace chordwright::preview {

namespace {

// Turns drawing calls into SVG markup by appending to one string, Out, so elements appear in call
// order and later ones paint over earlier ones. The constructor opens the root element, PreviewSvg
// has the toolpath drawn on the canvas, and Finish closes the root and hands the string over. Path
// calls share state: BeginPath sets the stroke, the first point opens the element, and Tenths and
// LastCommand let each new command build on what was last written. The element stays open across
// calls until another stroke, another kind of element, its length limit or Finish closes it.
constexpr double kPi = 3.141592653589793;

// One decimal, no "-0", no ".0".
void AppendNumber(std::string& out, double v) {
  // Non-finite values become 0, since "nan" or "inf" is no SVG number, and the clamp keeps the
  // fixed notation well within the buffer.
  v = std::isfinite(v) ? std::clamp(v, -1e12, 1e12) : 0.0;
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 1);
  char* end = r.ptr;
  if (end - buffer >= 2 && end[-1] == '0' && end[-2] == '.') end -= 2;
  // Tested after the ".0" is cut: -0.04 prints as "-0.0", becomes "-0" and ends up as "0".
  if (end - buffer == 2 && buffer[0] == '-' && buffer[1] == '0') {
    out += '0';
    return;
  }
  out.append(buffer, end);
}

// Rounds a point to the grid it is written on: 12.34 gives 123. The clamp keeps the product within
// the range of long long.
std::pair<long long, long long> ToTenths(DevicePoint p) {
  auto tenths = [](double v) { return std::isfinite(v) ? std::llround(std::clamp(v, -1e12, 1e12) * 10.0) : 0LL; };
  return {tenths(p.X), tenths(p.Y)};
}

// A count of tenths as a number: 12 gives 1.2, -5 gives -0.5, 30 gives 3.
void AppendTenths(std::string& out, long long tenths) {
  if (tenths < 0) {
    out += '-';
    tenths = -tenths;
  }
  // The zero before the point is left out, as path data allows: 5 is written ".5" and -5 "-.5".
  // Zero itself still needs its digit.
  if (tenths >= 10 || tenths == 0) out += std::to_string(tenths / 10);
  if (tenths % 10 != 0) {
    out += '.';
    out += static_cast<char>('0' + tenths % 10);
  }
}

void AppendPair(std::string& out, DevicePoint p) {
  const auto [x, y] = ToTenths(p);
  AppendTenths(out, x);
  out += ' ';
  AppendTenths(out, y);
}

// Two hex digits a channel, high half first: 31, 78, 154 gives #1f4e9a.
void AppendColour(std::string& out, Colour c) {
  static const char kHex[] = "0123456789abcdef";
  out += '#';
  for (const std::uint8_t v : {c.R, c.G, c.B}) {
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
}

void AppendAttribute(std::string& out, const char* name, double v) {
  out += ' ';
  out += name;
  out += "=\"";
  AppendNumber(out, v);
  out += '"';
}

// Text content: XML's special characters escaped, control characters and bytes that are
// not UTF-8 replaced by "?".
void AppendEscaped(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x80) {
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        // Tabs and line breaks count as control characters here and become "?" too.
        default: out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
      }
      ++i;
      continue;
    }
    const std::size_t length = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
    // The length test comes first, so the reads of the following bytes below stay inside the text.
    bool valid = length > 0 && i + length <= text.size();
    for (std::size_t k = 1; valid && k < length; ++k)
      valid = (static_cast<unsigned char>(text[i + k]) & 0xc0) == 0x80;
    if (valid && length == 3) {  // no overlong forms, no surrogates
      const unsigned char d = static_cast<unsigned char>(text[i + 1]);
      valid = !(c == 0xe0 && d < 0xa0) && !(c == 0xed && d >= 0xa0);
    }
    // After 0xf0, a second byte below 0x90 would be an overlong form; after 0xf4, one from 0x90 up
    // would lie beyond U+10FFFF, the last code point.
    if (valid && length == 4) {
      const unsigned char d = static_cast<unsigned char>(text[i + 1]);
      valid = !(c == 0xf0 && d < 0x90) && !(c == 0xf4 && d >= 0x90);
    }
    if (valid) {
      out.append(text.substr(i, length));
      i += length;
    } else {
      out += '?';
      ++i;
    }
  }
}

bool SameStroke(const Stroke& a, const Stroke& b) {
  return a.Ink.R == b.Ink.R && a.Ink.G == b.Ink.G && a.Ink.B == b.Ink.B && a.Width == b.Width &&
         a.Dashed == b.Dashed;
}

}  // namespace

// The viewBox matches the width and height, so one drawing unit is one pixel of the stated size.
SvgCanvas::SvgCanvas(int width, int height) {
  Out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  AppendAttribute(Out, "width", width);
  AppendAttribute(Out, "height", height);
  Out += " viewBox=\"0 0 ";
  AppendNumber(Out, width);
  Out += ' ';
  AppendNumber(Out, height);
  Out += "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n";
}

// Anything that writes another element must call this first, or its markup would land inside the
// open d attribute. Does nothing when no path is open.
void SvgCanvas::ClosePath() {
  if (!PathOpen) return;
  Out += "\"/>\n";
  PathOpen = false;
}

void SvgCanvas::BeginPath(const Stroke& stroke) {
  if (PathOpen && SameStroke(stroke, Current)) return;  // runs of one stroke share an element
  ClosePath();
  Current = stroke;
}

// A path element is opened at its first point, and a long one is continued in a new
// element: XML readers refuse attributes of more than about ten megabytes.
void SvgCanvas::OpenPathIfNeeded(bool continuing) {
  // Tested before each command, so a d attribute passes the limit by no more than one command.
  if (PathOpen && Out.size() - PathStart < kMostPathText) return;
  ClosePath();
  Out += "<path fill=\"none\" stroke=\"";
  AppendColour(Out, Current.Ink);
  Out += '"';
  AppendAttribute(Out, "stroke-width", Current.Width);
  if (Current.Dashed) {
    Out += " stroke-dasharray=\"";
    AppendNumber(Out, Current.Width * 6);
    Out += ' ';
    AppendNumber(Out, Current.Width * 4);
    Out += '"';
  }
  Out += " stroke-linejoin=\"round\" stroke-linecap=\"round\" d=\"";
  PathOpen = true;
  PathStart = Out.size();
  // No command precedes in the new element, so the next line must write its own "l".
  LastCommand = 0;
  // A line or arc needs a current point, so the new element starts at the last point as written,
  // where the old one stopped. MoveTo passes false because its own M follows.
  if (continuing) {
    Out += 'M';
    AppendTenths(Out, Tenths.first);
    Out += ' ';
    AppendTenths(Out, Tenths.second);
    LastCommand = 'M';
  }
}

void SvgCanvas::MoveTo(DevicePoint p) {
  OpenPathIfNeeded(false);
  Out += 'M';
  AppendPair(Out, p);
  Tenths = ToTenths(p);
  LastCommand = 'M';
}

// Lines go relative, in whole tenths of a pixel from the last point as written, so that
// no rounding piles up and short steps take few characters.
void SvgCanvas::LineTo(DevicePoint p) {
  // Must run before Tenths changes, since a continued element starts from the previous point.
  OpenPathIfNeeded(true);
  const auto [x, y] = ToTenths(p);
  const long long dx = x - Tenths.first, dy = y - Tenths.second;
  Tenths = {x, y};
  Out += LastCommand == 'l' ? ' ' : 'l';
  AppendTenths(Out, dx);
  // A minus sign separates the numbers by itself. From (100, 100) to (101.2, 99.5) the steps are
  // 12 and -5 tenths, written "l1.2-.5".
  if (dy >= 0) Out += ' ';
  AppendTenths(Out, dy);
  LastCommand = 'l';
}

// Angles are in radians, and the arc is taken to start at the current point. A full turn has to be
// split, because SVG draws nothing for an arc that ends where it starts: 2 pi over 0.75 pi rounds
// up to 3 pieces of 120 degrees.
void SvgCanvas::ArcTo(DevicePoint centre, double radius, double start, double sweep) {
  // Pieces of less than half a turn, so the large-arc flag is always 0.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (0.75 * kPi))));
  const double step = sweep / pieces;
  for (int k = 1; k <= pieces; ++k) {
    OpenPathIfNeeded(true);
    const double a = start + step * k;
    const DevicePoint end{centre.X + radius * std::cos(a), centre.Y + radius * std::sin(a)};
    Out += 'A';
    AppendNumber(Out, radius);
    Out += ' ';
    AppendNumber(Out, radius);
    // The last digit is the sweep flag: 1 runs towards growing angles, which is clockwise on
    // screen as y points down.
    Out += sweep > 0 ? " 0 0 1 " : " 0 0 0 ";
    AppendPair(Out, end);
    // Arc ends are absolute, but a following line is relative and needs this point.
    Tenths = ToTenths(end);
  }
  LastCommand = 'A';
}

// Puts all the squares into one filled path, each centred on its point: size 4 at (10, 10) gives
// "M8 8h4v4h-4z".
void SvgCanvas::Marks(const DevicePoint* points, std::size_t count, double size, Colour colour) {
  ClosePath();
  Out += "<path stroke=\"none\" fill=\"";
  AppendColour(Out, colour);
  Out += "\" d=\"";
  std::string side;
  AppendNumber(side, size);
  for (std::size_t i = 0; i < count; ++i) {
    Out += 'M';
    AppendPair(Out, {points[i].X - size / 2, points[i].Y - size / 2});
    Out += 'h' + side + 'v' + side + 'h' + '-' + side + 'z';
  }
  Out += "\"/>\n";
}

void SvgCanvas::Ring(DevicePoint centre, double radius, const Stroke& stroke) {
  ClosePath();
  Out += "<circle fill=\"none\" stroke=\"";
  AppendColour(Out, stroke.Ink);
  Out += '"';
  AppendAttribute(Out, "stroke-width", stroke.Width);
  AppendAttribute(Out, "cx", centre.X);
  AppendAttribute(Out, "cy", centre.Y);
  AppendAttribute(Out, "r", radius);
  Out += "/>\n";
}

void SvgCanvas::FillBox(double x, double y, double width, double height, Colour colour, double opacity) {
  ClosePath();
  Out += "<rect";
  AppendAttribute(Out, "x", x);
  AppendAttribute(Out, "y", y);
  AppendAttribute(Out, "width", width);
  AppendAttribute(Out, "height", height);
  Out += " fill=\"";
  AppendColour(Out, colour);
  Out += '"';
  // Full opacity is SVG's default and is left out. Two decimals are used here, as one would blur a
  // value such as 0.85.
  if (opacity < 1.0) {
    Out += " fill-opacity=\"";
    char buffer[16];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, opacity, std::chars_format::fixed, 2);
    Out.append(buffer, r.ptr);
    Out += '"';
  }
  Out += "/>\n";
}

void SvgCanvas::Text(DevicePoint baseline, std::string_view text, double size, Colour colour) {
  ClosePath();
  Out += "<text";
  AppendAttribute(Out, "x", baseline.X);
  AppendAttribute(Out, "y", baseline.Y);
  AppendAttribute(Out, "font-size", size);
  Out += " fill=\"";
  AppendColour(Out, colour);
  // Without xml:space, runs of spaces in the text would collapse into one.
  Out += "\" xml:space=\"preserve\">";
  AppendEscaped(Out, text);
  Out += "</text>\n";
}

// Call it once, last: Out is moved from, and the root element is already closed.
std::string SvgCanvas::Finish() {
  ClosePath();
  Out += "</svg>\n";
  return std::move(Out);
}

std::string PreviewSvg(const Toolpath& path, const DrawOptions& options) {
  SvgCanvas canvas(options.Width, options.Height);
  DrawToolpath(canvas, path, options);
  return canvas.Finish();
}

}  // namespace chordwright::preview
