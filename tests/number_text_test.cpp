/*
 * Checks reading a double out of loose text and writing one back, either with up to 15 significant
 * digits or with a fixed count of decimals. Hand-picked tables fix the edge cases. Broad random
 * checks then compare the written forms with a slow reference, which expands a double to its exact
 * decimal digits, rounds that digit string and lays it out as text. Reading short decimals is
 * compared with std::from_chars instead. The reference works on strings and integers alone, so it
 * adds no floating-point rounding of its own.
 */
#include "conversion/number_text.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace chordwright {
namespace {

// Exactly representable in binary, so it survives the bitwise comparison below, and no text in the
// table spells it, so getting it back means the fallback was taken.
constexpr double kDefault = -777.25;

// 17 significant digits tell any two doubles apart, and the hexadecimal form shows the exact bits,
// so values one step apart look different in a failure message.
std::string Describe(double x) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g (%a)", x, x);
  return buffer;
}

// A text that is a number as it stands is read directly; otherwise the characters that cannot
// belong to a number are dropped and the rest is tried again. So "0,5" becomes "05" and gives 5,
// while "1.2.3" loses nothing, still has two points and gives the default.
TEST(NumberOrDefault, Table) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  // Long enough that one stack frame per character would be likely to overflow the stack, and
  // quadratic work would show as a test that does not finish. The case with kLong zeros before
  // "15" also needs the exponent and the zeros combined before any range decision: 15 *
  // 10^-(kLong+2) * 10^(kLong+1) is 1.5.
  const std::size_t kLong = 20'000'000;
  const struct {
    std::string text;
    double expected;
  } cases[] = {
      {"", kDefault},
      {"12", 12},
      {"-.5", -0.5},
      {"1E", 1},
      {"1e", 1},
      {".", 0},
      {"-.", 0},
      {".E7", 0},
      {"1.", 1},
      {".5", 0.5},
      {"  +3  ", 3},
      {" -2.5e+2 ", -250},
      {"1e+", 1},
      {"1e-", 1},
      {"7E-2", 0.07},
      {"10.5", 10.5},
      {"-0.0625", -0.0625},
      {"12000", 12000},
      {"0.1", 0.1},
      {"0000012.50000", 12.5},
      // Not of the form, and nothing usable after filtering.
      {"abc", kDefault},
      {"   ", kDefault},
      {"+", kDefault},
      {"-", kDefault},
      {"E5", kDefault},
      {"e", kDefault},
      {"--1", kDefault},
      {"+-1", kDefault},
      {"1.2.3", kDefault},
      {"1e5e5", kDefault},
      {"1e2.5", kDefault},
      {"inf", kDefault},
      {"nan", kDefault},
      {"0x10", 10},  // filtered "010"
      {"\t1", 1},  // a tab is not a space; filtering drops it
      // Filtered readings.
      {"G1", 1},
      {"1(AB)", 1},
      {"0,5", 5},
      {"3mm", 3},
      {"1 2", 12},
      {"- 5", -5},
      {"X-1.5Y", -1.5},
      {"Feed", kDefault},  // "ee"
      // Range.
      {"1e400", kDefault},
      {"-1e400", kDefault},
      {"1e400mm", kDefault},
      {"1e-400", 0},
      {"-1e-400", 0},
      {"1.7976931348623157e308", DBL_MAX},
      {"1.79769313486231581e308", kDefault},  // past the halfway point to 2^1024
      {"2.2250738585072014e-308", DBL_MIN},
      {"4e-320", 4e-320},  // subnormal
      {"4.9406564584124654e-324", tiny},
      {"2.4703282292062328e-324", tiny},  // just above half of the smallest
      {"2.4703282292062327e-324", 0},     // just below it
      {"1E99999999999999999999", kDefault},
      {"1E-99999999999999", 0},
      {"0E99999999999", 0},
      {"-0e999999999999999999999999", 0},
      {"1" + std::string(309, '0'), kDefault},
      {"1" + std::string(308, '0'), 1e308},
      {"0." + std::string(330, '0') + "1", 0},
      // Long texts: linear time, no recursion.
      {"1" + std::string(kLong, '0'), kDefault},
      {"1." + std::string(kLong, '9'), 2},
      {"0." + std::string(kLong, '0') + "15e" + std::to_string(kLong + 1), 1.5},
      {std::string(kLong, '0') + "12.5", 12.5},
      {"1e-" + std::string(kLong, '0') + "5", 1e-5},
      {"1e" + std::string(kLong, '9'), kDefault},
      {"1e-" + std::string(kLong, '9'), 0},
      {"x" + std::string(kLong, '5') + "x", kDefault},
      {std::string(kLong, 'x') + "7", 7},
  };
  for (const auto& c : cases) {
    // Keeps a failing long case from printing millions of characters.
    const std::string shown = c.text.size() > 40 ? c.text.substr(0, 40) + "..." : c.text;
    const double got = NumberOrDefault(c.text, kDefault);
    // Magnitudes are compared bit for bit, so an error of a single unit in the last place fails.
    // The sign is left to the next check because a zero result may carry either sign, as for
    // "-1e-400".
    EXPECT_EQ(std::bit_cast<std::uint64_t>(std::fabs(got)),
              std::bit_cast<std::uint64_t>(std::fabs(c.expected)))
        << "\"" << shown << "\" gave " << Describe(got);
    if (got != 0) {
      EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << "\"" << shown << "\"";
    }
  }
}

