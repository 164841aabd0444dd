#include "conversion/number_text.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "conversion/checked_math.h"

namespace chordwright {
namespace {

__extension__ typedef unsigned __int128 U128;

// 10^0 .. 10^19, every power of ten a uint64 holds. Up to 10^22 a power of ten is also an
// exact double, so static_cast<double>(kPow10[k]) is exactly 10^k.
constexpr std::array<std::uint64_t, 20> kPow10 = [] {
  std::array<std::uint64_t, 20> t{};
  std::uint64_t v = 1;
  for (auto& x : t) {
    x = v;
    v *= 10;
  }
  return t;
}();

constexpr std::uint64_t kTen14 = kPow10[14];
constexpr std::uint64_t kTen15 = kPow10[15];

// ---------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal exponent of the leading nonzero digit of the digits [intBegin, intEnd) "."
// [fracBegin, fracEnd) times 10^exponent; at least one digit is nonzero. Only used to
// tell an overflow from an underflow, so the sum just has to keep its sign: the
// exponent is saturated far inside the 64-bit range.
std::int64_t LeadingExponent(const char* intBegin, const char* intEnd,
                             const char* fracBegin, const char* fracEnd,
                             std::int64_t exponent) {
  for (const char* p = intBegin; p != intEnd; ++p)
    if (*p != '0') return (intEnd - p - 1) + exponent;
  for (const char* p = fracBegin; p != fracEnd; ++p)
    if (*p != '0') return -(p - fracBegin) - 1 + exponent;
  return exponent;  // not reached: an all-zero text reads as 0
}

// The usual value text of a program, such as "-12.375": an optional sign, at most 15
// digits with an optional "." among them, nothing else. The digits and the power of ten
// are then exact doubles, so one division gives the correctly rounded value, the same as
// from_chars. False for every other text, which ReadNumber takes.
bool ReadPlainDecimal(std::string_view text, double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  const bool negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  std::uint64_t digits = 0;
  int count = 0, decimals = 0;
  bool point = false;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - '0';
    if (digit < 10) {
      digits = digits * 10 + digit;
      ++count;
      decimals += point;
    } else if (*p == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  if (count == 0 || count > 15) return false;
  // Both are below 2^63, where the signed conversion is one instruction.
  const double magnitude = static_cast<double>(static_cast<std::int64_t>(digits)) /
                           static_cast<double>(static_cast<std::int64_t>(kPow10[decimals]));
  value = negative ? -magnitude : magnitude;
  return true;
}

enum class Reading { kValue, kNotANumber, kTooLarge };

// Reads [begin, end) by the accepted form: spaces, optional sign, digits with an
// optional "." (at least one digit or the "."), optional E/e with an optional sign
// and digits (possibly none), spaces. A value too small for a double reads as zero.
Reading ReadNumber(const char* begin, const char* end, double& value) {
  const char* p = begin;
  while (p != end && *p == ' ') ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) {
    negative = *p == '-';
    ++p;
  }
  const char* const intBegin = p;
  while (p != end && IsDigit(*p)) ++p;
  const char* const intEnd = p;
  const char* fracBegin = p;
  const char* fracEnd = p;
  bool hasPoint = false;
  if (p != end && *p == '.') {
    hasPoint = true;
    fracBegin = ++p;
    while (p != end && IsDigit(*p)) ++p;
    fracEnd = p;
  }
  if (intBegin == intEnd && !hasPoint) return Reading::kNotANumber;
  const char* const mantissaEnd = p;
  const char* readEnd = mantissaEnd;  // what the converter gets: no dangling "E" or "E+"
  const char* expSign = nullptr;
  const char* expBegin = nullptr;
  if (p != end && (*p == 'E' || *p == 'e')) {
    ++p;
    if (p != end && (*p == '+' || *p == '-')) expSign = p++;
    expBegin = p;
    while (p != end && IsDigit(*p)) ++p;
    if (p != expBegin) readEnd = p;
  }
  const char* const expEnd = p;
  while (p != end && *p == ' ') ++p;
  if (p != end) return Reading::kNotANumber;

  if (intBegin == intEnd && fracBegin == fracEnd) {  // a lone "." (with any exponent)
    value = negative ? -0.0 : 0.0;
    return Reading::kValue;
  }

  // std::from_chars is locale independent and correctly rounded for any length of
  // text (linear in it). It takes no "+" and needs an exponent to have digits, which
  // is why it gets the unsigned mantissa and only a complete exponent.
  double magnitude = 0.0;
  const auto [ptr, ec] = std::from_chars(intBegin, readEnd, magnitude);
  if (ptr != readEnd) return Reading::kNotANumber;  // not for a text of the accepted form
  if (ec == std::errc() && std::isfinite(magnitude)) {
    value = negative ? -magnitude : magnitude;
    return Reading::kValue;
  }
  // Out of range covers both ends (subnormal results are reported as ordinary
  // values); the decimal exponent of the text tells which end.
  std::int64_t exponent = 0;
  if (readEnd != mantissaEnd) {
    for (const char* q = expBegin; q != expEnd; ++q) {
      if (exponent < 1000000000000) exponent = exponent * 10 + (*q - '0');
    }
    if (expSign != nullptr && *expSign == '-') exponent = -exponent;
  }
  if (LeadingExponent(intBegin, intEnd, fracBegin, fracEnd, exponent) >= 0)
    return Reading::kTooLarge;
  value = negative ? -0.0 : 0.0;
  return Reading::kValue;
}

constexpr bool IsKept(char c) {
  return IsDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

// The text reduced to the characters of "1234567890.eE+-", read by the same form.
Reading ReadFiltered(std::string_view text, double& value) {
  constexpr std::size_t kSmall = 256;
  if (text.size() <= kSmall) {
    char buffer[kSmall];
    std::size_t n = 0;
    for (char c : text)
      if (IsKept(c)) buffer[n++] = c;
    return n != 0 ? ReadNumber(buffer, buffer + n, value) : Reading::kNotANumber;
  }
  std::string kept;
  for (char c : text)
    if (IsKept(c)) kept.push_back(c);
  return !kept.empty() ? ReadNumber(kept.data(), kept.data() + kept.size(), value) : Reading::kNotANumber;
}

// ---------------------------------------------------------------------------------
// Writing
//
// Both forms round |x| once, halves away from zero, to an integer R at some decimal
// position p: R = round(|x| * 10^p). A finite double is m * 2^e with m < 2^53, so
// |x| * 10^p = m * 5^p * 2^(e+p): for |p| <= 31 that is exact 128-bit integer work,
// ties included. Values outside that reach (below about 1e-17, above about 1e46, or
// with a very large number of decimals) go through the exact decimal expansion.
// ---------------------------------------------------------------------------------

constexpr int kMaxScale = 31;

constexpr std::array<U128, kMaxScale + 1> kPow5 = [] {
  std::array<U128, kMaxScale + 1> t{};
  U128 v = 1;
  for (auto& x : t) {
    x = v;
    v *= 5;
  }
  return t;
}();

// |x| = m * 2^e for a finite x.
inline void Split(double x, std::uint64_t& m, int& e) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(x);
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  m = bits & ((std::uint64_t{1} << 52) - 1);
  if (field == 0) {
    e = -1074;
  } else {
    m |= std::uint64_t{1} << 52;
    e = field - 1075;
  }
}

// floor(m * 2^e * 10^p) and the same rounded half away from zero. False when the
// work leaves 128 bits or the result leaves 64 bits.
inline bool ScaleRound(std::uint64_t m, int e, int p, std::uint64_t& floorOut,
                std::uint64_t& roundOut) {
  if (p > kMaxScale || p < -kMaxScale) return false;
  const int s2 = e + p;  // power of two left after the power of five
  if (p >= 0) {
    const U128 n = static_cast<U128>(m) * kPow5[p];  // < 2^53 * 2^72
    if (s2 >= 0) {
      if (s2 >= 64 || (n >> (64 - s2)) != 0) return false;
      floorOut = roundOut = static_cast<std::uint64_t>(n << s2);
      return true;
    }
    const int s = -s2;
    if (s >= 127) {  // n < 2^126 <= half of 2^s: rounds to zero
      floorOut = roundOut = 0;
      return true;
    }
    const U128 q = n >> s;
    if ((q >> 64) != 0) return false;
    const U128 rest = n & ((U128{1} << s) - 1);
    floorOut = static_cast<std::uint64_t>(q);
    roundOut = floorOut + (rest >= (U128{1} << (s - 1)) ? 1 : 0);
    return true;
  }
  // p < 0: divide by 5^-p * 2^(-s2) (or multiply the numerator by 2^s2).
  U128 num = m;
  U128 den = kPow5[-p];  // < 2^72
  if (s2 >= 0) {
    if (s2 > 74) return false;
    num <<= s2;
  } else {
    if (-s2 > 54) {  // den >= 2^55 > 2m: rounds to zero
      floorOut = roundOut = 0;
      return true;
    }
    den <<= -s2;  // < 2^126
  }
  const U128 q = num / den;
  if ((q >> 64) != 0) return false;
  const U128 rest = num - q * den;
  floorOut = static_cast<std::uint64_t>(q);
  roundOut = floorOut + (rest >= den - rest ? 1 : 0);
  return true;
}

// Exact decimal expansion of a finite nonzero |x|: writes the significant digits
// (trailing zeros included) into `digits` and returns the exponent E with
// |x| = 0.d1d2... * 10^E. A double has at most 767 significant digits.
constexpr int kExactDigits = 780;
struct ExactDecimal {
  char digits[kExactDigits + 1];
  int exponent;
};

void Expand(double ax, ExactDecimal& out) {
  char buffer[kExactDigits + 16];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, ax,
                                    std::chars_format::scientific, kExactDigits);
  // "d.ddd...e[+-]xx"
  out.digits[0] = buffer[0];
  std::memcpy(out.digits + 1, buffer + 2, kExactDigits);
  const char* exp = buffer + 2 + kExactDigits + 1;  // after the 'e'
  int value = 0;
  std::from_chars(exp + (*exp == '+' ? 1 : 0), result.ptr, value);
  out.exponent = value + 1;
}

// The first `count` (0..15) significant digits of the expansion, rounded half away
// from zero: a following digit of 5 or more rounds up, ties included, since the
// expansion is exact.
std::uint64_t RoundedLead(const ExactDecimal& d, int count) {
  std::uint64_t r = 0;
  for (int i = 0; i < count; ++i) r = r * 10 + static_cast<std::uint64_t>(d.digits[i] - '0');
  return r + (d.digits[count] >= '5' ? 1 : 0);
}

// |x| rounded to 15 significant digits: R in [10^14, 10^15) and E with
// |x| = R * 10^(E-15) (after rounding). x is finite and nonzero.
void RoundSignificant(double ax, std::uint64_t& r, int& exponent) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(ax);
  const int field = static_cast<int>(bits >> 52);
  if (field != 0) {
    // 10^k <= 2^(field-1023) <= |x| < 2^(field-1022) < 2 * 10^(k+1), so E is k+1 or k+2 and
    // F = floor(|x| * 10^(14-k)) lies in [10^14, 2 * 10^15). For E = k+2 the rounded value
    // is (F + 5) / 10: the fraction dropped from F cannot carry past the next tenth.
    const int k = ((field - 1023) * 78913) >> 18;  // floor(log10(2^(field-1023)))
    std::uint64_t m;
    int e;
    Split(ax, m, e);
    std::uint64_t fl, rounded;
    if (ScaleRound(m, e, 14 - k, fl, rounded)) {
      if (fl >= kTen15) {
        r = (fl + 5) / 10;
        exponent = k + 2;
      } else {
        r = rounded;
        exponent = k + 1;
      }
      if (r == kTen15) {
        r = kTen14;
        ++exponent;
      }
      return;
    }
  }
  ExactDecimal d;
  Expand(ax, d);
  r = RoundedLead(d, 15);
  exponent = d.exponent;
  if (r == kTen15) {
    r = kTen14;
    ++exponent;
  }
}

