// Checked floating-point arithmetic. C++ does not trap floating-point faults, so every
// operation whose fault must end a conversion goes through these helpers, which throw
// ConversionError with the texts users have always seen:
//   finite nonzero / 0             -> "Floating point division by zero"
//   0/0, sqrt(-1), any NaN result  -> "Invalid floating point operation"
//   a result that overflows to inf -> "Floating point overflow"
// The first failing operation decides the text.
#pragma once

#include <cmath>
#include <cstdint>

#include "conversion/conversion_error.h"

namespace chordwright {

inline constexpr const char* kDivisionByZeroText = "Floating point division by zero";
inline constexpr const char* kInvalidOperationText = "Invalid floating point operation";
inline constexpr const char* kOverflowText = "Floating point overflow";
inline constexpr const char* kOutOfMemoryText = "Out of memory";

[[noreturn]] void ThrowInvalidOperation();
[[noreturn]] void ThrowOverflow();
[[noreturn]] void ThrowDivisionByZero();

// Values are finite on entry (nothing that reads as a number is infinite or NaN), so
// only the result needs looking at.
inline double CheckResult(double r) {
  if (std::isfinite(r)) [[likely]]
    return r;
  if (std::isnan(r)) ThrowInvalidOperation();
  ThrowOverflow();
}

inline double Add(double a, double b) { return CheckResult(a + b); }
inline double Sub(double a, double b) { return CheckResult(a - b); }
inline double Mul(double a, double b) { return CheckResult(a * b); }
inline double Square(double a) { return CheckResult(a * a); }
inline double Div(double a, double b) {
  if (b == 0.0) [[unlikely]] {
    if (a == 0.0 || std::isnan(a)) ThrowInvalidOperation();
    ThrowDivisionByZero();
  }
  return CheckResult(a / b);
}
inline double Sqrt(double a) {
  if (a < 0.0) [[unlikely]] ThrowInvalidOperation();
  return CheckResult(std::sqrt(a));
}

// Truncation toward zero to a 32-bit signed integer, saturating at the range limits.
inline std::int32_t TruncToInt32(double x) {
  if (std::isnan(x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(x);
}

}  // namespace chordwright
