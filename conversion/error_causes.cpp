/*
 * Turns a conversion error's cause into an explanation and a remedy, and the recorded uses of
 * unhandled codes into one-line summaries. The error side is three stateless switches: CauseText
 * words the cause, RemedyFor maps it to a Remedy, and RemedyText words that remedy where no
 * setting has to be named. On the summary side, NotePassedThrough builds up the caller's list one
 * use at a time and PassedThroughText prints it, relying on the counts kept there, while
 * UnknownCodesText prints a list that is counted elsewhere.
 */
#include "conversion/error_causes.h"

#include <algorithm>

#include "conversion/run_figures.h"

namespace chordwright {

// The switch has no default label, so a compiler that checks enum switches can report a cause
// added without a decision here. Causes listed without a text break out to the empty string.
std::string CauseText(const ConversionError& error) {
  switch (error.Cause) {
    case ErrorCause::ArcWithoutCentre:
      return "the arc has no centre words (no I, J, K or R)";
    case ErrorCause::CommentBetweenArcWords:
      return "a comment stands between the arc's words, and the legacy reading ends an arc's words at a comment";
    case ErrorCause::ValueNotANumber:
      return "the word " + error.CauseWord + " has a value that is not a number (expressions and parameters are "
             "not read)";
    case ErrorCause::RadiusFormInLegacy:
      return "the arc is in the radius form (R), which the legacy reading does not read";
    case ErrorCause::TooManySegments:
      return "the limits make this arc need more segments than the converter writes for one arc";
    case ErrorCause::DeviationNeedsTooManySegments:
      return "the max deviation makes this arc need more segments than the converter writes for one arc";
    case ErrorCause::ParametersOrSubroutine:
      return error.CauseWord +
             " uses a parameter, an expression or a subroutine, and the converter reads plain numbers only";
    case ErrorCause::ArcStartNotSet:
      return "no move before the arc named both axes of its plane, or a code before it (G28, G30, G10, G38, "
             "G92.1, ...) left the position unknown";
    case ErrorCause::ChangesReading:
      return "the converter writes the coordinates as the program gives them and cannot follow a code that "
             "changes how they are read";
    case ErrorCause::UnitsOrLatheCycle:
      return "the standard reading passes G70 and G71 through as lathe cycles, which take P and Q";
    case ErrorCause::FitsIncrementalCentres:  // the error's own text says it
    case ErrorCause::FitsAbsoluteCentres:
    case ErrorCause::NotAWord:
    case ErrorCause::None:
      break;
  }
  return {};
}

// Having a text and having a remedy are independent: ChangesReading has a cause text but no
// remedy, while FitsIncrementalCentres and FitsAbsoluteCentres have a remedy but no cause text. A
// caller has to test the two separately.
Remedy RemedyFor(const ConversionError& error) {
  switch (error.Cause) {
    case ErrorCause::ArcWithoutCentre:
      return Remedy::GiveArcCentre;
    case ErrorCause::CommentBetweenArcWords:
      return Remedy::MoveComment;
    case ErrorCause::ValueNotANumber:
      return Remedy::WritePlainNumber;
    case ErrorCause::RadiusFormInLegacy:
      return Remedy::StandardReading;
    case ErrorCause::ArcStartNotSet:
      return Remedy::MoveToArcStart;
    case ErrorCause::TooManySegments:
      return Remedy::RaiseSegmentLimits;
    case ErrorCause::DeviationNeedsTooManySegments:
      return Remedy::RaiseDeviationLimit;
    case ErrorCause::ParametersOrSubroutine:
      return Remedy::PlainNumbers;
    case ErrorCause::FitsIncrementalCentres:
      return Remedy::StandardReadingOrIncrementalCentres;
    case ErrorCause::FitsAbsoluteCentres:
      return Remedy::AbsoluteCentres;
    case ErrorCause::UnitsOrLatheCycle:
      return Remedy::LegacyReading;
    case ErrorCause::ChangesReading:  // the program must be written without it
    case ErrorCause::NotAWord:
    case ErrorCause::None:
      break;
  }
  return Remedy::None;
}

std::string RemedyText(Remedy remedy) {
  switch (remedy) {
    case Remedy::GiveArcCentre:
      return "give the arc its centre with I, J or K, or write it as a straight move";
    case Remedy::MoveComment:
      return "move the comment to the end of the line";
    case Remedy::WritePlainNumber:
      return "write the value as a plain number";
    case Remedy::MoveToArcStart:
      return "move to the arc's start point before the arc";
    case Remedy::PlainNumbers:
      return "write the program with plain numbers, for example by posting it again without macros";
    // Empty text for these does not mean there is nothing to do, except for None: the front end
    // has to supply the wording itself.
    case Remedy::StandardReading:
    case Remedy::LegacyReading:
    case Remedy::RaiseSegmentLimits:
    case Remedy::RaiseDeviationLimit:
    case Remedy::StandardReadingOrIncrementalCentres:
    case Remedy::AbsoluteCentres:
    case Remedy::None:
      break;
  }
  return {};
}

std::string UnknownCodesText(const std::vector<UnknownCodeUse>& codes) {
  if (codes.empty()) return {};
  std::string text = "unknown codes: ";
  bool first = true;
  for (const UnknownCodeUse& use : codes) {
    if (!first) text += ", ";
    first = false;
    text += use.Code;
    if (use.FirstLine == use.LastLine)
      text += " (line " + std::to_string(use.FirstLine);
    else
      text += " (lines " + std::to_string(use.FirstLine) + "-" + std::to_string(use.LastLine);
    if (use.Count > 1) text += ", " + GroupedDigits(use.Count) + " words";
    text += ")";
  }
  return text;
}

void NotePassedThrough(std::vector<PassedThroughUse>& uses, std::string code, std::int64_t sourceLine) {
  for (PassedThroughUse& use : uses) {
    if (use.Code != code) continue;
    if (use.LastLine == sourceLine) return;  // lines come in order: a line counts once
    use.LastLine = sourceLine;
    ++use.LineCount;
    // LineCount goes on rising once Lines is full; PassedThroughText needs that difference for its
    // "and N more".
    if (use.Lines.size() < kMostListedLines) use.Lines.push_back(sourceLine);
    return;
  }
  // The braces fill the members in declaration order (Code, Lines, LineCount, LastLine), so this
  // line must change along with the struct.
  uses.push_back({std::move(code), {sourceLine}, 1, sourceLine});
}

std::string PassedThroughText(const std::vector<PassedThroughUse>& uses) {
  if (uses.empty()) return {};
  std::string text = "passed through as written: ";
  const std::size_t listed = std::min(uses.size(), kMostListedPassedCodes);
  for (std::size_t i = 0; i < listed; ++i) {
    const PassedThroughUse& use = uses[i];
    if (i) text += ", ";
    text += use.Code;
    text += use.LineCount == 1 ? " (line " : " (lines ";
    for (std::size_t k = 0; k < use.Lines.size(); ++k) {
      if (k) text += ", ";
      text += std::to_string(use.Lines[k]);
    }
    // A code on seven lines has five in Lines and a LineCount of 7, so the text ends in "and 2
    // more". The cast keeps the subtraction signed.
    const std::int64_t more = use.LineCount - static_cast<std::int64_t>(use.Lines.size());
    if (more > 0) text += " and " + GroupedDigits(more) + " more";
    text += ")";
  }
  // With 23 codes, 20 are listed and " and 3 more" follows.
  if (uses.size() > listed) text += " and " + GroupedDigits(static_cast<std::int64_t>(uses.size() - listed)) + " more";
  return text;
}

}  // namespace chordwright
