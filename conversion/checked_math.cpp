#include "conversion/checked_math.h"

namespace chordwright {

void ThrowInvalidOperation() { throw ConversionError(kInvalidOperationText); }
void ThrowOverflow() { throw ConversionError(kOverflowText); }
void ThrowDivisionByZero() { throw ConversionError(kDivisionByZeroText); }

}  // namespace chordwright