// The choice between fixed and scientific form follows the rounded value. The double just below
// 1e-4 starts with E = -4, but its 15 digits carry to 0.0001, which has E = -3 and is written
// fixed.
TEST(NumberText, Table) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const struct {
    double x;
    const char* expected;
  } cases[] = {
      {10, "10"},
      {2.5, "2.5"},
      {-1.5, "-1.5"},
      {1.0 / 3, "0.333333333333333"},
      {2.0 / 3, "0.666666666666667"},
      {25.4, "25.4"},
      {0.1, "0.1"},
      {123.456, "123.456"},
      {0, "0"},
      {-0.0, "0"},
      // The fixed/scientific switch at E = -3 and E = 15.
      {0.001, "0.001"},
      {0.0001, "0.0001"},
      {-0.0001, "-0.0001"},
      {0.00001, "1E-5"},
      {-0.000012, "-1.2E-5"},
      {1.5e-7, "1.5E-7"},
      {9.99999999999999e-05, "9.99999999999999E-5"},
      {std::nextafter(1e-4, 0.0), "0.0001"},  // carries into E = -3
      {std::nextafter(1e-3, 0.0), "0.001"},
      {1e14, "100000000000000"},
      {999999999999999.0, "999999999999999"},
      {999999999999999.4, "999999999999999"},
      {999999999999999.5, "1E15"},  // exact tie, away from zero
      {-999999999999999.5, "-1E15"},
      {999999999999999.9, "1E15"},
      {99999999999999.99, "100000000000000"},
      {1e15, "1E15"},
      {-1e15, "-1E15"},
      {123456789012345678.0, "1.23456789012346E17"},
      {1e22, "1E22"},
      {1e23, "1E23"},
      {1e100, "1E100"},
      // Exact ties at the 16th digit.
      {123456789012344.5, "123456789012345"},
      {-123456789012344.5, "-123456789012345"},
      {12345678901234.25, "12345678901234.3"},
      {-12345678901234.25, "-12345678901234.3"},
      {1000000000000005.0, "1.00000000000001E15"},
      {1000000000000025.0, "1.00000000000003E15"},
      // Rounding that carries into a new digit.
      {9.99999999999999999, "10"},
      {9.999999999999999, "10"},
      {0.99999999999999994, "1"},
      // Extremes.
      {1e-20, "1E-20"},
      {1.2246467991473532e-16, "1.22464679914735E-16"},
      {tiny, "4.94065645841247E-324"},
      {-tiny, "-4.94065645841247E-324"},
      {DBL_MIN, "2.2250738585072E-308"},
      {DBL_MAX, "1.79769313486232E308"},
      {-DBL_MAX, "-1.79769313486232E308"},
      {INFINITY, "inf"},
      {-INFINITY, "-inf"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NumberText(c.x), c.expected) << Describe(c.x);
  }
  // Appending must keep what the string already holds.
  std::string appended = "X";
  AppendNumberText(appended, 0.25);
  EXPECT_EQ(appended, "X0.25");
}