void AppendNonFinite(std::string& out, double x) {
  if (std::isnan(x)) {
    out += "nan";
  } else {
    out += x < 0 ? "-inf" : "inf";
  }
}

constexpr std::array<char, 200> kDigitPairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[2 * i] = static_cast<char>('0' + i / 10);
    t[2 * i + 1] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

// Writes the last `width` digits of `value`, zeros in front, ending just before `end`.
template <typename Unsigned>
inline void WritePadded(char* end, Unsigned value, int width) {
  for (; width >= 2; width -= 2) {
    end -= 2;
    std::memcpy(end, &kDigitPairs[2 * (value % 100)], 2);
    value /= 100;
  }
  if (width == 1) end[-1] = static_cast<char>('0' + value % 10);
}

// Writes 0 <= v < 100 without a leading zero; returns the end.
inline char* WriteBelow100(char* w, std::uint32_t v) {
  if (v < 10) {
    *w = static_cast<char>('0' + v);
    return w + 1;
  }
  std::memcpy(w, &kDigitPairs[2 * v], 2);
  return w + 2;
}

// Writes v < 10^19 at `w` without leading zeros ("0" for 0); returns the end.
inline char* WriteWhole(char* w, std::uint64_t v) {
  if (v < 10000) {  // the usual coordinate
    const auto small = static_cast<std::uint32_t>(v);
    if (small < 100) return WriteBelow100(w, small);
    w = WriteBelow100(w, small / 100);
    std::memcpy(w, &kDigitPairs[2 * (small % 100)], 2);
    return w + 2;
  }
  // floor(bit width * log10(2)) is the number of digits or one less.
  const int guess = (static_cast<int>(std::bit_width(v)) * 1233) >> 12;
  char* const end = w + guess + (v >= kPow10[guess] ? 1 : 0);
  char* q = end;
  for (; v >= 100; v /= 100) {
    q -= 2;
    std::memcpy(q, &kDigitPairs[2 * (v % 100)], 2);
  }
  WritePadded(q, v, static_cast<int>(q - w));  // the first one or two
  return end;
}

