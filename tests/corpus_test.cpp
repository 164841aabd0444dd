// Every program of the shared corpus (real programs by others, kept outside the project)
// converts in both readings to one of the known endings, never a crash. Skipped when the
// corpus is absent.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <iostream>
#include <regex>

#include "run/driver.h"
#include "run/text_lines.h"
#include "test_support.h"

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
      "has no centre: give I, J, K or R|"
      "ends [0-9]+\\.[0-9]{4} mm off its circle \\(radius [0-9]+\\.[0-9]{4} at its start, [0-9]+\\.[0-9]{4} at its "
      "end\\): more than a controller accepts|"
      "ends [0-9]+\\.[0-9]{4} mm off its circle, but fits it with "
      "(incremental|absolute) arc centres)");
  static const std::regex drillingCycle("Drilling cycle G[0-9]+ on line [0-9]+: .+");
  static const std::regex changesReading("G[0-9.]+ is not supported: it changes how the program's coordinates are read");
  static const std::regex notAWord("'[^']+' is not a G-code word");
  return text == "Invalid floating point operation" || text == "Floating point division by zero" ||
         text == "Floating point overflow" || text == "Out of memory" ||
         text == "Parameters, expressions and subroutines are not supported" || std::regex_match(text, arcLimits) ||
         std::regex_match(text, drillingCycle) || std::regex_match(text, changesReading) ||
         std::regex_match(text, notAWord);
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


// What a program says beyond its moves, for comparing a program with its conversion: its
// comments as written, its M words by number, and how much filament its E words push out.
struct ProgramFacts {
  std::map<std::string, int> Comments;
  std::map<double, int> MWords;
  double Extruded = 0.0;  // mm: the sum of E's steps, absolute (M82) or relative (M83)
};

ProgramFacts FactsOf(const std::string& text) {
  ProgramFacts facts;
  bool relative = false;
  double e = 0.0;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // The words, and the comments taken out of them.
    std::string words;
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == ';') {
        ++facts.Comments[line.substr(i)];
        break;
      }
      if (line[i] == '(') {
        const std::size_t close = line.find(')', i);
        const std::size_t stop = close == std::string::npos ? line.size() : close + 1;
        ++facts.Comments[line.substr(i, stop - i)];
        i = stop - 1;
        words.push_back(' ');
        continue;
      }
      words.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(line[i]))));
    }
    bool move = false, g92 = false, eGiven = false;
    double eValue = 0.0;
    for (std::size_t i = 0; i < words.size(); ++i) {
      const char letter = words[i];
      if (letter < 'A' || letter > 'Z') continue;
      std::size_t k = i + 1;
      while (k < words.size() && words[k] == ' ') ++k;
      std::size_t n = k;
      while (n < words.size() && (std::isdigit(static_cast<unsigned char>(words[n])) || words[n] == '.' ||
                                  words[n] == '-' || words[n] == '+'))
        ++n;
      if (n == k) continue;
      const double value = std::strtod(words.substr(k, n - k).c_str(), nullptr);
      if (letter == 'M') {
        ++facts.MWords[value];
        if (value == 82.0) relative = false;
        if (value == 83.0) relative = true;
        if (value != 82.0 && value != 83.0 && !(value >= 0 && value <= 9) && value != 30.0) break;  // the rest is its own
      }
      if (letter == 'G') {
        move = move || value == 0.0 || value == 1.0 || value == 2.0 || value == 3.0;
        g92 = g92 || value == 92.0;
      }
      if (letter == 'E') {
        eGiven = true;
        eValue = value;
      }
      i = n - 1;
    }
    if (!eGiven) continue;
    if (g92) {
      e = eValue;
    } else if (move) {
      facts.Extruded += relative ? eValue : eValue - e;
      e = relative ? e + eValue : eValue;
    }
  }
  return facts;
}

// In the standard reading a program that converts keeps every comment as written and every M
// code, and a printer program pushes out the same filament.
TEST(Corpus, StandardReadingKeepsCommentsMCodesAndExtrusion) {
  if (!fs::is_directory(kCorpus)) GTEST_SKIP() << "no corpus at " << kCorpus;
  int compared = 0, printers = 0;
  for (const fs::path& file : CorpusPrograms()) {
    std::ifstream in(file, std::ios::binary);
    const std::string source((std::istreambuf_iterator<char>(in)), {});
    ConversionSettings settings;
    settings.Reading = ReadingMode::Standard;
    std::string output;
    try {
      output = ConvertLines(SplitLines(source), settings, {}).Body;
    } catch (const ConversionError&) {
      continue;  // refused: the other test says why it may be
    }
    const ProgramFacts before = FactsOf(source), after = FactsOf(output);
    for (const auto& [comment, count] : before.Comments)
      EXPECT_GE(after.Comments.count(comment) ? after.Comments.at(comment) : 0, count)
          << file.filename() << ": comment " << comment;
    for (const auto& [code, count] : before.MWords)
      EXPECT_EQ(after.MWords.count(code) ? after.MWords.at(code) : 0, count) << file.filename() << ": M" << code;
    EXPECT_NEAR(after.Extruded, before.Extruded, 1e-3) << file.filename();
    ++compared;
    if (before.Extruded != 0.0) ++printers;
  }
  std::cout << "[ corpus   ] " << compared << " programs compared, " << printers << " of them extruding\n";
  EXPECT_GT(printers, 0);
}

}  // namespace
}  // namespace chordwright