// The digits before the point use up part of the 15 allowed. 123456789012.34567 has 12 of them, so
// only three decimals are real and the fourth is a padding zero: "123456789012.3460". A negative
// value that rounds to zero loses its minus sign.
TEST(FixedText, Table) {
  const double tiny = std::numeric_limits<double>::denorm_min();
  const struct {
    double x;
    int decimals;
    const char* expected;
  } cases[] = {
      {0.1, 4, "0.1000"},
      {1, 4, "1.0000"},
      {-1, 4, "-1.0000"},
      {0, 4, "0.0000"},
      {-0.0, 4, "0.0000"},
      {0, 0, "0"},
      {-0.00004, 4, "0.0000"},
      {tiny, 4, "0.0000"},
      {-tiny, 0, "0"},
      {-0.4, 0, "0"},
      // Exact ties go away from zero; near ties follow the exact binary value.
      {0.125, 2, "0.13"},
      {-0.125, 2, "-0.13"},
      {0.625, 2, "0.63"},
      {2.5, 0, "3"},
      {-2.5, 0, "-3"},
      {0.5, 0, "1"},
      {-0.5, 0, "-1"},
      {0.49999999999999994, 0, "0"},
      {0.03125, 4, "0.0313"},
      {-0.03125, 4, "-0.0313"},
      {0.00015, 4, "0.0001"},  // just below the half
      {0.00005, 4, "0.0001"},  // just above it
      {-0.00005, 4, "-0.0001"},
      {1.005, 2, "1.00"},
      {2.675, 2, "2.67"},
      {99999.99995, 4, "99999.9999"},
      // Carry into a new digit.
      {0.99995, 4, "1.0000"},
      {-0.99995, 4, "-1.0000"},
      {9.99999999999999999, 4, "10.0000"},
      {99999999999.99995, 4, "100000000000.0000"},
      // The 15 significant digit cap and the switch at 1e15.
      {123456789012.34567, 4, "123456789012.3460"},
      {12345678901234.56, 2, "12345678901234.60"},
      {123456789012345.6, 0, "123456789012346"},
      {999999999999999.9, 4, "1000000000000000.0000"},
      {1e15, 4, "1E15"},
      {-1e15, 2, "-1E15"},
      {123456789012345678.0, 4, "1.23456789012346E17"},
      // Many decimals, and a negative count read as none.
      {0.1, 20, "0.10000000000000000000"},
      {1.0 / 3, 17, "0.33333333333333300"},
      {1.5e-7, 20, "0.00000015000000000000"},
      {-5e-21, 20, "0.00000000000000000000"},
      {-6e-21, 20, "-0.00000000000000000001"},
      {2.5, -1, "3"},
      {NAN, 4, "nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixedText(c.x, c.decimals), c.expected) << Describe(c.x) << " d=" << c.decimals;
  }
  std::string appended = "X";
  AppendFixedText(appended, -0.25, 1);
  EXPECT_EQ(appended, "X-0.3");
}

// ---------------------------------------------------------------------------------
// Slow reference: exact decimal expansion by big-integer arithmetic, then rounding
// and formatting on decimal strings.
// ---------------------------------------------------------------------------------

struct Exact {
  std::string digits;  // significant digits, no leading zero
  int exponent;        // |x| = 0.digits * 10^exponent
};

// Takes a finite value above zero: zero would leave no limbs to print, and a set sign bit would
// end up in the exponent. For 2.5, m is 5 * 2^50 and e is -51, so n = m * 5^51 = 25 * 10^50. That
// is 52 digits with k = 51, giving exponent 1, or 0.25 * 10^1. Trailing zeros stay in the digits.
Exact ExpandExactly(double ax) {
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(ax);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = static_cast<int>(bits >> 52);
  // A zero exponent field marks a subnormal: it has no implicit leading bit and shares the scale
  // of field 1, which is 1 - 1075 = -1074.
  if (e == 0) {
    e = -1074;
  } else {
    m |= std::uint64_t{1} << 52;
    e -= 1075;
  }
  // |x| = m * 2^e = n * 10^-k with n = m * 2^e (e >= 0) or m * 5^-e (e < 0).
  std::vector<std::uint32_t> limbs;  // base 10^9, least significant first
  for (std::uint64_t v = m; v != 0; v /= 1000000000) limbs.push_back(v % 1000000000);
  // Multiplies the whole number in place. A limb times a 32-bit factor plus the carry fits in 64
  // bits. The final carry can exceed one limb, hence the loop that pushes it.
  auto multiply = [&](std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs) {
      const std::uint64_t t = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(t % 1000000000);
      carry = t / 1000000000;
    }
    while (carry != 0) {
      limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000));
      carry /= 1000000000;
    }
  };
  const int k = e < 0 ? -e : 0;
  for (int left = e < 0 ? -e : e; left > 0;) {
    // 5^13 = 1220703125 is the largest power of five that fits in 32 bits, so up to 13 factors go
    // into each pass.
    const int step = left < 13 ? left : 13;
    std::uint32_t factor = 1;
    for (int i = 0; i < step; ++i) factor *= e < 0 ? 5 : 2;
    multiply(factor);
    left -= step;
  }
  std::string text = std::to_string(limbs.back());
  // Lower limbs need their leading zeros back: limbs 1 and 5 stand for 1000000005, not 15. The top
  // limb is non-zero, so the text starts with a significant digit.
  for (int i = static_cast<int>(limbs.size()) - 2; i >= 0; --i) {
    const std::string part = std::to_string(limbs[i]);
    text += std::string(9 - part.size(), '0') + part;
  }
  return {text, static_cast<int>(text.size()) - k};
}

