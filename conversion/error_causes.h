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
  LegacyReading,                        // the legacy reading, for an old program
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

// A code or letter the converter does not handle, written as the program has it: "G28",
// "M104", "M862.3", or a letter alone ("Q") written in place.
struct PassedThroughUse {
  std::string Code;
  std::vector<std::int64_t> Lines;  // the first kMostListedLines lines it is on, 1-based
  std::int64_t LineCount = 0;       // every line it is on
  std::int64_t LastLine = 0;
  bool operator==(const PassedThroughUse&) const = default;
};
inline constexpr std::size_t kMostListedLines = 5;
inline constexpr std::size_t kMostListedPassedCodes = 20;

// Counts `code` on `sourceLine` (once a line), in the order the codes are first met.
void NotePassedThrough(std::vector<PassedThroughUse>& uses, std::string code, std::int64_t sourceLine);

// "passed through as written: G28 (lines 3, 40), M104 (line 7), Q (line 12)": at most 20
// codes, then "and N more"; at most 5 lines a code, then "and N more". Empty for none.
std::string PassedThroughText(const std::vector<PassedThroughUse>& uses);

}  // namespace chordwright
