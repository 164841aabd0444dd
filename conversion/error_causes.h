// What a run's end and its unknown codes mean, in words for the user: the same texts for
// every front end, each in its own vocabulary where a remedy names a setting.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "conversion/conversion_error.h"
#include "conversion/run_settings.h"

namespace chordwright {

// Why the error arose, in words ("the arc has no centre words (no I, J, K or R)"); empty
// when the converter cannot tell.
std::string CauseText(const ConversionError& error);
// What to do about it, naming the options (CommandLine) or the window's settings
// (SettingsFile); empty when there is nothing to say.
std::string RemedyText(const ConversionError& error, NameForm form);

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