// The first `keep` significant digits of the expansion (zeros past its end), rounded
// half away from zero; may come back one digit longer after a carry.
std::string RoundDigits(const Exact& x, int keep) {
  // Here the value is below a tenth of the last kept place, so it rounds to zero. With keep at 0
  // it may still round up: 0.5 to no decimals has first digit 5 and becomes "1", while 0.4 becomes
  // "0".
  if (keep < 0) return "0";
  std::string r = x.digits.substr(0, keep);
  r.resize(keep, '0');
  const char next = keep < static_cast<int>(x.digits.size()) ? x.digits[keep] : '0';
  // One digit settles it: because the expansion is exact and ties go away from zero, a next digit
  // of 5 or more means at least half. "995" kept to 2 digits turns "99" into "00" and then "100".
  if (next >= '5') {
    int i = keep - 1;
    while (i >= 0 && r[i] == '9') r[i--] = '0';
    if (i < 0) {
      r.insert(r.begin(), '1');
    } else {
      ++r[i];
    }
  }
  return r.empty() ? "0" : r;
}

// Expects a finite value. Zero is answered first because the expansion cannot take it, which also
// drops the sign of -0.0.
std::string ReferenceNumberText(double x) {
  if (x == 0) return "0";
  const Exact exact = ExpandExactly(std::fabs(x));
  std::string d = RoundDigits(exact, 15);
  int e = exact.exponent;
  // A 16th digit appears only when fifteen nines carry, so the digit removed is a zero and the
  // exponent moves up by one. This has to happen before the form is chosen: 999999999999999.5 goes
  // from e = 15 to 16 and is written "1E15".
  if (d.size() == 16) {
    d.pop_back();
    ++e;
  }
  while (d.back() == '0') d.pop_back();
  const int n = static_cast<int>(d.size());
  std::string body;
  if (e >= -3 && e <= 15) {
    if (e <= 0) {
      body = "0." + std::string(-e, '0') + d;
    } else if (n <= e) {
      body = d + std::string(e - n, '0');
    } else {
      body = d.substr(0, e) + "." + d.substr(e);
    }
  } else {
    body = d.substr(0, 1);
    if (n > 1) body += "." + d.substr(1);
    // The exponent belongs to 0.digits, while this form has one digit before the point, so it is
    // one less.
    body += "E" + std::to_string(e - 1);
  }
  return (x < 0 ? "-" : "") + body;
}