// Writes the 15 digits of 10^14 <= r < 10^15: the top seven and the low eight, each
// in 32-bit arithmetic, two digits at a time.
inline void Write15(char* p, std::uint64_t r) {
  const auto top = static_cast<std::uint32_t>(r / 100000000);
  const auto low = static_cast<std::uint32_t>(r % 100000000);
  const auto pair = [](char* q, std::uint32_t v) { std::memcpy(q, &kDigitPairs[2 * v], 2); };
  const std::uint32_t topHigh = top / 10000;  // 100..999
  const std::uint32_t topLow = top % 10000;
  p[0] = static_cast<char>('0' + topHigh / 100);
  pair(p + 1, topHigh % 100);
  pair(p + 3, topLow / 100);
  pair(p + 5, topLow % 100);
  const std::uint32_t lowHigh = low / 10000;
  const std::uint32_t lowLow = low % 10000;
  pair(p + 7, lowHigh / 100);
  pair(p + 9, lowHigh % 100);
  pair(p + 11, lowLow / 100);
  pair(p + 13, lowLow % 100);
}

// FixedText for |x| < 10^15 and at most 15 decimals by ScaleRound, written at `w` (room
// for 40 characters); returns the end, or nullptr with nothing written for other cases.
char* WriteFixedScaled(char* w, double x, int d) {
  const double ax = std::fabs(x);
  if (!(ax < 1e15) || d > 15) return nullptr;  // also infinities and NaN
  // Round at the d-th decimal unless the 15th significant digit comes first,
  // i.e. unless |x| >= 10^(15-d); then at 15 - E decimals for 10^(E-1) <= |x| < 10^E.
  int p = d;
  if (ax >= static_cast<double>(kPow10[15 - d])) {
    int exponent = 16 - d;
    while (ax >= static_cast<double>(kPow10[exponent])) ++exponent;
    p = 15 - exponent;
  }
  std::uint64_t m;
  int e;
  Split(ax, m, e);
  std::uint64_t fl, r;
  if (!ScaleRound(m, e, p, fl, r)) return nullptr;
  // r <= 10^15: at most 16 integer digits, a point and 15 decimals.
  if (std::signbit(x) && r != 0) *w++ = '-';
  const std::uint64_t unit = kPow10[p];
  w = WriteWhole(w, r / unit);
  if (d > 0) {
    *w++ = '.';
    WritePadded(w + p, r % unit, p);
    w += p;
    for (int i = p; i < d; ++i) *w++ = '0';
  }
  return w;
}

