/*
 * Raises the checked-maths errors, setting Fault beside the text so that a catcher can tell the
 * faults apart without comparing strings.
 */
#include "conversion/checked_math.h"

namespace chordwright {

namespace {
[[noreturn]] void Throw(const char* text, MathFault fault) {
  ConversionError e(text);
  e.Fault = fault;
  throw e;
}
}  // namespace

void ThrowInvalidOperation() { Throw(kInvalidOperationText, MathFault::InvalidOperation); }
void ThrowOverflow() { Throw(kOverflowText, MathFault::Overflow); }
void ThrowDivisionByZero() { Throw(kDivisionByZeroText, MathFault::DivisionByZero); }

}  // namespace chordwright
