// Every program of the shared corpus (real programs by others, kept outside the project)
// converts in both readings to one of the known endings, never a crash. Skipped when the
// corpus is absent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <regex>

#include "run/driver.h"

namespace chordwright {
namespace {

namespace fs = std::filesystem;

const fs::path kCorpus = fs::path(CHORDWRIGHT_SOURCE_DIR) / ".." / "shared" / "corpus";

// Keeps the last status text and the error text of a run.
struct Ending : FrontEnd {
  void SetStatus(std::string_view t) override { status = t; }
  void RepaintStatus() override {}
  void RepaintWindow() override {}
  void ShowWarning(std::string_view t) override { error = t; }
  void ShowError(std::string_view t, const std::optional<ErrorPlace>&, const ConversionError*) override { error = t; }
  void SetControlsEnabled(bool) override {}
  void OpenFile(const std::string&) override {}
  std::string status, error;
};

bool IsKnownError(const std::string& text) {
  static const std::regex arcLimits(
      "Arc on line [0-9]+ (needs more than [0-9]+ segments|"
      "has a radius too small to reach its end point|"
      "starts where the program has not set its position|"
      "ends [0-9]+\\.[0-9]{4} mm off its circle, but fits it with "
      "(incremental|absolute) arc centres)");
  static const std::regex drillingCycle("Drilling cycle G[0-9]+ on line [0-9]+: .+");
  static const std::regex changesReading("G[0-9.]+ is not supported: it changes how the program's coordinates are read");
  return text == "Invalid floating point operation" || text == "Floating point division by zero" ||
         text == "Floating point overflow" || text == "Out of memory" ||
         text == "Parameters, expressions and subroutines are not supported" || std::regex_match(text, arcLimits) ||
         std::regex_match(text, drillingCycle) || std::regex_match(text, changesReading);
}

std::vector<fs::path> CorpusPrograms() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kCorpus))
    if (entry.is_regular_file() && entry.path().extension() != ".md") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Corpus, EveryProgramEndsKnownInBothReadings) {
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  const std::vector<fs::path> files = CorpusPrograms();
  ASSERT_FALSE(files.empty());
  const fs::path out = fs::temp_directory_path() / ("cw-corpus-" + std::to_string(::getpid()) + ".nc");
  for (ReadingMode reading : {ReadingMode::Legacy, ReadingMode::Standard}) {
    const char* name = reading == ReadingMode::Legacy ? "legacy" : "standard";
    int withoutError = 0;
    for (const fs::path& file : files) {
      fs::remove(out);
      ConversionRequest request;
      request.InputPath = file.string();
      request.OutputPath = out.string();
      request.Settings.Reading = reading;
      Ending ending;
      const RunOutcome outcome = RunConversion(ending, request);
      // Comments between an arc's words ("G17 G2 (270 360) I0 J7 ..."): the standard reading
      // reads them as controllers do.
      if (reading == ReadingMode::Standard && file.filename() == "linuxcnc-tort.ngc") {
        EXPECT_NE(outcome, RunOutcome::Failed) << file.filename() << ": " << ending.error;
      }
      if (outcome == RunOutcome::Failed) {
        EXPECT_TRUE(IsKnownError(ending.error)) << name << " " << file.filename() << ": " << ending.error;
        EXPECT_FALSE(fs::exists(out)) << name << " " << file.filename();
      } else {
        EXPECT_TRUE(ending.status.starts_with("Finished") ||
                    ending.status == "Unknown Codes encountered, please check file")
            << name << " " << file.filename() << ": " << ending.status;
        ++withoutError;
      }
    }
    fs::remove(out);
    std::cout << "[ corpus   ] " << name << " reading: " << withoutError << " of " << files.size()
              << " programs convert without error\n";
    RecordProperty(std::string(name) + "_without_error", withoutError);
  }
}

}  // namespace
}  // namespace chordwright
