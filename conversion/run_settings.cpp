/*
 * Turns the settings' limit texts into the numbers a run works with, and names into enum values
 * and back. LimitTextProblem reports a bad limit and RunSettingsFrom throws for it; both go by
 * IsPositiveNumberText, so they agree on what a number looks like. They differ on an empty
 * required limit, which only RunSettingsFrom refuses.
 */
#include "conversion/run_settings.h"

#include <cmath>

#include "conversion/checked_math.h"
#include "conversion/number_text.h"

namespace chordwright {

namespace {

constexpr double kPi = 3.141592653589793;

struct ArcCentresName {
  ArcCentreStart Centres;
  const char* Name;
};
constexpr ArcCentresName kArcCentresNames[] = {{ArcCentreStart::Absolute, "absolute"},
                                               {ArcCentreStart::Incremental, "incremental"}};

std::string InForm(std::string_view name, NameForm form) {
  std::string text(name);
  if (form == NameForm::SettingsFile && !text.empty() && text[0] >= 'a' && text[0] <= 'z')
    text[0] = static_cast<char>(text[0] - 32);
  return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The value of a limit text, which must be a positive number.
double LimitValue(std::string_view text, const char* refusal) {
  // Checked first, since NumberOrDefault gives 0.0 for a text it cannot use, and that would pass
  // on as a limit.
  if (!IsPositiveNumberText(text)) throw ConversionError(refusal);
  return NumberOrDefault(text, 0.0);
}

}  // namespace

// Takes digits with at most one point and an optional exponent, and nothing after them: "5.", ".5"
// and "1e-3" pass, while "+5", "1,5", "." and "1e" fail. Zero fails at the end, as does a value
// too large for a double.
bool IsPositiveNumberText(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.')
    for (++i; i < text.size() && IsDigit(text[i]); ++i) ++digits;
  if (digits == 0) return false;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  if (i != text.size()) return false;
  // The reading of the form above gives the fallback only for a value beyond a double.
  const double value = NumberOrDefault(text, 0.0);
  return std::isfinite(value) && value > 0.0;
}

std::optional<std::string> LimitTextProblem(const ConversionSettings& settings) {
  // One empty text silences the other checks too: a bad angle goes unreported while the segment
  // length is empty.
  if (settings.MaxSegmentLengthText.empty() || settings.MaxAngleText.empty()) return std::nullopt;
  if (!IsPositiveNumberText(settings.MaxSegmentLengthText)) return kMaxSegmentLengthRefusal;
  if (!IsPositiveNumberText(settings.MaxAngleText)) return kMaxAngleRefusal;
  if (!settings.MaxDeviationText.empty() && !IsPositiveNumberText(settings.MaxDeviationText))
    return kMaxDeviationRefusal;
  return std::nullopt;
}

// The comma must be in the limit that `problem` is about: an angle of "1,5" does not count when
// the segment length was refused.
bool RefusedForDecimalComma(const ConversionSettings& settings, std::string_view problem) {
  const struct {
    const char* Refusal;
    const std::string& Text;
  } limits[] = {{kMaxSegmentLengthRefusal, settings.MaxSegmentLengthText},
                {kMaxAngleRefusal, settings.MaxAngleText},
                {kMaxDeviationRefusal, settings.MaxDeviationText}};
  for (const auto& limit : limits)
    if (problem == limit.Refusal && limit.Text.find(',') != std::string::npos) return true;
  return false;
}

RunSettings RunSettingsFrom(const ConversionSettings& settings) {
  RunSettings run;
  // Set before the arc centres below, which read it when the settings leave them to the reading.
  run.Reading = &ReadingOf(settings.Reading);
  run.MaxSegmentLength = LimitValue(settings.MaxSegmentLengthText, kMaxSegmentLengthRefusal);
  run.MaxSegmentAngle = Mul(Mul(LimitValue(settings.MaxAngleText, kMaxAngleRefusal), kPi), 1.0 / 180.0);
  if (!settings.MaxDeviationText.empty())
    run.MaxDeviation = LimitValue(settings.MaxDeviationText, kMaxDeviationRefusal);
  run.SegmentBound = settings.SegmentBound;
  run.PeckBound = settings.PeckBound;
  run.IncrementalArcCentresAtStart = settings.ArcCentres == ArcCentreStart::FromReading
                                         ? run.Reading->IncrementalArcCentres
                                         : settings.ArcCentres == ArcCentreStart::Incremental;
  return run;
}

// Undoes the conversion in RunSettingsFrom; rounding can leave a tiny difference from the degrees
// typed.
double MaxAngleDegrees(const RunSettings& run) { return Mul(Mul(run.MaxSegmentAngle, 180.0), 1.0 / kPi); }

std::optional<ReadingMode> ReadingFromText(std::string_view text, NameForm form) {
  for (const ReadingRules& r : kReadings)
    if (text == InForm(r.Name, form)) return r.Mode;
  return std::nullopt;
}

std::string ReadingText(ReadingMode reading, NameForm form) {
  return InForm(ReadingOf(reading).Name, form);
}

// The match is exact, case included: the settings file's form takes "Incremental" but not
// "incremental". ArcCentreStart::FromReading is not in the table, so no text gives it.
std::optional<ArcCentreStart> ArcCentresFromText(std::string_view text, NameForm form) {
  for (const ArcCentresName& n : kArcCentresNames)
    if (text == InForm(n.Name, form)) return n.Centres;
  return std::nullopt;
}

}  // namespace chordwright
