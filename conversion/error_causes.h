// What a run's end and its unknown codes mean, in words for the user: the same texts for
// every front end, but for the remedies that name an option or setting, which each front
// end words in its own vocabulary ("--reading standard", "the Standard reading").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/conversion_error.h"

namespace chordwright {

// Why the error arose, in words ("the arc has no centre words (no I, J, K or R)"); empty
// when the converter cannot tell.
std::string CauseText(const ConversionError& error);

// What the user can do about an error's cause.
enum class Remedy : std::uint8_t {
  None,
  GiveArcCentre,
  MoveComment,
  WritePlainNumber,
  MoveToArcStart,
  PlainNumbers,
  // Those that name an option or setting, for the front end to word:
  StandardReading,                      // the standard reading
  RaiseSegmentLimits,                   // a longer max segment length or a larger max angle
  RaiseDeviationLimit,                  // a larger max deviation
  StandardReadingOrIncrementalCentres,  // the standard reading, or incremental arc centres
  AbsoluteCentres,                      // absolute arc centres
};
Remedy RemedyFor(const ConversionError& error);
// The words of a remedy that names no setting ("move the comment to the end of the line");
// empty for the others and for None.
std::string RemedyText(Remedy remedy);

// A code or letter kept in the output as a comment because the converter does not know
// it: "G28", "M7", or a letter alone ("E") for words whose letter no handler takes.
struct UnknownCodeUse {
  std::string Code;
  std::int64_t FirstLine = 0;  // 1-based source lines
  std::int64_t LastLine = 0;
  std::int64_t Count = 0;  // words
};

// "unknown codes: G28 (line 51), E (lines 12-890, 1,204 words)"; empty for none.
std::string UnknownCodesText(const std::vector<UnknownCodeUse>& codes);

}  // namespace chordwright
