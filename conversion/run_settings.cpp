#include "conversion/run_settings.h"

#include "conversion/checked_math.h"
#include "conversion/number_text.h"

namespace chordwright {

namespace {

constexpr double kPi = 3.141592653589793;

struct ReadingName {
  ReadingMode Reading;
  const char* Name;  // in lower case
};
constexpr ReadingName kReadingNames[] = {{ReadingMode::Legacy, "legacy"}, {ReadingMode::Standard, "standard"}};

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

}  // namespace

RunSettings RunSettingsFrom(const ConversionSettings& settings) {
  RunSettings run;
  run.Reading = settings.Reading;
  run.MaxSegmentLength = NumberOrDefault(settings.MaxSegmentLengthText, kFallbackMaxSegmentLength);
  run.MaxSegmentAngle = Mul(Mul(NumberOrDefault(settings.MaxAngleText, kFallbackMaxAngle), kPi), 1.0 / 180.0);
  run.SegmentBound = settings.SegmentBound;
  run.IncrementalArcCentresAtStart = settings.ArcCentres == ArcCentreStart::FromReading
                                         ? settings.Reading == ReadingMode::Standard
                                         : settings.ArcCentres == ArcCentreStart::Incremental;
  return run;
}

double MaxAngleDegrees(const RunSettings& run) { return Mul(Mul(run.MaxSegmentAngle, 180.0), 1.0 / kPi); }

std::optional<ReadingMode> ReadingFromText(std::string_view text, NameForm form) {
  for (const ReadingName& n : kReadingNames)
    if (text == InForm(n.Name, form)) return n.Reading;
  return std::nullopt;
}

std::string ReadingText(ReadingMode reading, NameForm form) {
  for (const ReadingName& n : kReadingNames)
    if (n.Reading == reading) return InForm(n.Name, form);
  return {};
}

std::optional<ArcCentreStart> ArcCentresFromText(std::string_view text, NameForm form) {
  for (const ArcCentresName& n : kArcCentresNames)
    if (text == InForm(n.Name, form)) return n.Centres;
  return std::nullopt;
}

}  // namespace chordwright