// Rounds to an integer count of the last decimal place, then splits that digit string at the
// point. Expects decimals to be zero or more, since the split counts from the end.
std::string ReferenceFixedText(double x, int decimals) {
  if (std::fabs(x) >= 1e15) return ReferenceNumberText(x);
  std::string scaled = "0";  // round(|x| * 10^decimals) as decimal digits
  if (x != 0) {
    const Exact exact = ExpandExactly(std::fabs(x));
    // Digits before the point plus the decimals asked for, capped at 15. For 123456789012.34567
    // with 4 decimals that is min(16, 15) = 15, and the next step pads the one missing place with
    // a zero.
    const int keep = std::min(exact.exponent + decimals, 15);
    scaled = RoundDigits(exact, keep);
    if (keep >= 0) scaled += std::string(exact.exponent - keep + decimals, '0');
  }
  const bool zero = scaled.find_first_not_of('0') == std::string::npos;
  // Ensures at least one digit before the point: 0.05 with 4 decimals is "500", padded to "00500"
  // and split into "0" and "0500".
  if (static_cast<int>(scaled.size()) < decimals + 1)
    scaled.insert(0, decimals + 1 - scaled.size(), '0');
  std::string whole = scaled.substr(0, scaled.size() - decimals);
  // When all digits are zero the search returns npos, and the minimum then leaves a single 0
  // standing.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
  std::string text = (x < 0 && !zero ? "-" : "") + whole;
  if (decimals > 0) text += "." + scaled.substr(scaled.size() - decimals);
  return text;
}

