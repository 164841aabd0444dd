// The error that ends a run, and where it arose.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "conversion/arc_notes.h"

namespace chordwright {

// Where an error that ended a run arose: the 1-based source line and the line as it was
// loaded (before normalisation).
struct ErrorPlace {
  std::int64_t LineNumber = 0;
  std::string SourceText;
};

// Why a run ended, where the converter can tell; the words for the user come from
// CauseText (conversion/error_causes.h).
enum class ErrorCause : std::uint8_t {
  None,
  ArcWithoutCentre,       // an arc with none of I, J, K or R
  CommentBetweenArcWords, // legacy reading: a comment cut the arc's words short
  ValueNotANumber,        // a word's value text is not a number (CauseWord, CauseText)
  RadiusFormInLegacy,     // an R arc in the legacy reading
  TooManySegments,        // the limits made the arc need more segments than allowed
  DeviationNeedsTooManySegments, // the same, with the max deviation deciding the count
  FitsIncrementalCentres, // an arc off its circle that fits it with incremental centres
  FitsAbsoluteCentres,    // the same with absolute centres
  ParametersOrSubroutine, // a parameter, an expression or an O-word control (CauseWord)
  ArcStartNotSet,         // an arc from a position the program has not set
  ChangesReading,         // a code that changes how later words are read (G7, G16, ...)
  NotAWord,               // a letter without a number ("Post"): the error's own text says it
  UnitsOrLatheCycle,      // G70 or G71 without P or Q: units on old controllers, a lathe cycle on others
};

// The fault of checked maths (conversion/checked_math.h) that raised an error, if one did.
enum class MathFault : std::uint8_t { None, InvalidOperation, Overflow, DivisionByZero };

// An error that ends a run. A run that ends while converting a line gives the error its
// Place (set by ConvertLines) and the notes for the user gathered until then in Notes;
// errors of loading and saving have neither, but may have the system's reason for the
// failure (as strerror gives it: "No space left on device"), kept apart from the text so
// that each front end words it its own way.
struct ConversionError : std::runtime_error {
  explicit ConversionError(const std::string& text, ErrorCause cause = ErrorCause::None)
      : std::runtime_error(text), Cause(cause) {}
  std::optional<ErrorPlace> Place;
  std::vector<Note> Notes;
  ErrorCause Cause = ErrorCause::None;
  MathFault Fault = MathFault::None;
  std::string CauseWord;      // ValueNotANumber, ParametersOrSubroutine: the word as written, such as "J-1.-11"
  std::string SystemReason;   // strerror of a failed file operation, empty otherwise
};

}  // namespace chordwright