// FixedText with D <= 4 decimals, the counts programs use, as WriteFixedScaled. While
// |x| < 10^(15-D) the D-th decimal comes before the 15th significant digit and
// R = round(|x| * 10^D) = round(m * 5^D / 2^s) with s = -(e + D): m * 5^D < 2^53 * 5^4 <
// 2^63, and s >= 3 since |x| * 10^D < 10^15 < 2^50 while m * 5^D >= 2^52 for a normal
// value (s > 1000 for a subnormal). So one 64-bit product, an add and a shift round
// exactly, a tie away from zero; s >= 64 leaves m * 5^D below the half: R = 0.
template <int D>
char* WriteFewDecimals(char* w, double x) {
  static_assert(D >= 0 && D <= 4);
  constexpr std::uint64_t kUnit = kPow10[D];
  constexpr double kLimit = static_cast<double>(kPow10[15 - D]);
  const double ax = std::fabs(x);
  if (!(ax < kLimit)) return WriteFixedScaled(w, x, D);  // also infinities and NaN
  std::uint64_t m;
  int e;
  Split(ax, m, e);
  const std::uint64_t n = m * (kUnit >> D);  // m * 5^D
  const int s = -(e + D);
  const std::uint64_t r = s < 64 ? (n + (std::uint64_t{1} << (s - 1))) >> s : 0;
  if (std::signbit(x) && r != 0) *w++ = '-';
  w = WriteWhole(w, r / kUnit);
  if constexpr (D > 0) {
    *w++ = '.';
    WritePadded(w + D, static_cast<std::uint32_t>(r % kUnit), D);
    w += D;
  }
  return w;
}