TEST(NumberForms, MatchExactReference) {
  // A fixed seed makes a failure repeat from run to run with the same standard library.
  std::mt19937_64 random(20240601);
  std::vector<double> values;
  // Adds both neighbouring doubles too, so that a value on a tie is tested together with the
  // nearest values on either side of it.
  auto add = [&](double x) {
    values.push_back(x);
    values.push_back(std::nextafter(x, INFINITY));
    values.push_back(std::nextafter(x, -INFINITY));
  };
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random);
  };
  auto integer = [&](std::int64_t lo, std::int64_t hi) {
    return std::uniform_int_distribution<std::int64_t>(lo, hi)(random);
  };
  for (int i = 0; i < 40000; ++i) {  // any finite bit pattern
    double x;
    do {
      // Infinities and NaN have no decimal expansion, so the reference cannot take them.
      x = std::bit_cast<double>(random());
    } while (!std::isfinite(x));
    values.push_back(x);
  }
  for (int i = 0; i < 60000; ++i) {  // coordinates and magnitudes around the switches
    values.push_back(uniform(-500, 500));
    values.push_back((random() & 1 ? -1 : 1) * std::pow(10.0, uniform(-19, 18)));
  }
  for (int i = 0; i < 20000; ++i) {  // few decimals and exact binary ties
    add(static_cast<double>(integer(-1000000, 1000000)) / 32);
    add(static_cast<double>(integer(-100000000, 100000000)) / 10000);
    add(static_cast<double>(integer(-1000000, 1000000)) / 8);
  }
  for (int d = 0; d <= 5; ++d) {  // exact binary ties at the d-th decimal, up to past the cap
    const std::int64_t halves = std::int64_t{2} << d;  // 1/halves has d+1 decimals ending in 5
    const double limit = std::pow(10.0, 15 - d);  // where the 15th digit comes first
    for (int i = 0; i < 4000; ++i) {
      add(static_cast<double>(integer(-100000 * halves, 100000 * halves)) / halves);
      const auto nearLimit = static_cast<std::int64_t>(limit) * halves;  // below 2^53
      // Setting the lowest bit makes the numerator odd, so the fraction cannot reduce and ends
      // exactly half way between two d-th decimals; for d = 2, 3/8 is 0.375.
      add(static_cast<double>(integer(nearLimit - nearLimit / 10, nearLimit + nearLimit / 10) | 1) /
          static_cast<double>(halves));
      add(uniform(0.9, 1.1) * limit * (random() & 1 ? -1 : 1));
    }
    add(limit);
    add(-limit);
  }
  for (int i = 0; i < 10000; ++i) {  // near ties of the d-th decimal and 16th digit
    for (int d = 0; d <= 4; ++d) {
      // Puts a 5 just after the d-th decimal: 1234 with d = 2 gives "12345e-3", or 12.345. Most
      // such values are not exact in binary, so the double lies slightly to one side and the
      // rounding must follow that side.
      const std::string tie =
          std::to_string(integer(-99999999, 99999999)) + "5e-" + std::to_string(d + 1);
      double x = 0;
      std::from_chars(tie.data(), tie.data() + tie.size(), x);
      add(x);
    }
    const std::string tie = std::to_string(integer(100000000000000, 999999999999999)) + "5e" +
                            std::to_string(integer(-40, 40));
    double x = 0;
    std::from_chars(tie.data(), tie.data() + tie.size(), x);
    add(x);
    // Fifteen digits and a half, and below that fourteen digits and a quarter, are exact in a
    // double, so these are true ties at the 16th digit.
    add(static_cast<double>(integer(100000000000000, 999999999999999)) + 0.5);
    add(static_cast<double>(integer(10000000000000, 99999999999999)) + 0.25);
    add(static_cast<double>(integer(100000000000000, 900719925474099) * 10 + 5));
  }

  int failures = 0;
  for (double x : values) {
    const std::string expected = ReferenceNumberText(x);
    const std::string got = NumberText(x);
    // Each mismatch is counted, but only the first 20 across both forms are printed; the final
    // check reports the total.
    if (got != expected && ++failures <= 20)
      ADD_FAILURE() << "NumberText " << Describe(x) << ": " << got << " != " << expected;
    for (int d : {0, 1, 2, 3, 4, 6}) {
      const std::string fixedExpected = ReferenceFixedText(x, d);
      const std::string fixedGot = FixedText(x, d);
      if (fixedGot != fixedExpected && ++failures <= 20)
        ADD_FAILURE() << "FixedText " << Describe(x) << " d=" << d << ": " << fixedGot
                      << " != " << fixedExpected;
    }
  }
  EXPECT_EQ(failures, 0) << "of " << values.size() << " values";
}

// Short decimal texts take a fast path; it must read every text exactly as the correctly
// rounded reader does, up to its bound of 15 digits and past it.
TEST(NumberOrDefault, ShortDecimalsReadAsCorrectlyRounded) {
  std::mt19937_64 random(7);
  for (int i = 0; i < 200000; ++i) {
    const int digits = 1 + static_cast<int>(random() % 18);
    // When this equals digits the loop never reaches it, and the text is a plain integer without a
    // point.
    const int point = static_cast<int>(random() % (digits + 1));
    std::string text = random() % 2 ? "-" : "";
    for (int k = 0; k < digits; ++k) {
      if (k == point) text += '.';
      text += static_cast<char>('0' + random() % 10);
    }
    double expected = 0;
    // Rounding to nearest is symmetric about zero, so reading the magnitude and negating it gives
    // the same double as reading the signed text.
    const std::string_view unsigned_text = std::string_view(text).substr(text[0] == '-' ? 1 : 0);
    std::from_chars(unsigned_text.data(), unsigned_text.data() + unsigned_text.size(), expected);
    if (text[0] == '-') expected = -expected;
    ASSERT_EQ(NumberOrDefault(text, 99.0), expected) << text;
  }
}

}  // namespace
}  // namespace chordwright
