// The error that ends a run, and where it arose.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace chordwright {

// Where an error that ended a run arose: the 1-based source line and the line as it was
// loaded (before normalisation).
struct ErrorPlace {
  std::int64_t LineNumber = 0;
  std::string SourceText;
};

// An error that ends a run. A run that ends while converting a line gives the error its
// Place (set by ConvertLines) and the notes for the user gathered until then in
// Diagnostics; errors of loading and saving have neither, but may have the system's reason
// for the failure (as strerror gives it: "No space left on device"), kept apart from the
// text so that each front end words it its own way.
struct ConversionError : std::runtime_error {
  explicit ConversionError(const std::string& text) : std::runtime_error(text) {}
  std::optional<ErrorPlace> Place;
  std::vector<std::string> Diagnostics;
  std::string SystemReason;
};

}  // namespace chordwright
