#include "run/failure_cause.h"

#include <cmath>
#include <limits>
#include <string>

#include "conversion/arc_notes.h"
#include "conversion/number_text.h"
#include "conversion/word_reader.h"

namespace chordwright {

namespace {

// `word` as the source line writes it (the word reader reads upper case): the first
// stretch of the line that matches it but for case, else the word as it is.
std::string AsWritten(std::string_view source, const std::string& word) {
  for (std::size_t at = 0; at + word.size() <= source.size(); ++at) {
    std::size_t i = 0;
    while (i < word.size() && UpperAscii(source[at + i]) == word[i]) ++i;
    if (i == word.size()) return std::string(source.substr(at, word.size()));
  }
  return word;
}

// A word of the line whose value text is not a number (it was read through the filtering
// of non-number characters, or as 0): the first, as written ("F#<_hal[...]>"), or empty.
// Read again only once a line has failed, so the word loop pays nothing for it.
std::string WordWithoutNumber(std::string_view source, const ReadingRules& reading) {
  Line line(reading);
  BeginSourceLine(line, source);
  while (!line.RestIsEmpty()) {
    if (!NextWord(line) || line.WordText.empty()) continue;
    const std::string_view text = line.WordText;
    bool plain = true;
    for (char c : text)
      if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) plain = false;
    if (plain && !std::isnan(NumberOrDefault(text, std::numeric_limits<double>::quiet_NaN()))) continue;
    return AsWritten(source, line.WordLetter + std::string(text));
  }
  return {};
}

}  // namespace

void FindCause(ConversionError& e, const ConversionState& state, std::string_view source, std::int64_t lineNumber) {
  // A reading without the radius form takes no R word, so an arc in the radius form has no
  // centre and its sums have no result.
  if (!state.Run.Reading->RadiusWords && e.Fault == MathFault::InvalidOperation && HasRWord(source)) {
    e.Cause = ErrorCause::RadiusFormInLegacy;
    return;
  }
  if (e.Cause != ErrorCause::None && e.Cause != ErrorCause::ArcWithoutCentre) return;
  if (state.ArcWordsCutByComment == lineNumber && !state.Run.Reading->CommentsBetweenMoveWords) {
    e.Cause = ErrorCause::CommentBetweenArcWords;
    return;
  }
  if (e.Cause != ErrorCause::None) return;
  std::string word;
  try {
    word = WordWithoutNumber(source, *state.Run.Reading);
  } catch (const ConversionError&) {
    return;  // the line fails in reading itself (a number too large): the error says it all
  }
  if (!word.empty()) {
    e.Cause = ErrorCause::ValueNotANumber;
    e.CauseWord = std::move(word);
  }
}

}  // namespace chordwright
