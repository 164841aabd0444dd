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

// What the converter can tell of an error's cause, beyond its text: each front end words
// the remedy for it its own way. None for most errors.
enum class ErrorCause : std::uint8_t {
  None,
  ArcFitsIncrementalCentres,  // an arc misread: its centre words are relative to its start
  ArcFitsAbsoluteCentres,     // an arc misread: its centre words are absolute
};

// An error that ends a run. A run that ends while converting a line gives the error its
// Place (set by ConvertLines) and the notes for the user gathered until then in
// Diagnostics; errors of loading and saving have neither.
struct ConversionError : std::runtime_error {
  explicit ConversionError(const std::string& text, ErrorCause cause = ErrorCause::None)
      : std::runtime_error(text), Cause(cause) {}
  std::optional<ErrorPlace> Place;
  std::vector<std::string> Diagnostics;
  ErrorCause Cause = ErrorCause::None;
};

}  // namespace chordwright