// The common case of FixedText: |x| < 10^15 and at most 15 decimals, written at `w` (room
// for 40 characters); returns the end, or nullptr with nothing written for other cases.
char* WriteFixedCommon(char* w, double x, int d) {
  switch (d) {
    case 0:
      return WriteFewDecimals<0>(w, x);
    case 1:
      return WriteFewDecimals<1>(w, x);
    case 2:
      return WriteFewDecimals<2>(w, x);
    case 3:
      return WriteFewDecimals<3>(w, x);
    case 4:
      return WriteFewDecimals<4>(w, x);
    default:
      return WriteFixedScaled(w, x, d);
  }
}

// WriteFixedText beyond the common case, apart so that the hot caller keeps a small frame.
[[gnu::noinline]] char* WriteFixedRare(char* out, double x, int decimals) {
  std::string text;
  AppendFixedText(text, x, decimals);
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

}  // namespace

double NumberOrDefault(std::string_view text, double fallback) {
  if (text.empty()) return fallback;
  double value;
  if (ReadPlainDecimal(text, value)) return value;
  switch (ReadNumber(text.data(), text.data() + text.size(), value)) {
    case Reading::kValue:
      return value;
    case Reading::kTooLarge:
      // The filtered text would be this one without its spaces: just as large.
      return fallback;
    case Reading::kNotANumber:
      break;
  }
  return ReadFiltered(text, value) == Reading::kValue ? value : fallback;
}

double NumberOrDefaultChecked(std::string_view text, double fallback) {
  if (text.empty()) return fallback;
  double value;
  if (ReadPlainDecimal(text, value)) return value;
  Reading reading = ReadNumber(text.data(), text.data() + text.size(), value);
  if (reading == Reading::kNotANumber) reading = ReadFiltered(text, value);
  if (reading == Reading::kTooLarge) ThrowOverflow();
  return reading == Reading::kValue ? value : fallback;
}

