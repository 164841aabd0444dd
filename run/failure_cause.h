// What the converter can tell of why a line failed, found once the line has failed, so that
// the word loop pays nothing for it.
#pragma once

#include <cstdint>
#include <string_view>

#include "conversion/conversion_error.h"
#include "conversion/conversion_state.h"

namespace chordwright {

// Sets the error's Cause (and CauseWord) when the handler that threw did not: a comment
// that cut an arc's words short, a value that is not a number, an arc in the radius form
// in the legacy reading.
void FindCause(ConversionError& e, const ConversionState& state, std::string_view source, std::int64_t lineNumber);

}  // namespace chordwright