void AppendNumberText(std::string& out, double x) {
  if (!std::isfinite(x)) {
    AppendNonFinite(out, x);
    return;
  }
  if (x == 0.0) {
    out.push_back('0');
    return;
  }
  // Whole numbers of up to 15 digits (codes, feeds, line numbers) are their digits.
  if (std::fabs(x) < 1e15 && std::trunc(x) == x) {
    char buffer[24];
    out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::int64_t>(x)).ptr);
    return;
  }
  std::uint64_t r;
  int exponent;
  RoundSignificant(std::fabs(x), r, exponent);

  // The 15 digits and zeros after them, so that every copy below has the fixed length
  // of 16 and only the end pointer moves by what the text keeps.
  char digits[32];
  Write15(digits, r);
  std::memset(digits + 15, '0', sizeof digits - 15);
  int count = 15;
  while (digits[count - 1] == '0') --count;

  char buffer[48];
  char* w = buffer;
  if (x < 0) *w++ = '-';
  if (exponent >= -3 && exponent <= 15) {
    if (exponent <= 0) {
      std::memcpy(w, "0.000", 5);
      w += 2 - exponent;
      std::memcpy(w, digits, 16);
      w += count;
    } else if (count <= exponent) {
      std::memcpy(w, digits, 16);  // zeros past `count`
      w += exponent;
    } else {
      std::memcpy(w, digits, 16);
      w += exponent;
      *w++ = '.';
      std::memcpy(w, digits + exponent, 16);
      w += count - exponent;
    }
  } else {
    *w++ = digits[0];
    if (count > 1) {
      *w++ = '.';
      std::memcpy(w, digits + 1, 16);
      w += count - 1;
    }
    *w++ = 'E';
    int shown = exponent - 1;
    if (shown < 0) {
      *w++ = '-';
      shown = -shown;
    }
    w = std::to_chars(w, buffer + sizeof buffer, shown).ptr;
  }
  out.append(buffer, w);
}

char* WriteFixedText(char* out, double x, int decimals) {
  if (char* end = WriteFixedCommon(out, x, decimals < 0 ? 0 : decimals)) return end;
  return WriteFixedRare(out, x, decimals);
}

void AppendFixedText(std::string& out, double x, int decimals) {
  const double ax = std::fabs(x);
  if (!(ax < 1e15)) {  // also infinities and NaN
    AppendNumberText(out, x);
    return;
  }
  const int d = decimals < 0 ? 0 : decimals;
  const bool negative = std::signbit(x);
  {
    char buffer[40];
    if (char* end = WriteFixedCommon(buffer, x, d)) {
      out.append(buffer, end);
      return;
    }
  }

  // Many decimals: from the exact expansion. Keep E + p significant digits where
  // p = min(d, 15 - E) is the rounding position in decimals.
  std::uint64_t r = 0;
  int p = d;
  if (ax != 0.0) {
    ExactDecimal expansion;
    Expand(ax, expansion);
    const int exponent = expansion.exponent;
    if (15 - exponent < p) p = 15 - exponent;
    const int keep = exponent + p;  // <= 15
    if (keep >= 0) r = RoundedLead(expansion, keep);
  }
  if (negative && r != 0) out.push_back('-');
  // r <= 10^15 < 10^p once p > 15, so the integer part is 0 there.
  const std::uint64_t whole = p <= 15 ? r / kPow10[p] : 0;
  const std::uint64_t part = p <= 15 ? r % kPow10[p] : r;
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, whole).ptr);
  if (d > 0) {
    out.push_back('.');
    // `part` has at most 16 digits; p of them are shown, zeros in front.
    const int width = p < 16 ? p : 16;
    out.append(static_cast<std::size_t>(p - width), '0');
    WritePadded(buffer + width, part, width);
    out.append(buffer, static_cast<std::size_t>(width));
    out.append(static_cast<std::size_t>(d - p), '0');
  }
}

std::string NumberText(double x) {
  std::string s;
  AppendNumberText(s, x);
  return s;
}

std::string FixedText(double x, int decimals) {
  std::string s;
  AppendFixedText(s, x, decimals);
  return s;
}

}  // namespace chordwright
