// Whole conversions through the command line, compared byte for byte with expected files.
// Each folder under tests/golden holds input.nc, expected.nc and optionally `args` (the
// command-line options, one per line), `exit` (the expected exit status, default 0) and
// `messages` (texts that standard error must hold, one per line, in this order).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "run_support.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> ReadArgs(const fs::path& path) {
  std::vector<std::string> args;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) args.push_back(line);
  return args;
}

class Golden : public ::testing::TestWithParam<std::string> {};

// What a run of the converter on a folder's input came to.
struct GoldenRun {
  int Exit = 0;
  std::string Output, Told;
};

GoldenRun RunFolder(const fs::path& folder, const std::string& name, std::vector<std::string> extraArgs = {}) {
  const fs::path out = fs::temp_directory_path() / ("cw-golden-" + std::to_string(::getpid()) + "-" + name + ".nc");
  fs::remove(out);
  std::vector<std::string> args = ReadArgs(folder / "args");
  args.insert(args.end(), extraArgs.begin(), extraArgs.end());
  args.push_back((folder / "input.nc").string());
  args.push_back(out.string());
  args.insert(args.begin(), "--quiet");
  const fs::path err = fs::path(out).replace_extension(".err");
  GoldenRun run;
  run.Exit = chordwright::testing::RunConverter(args, err.string());
  run.Output = ReadFile(out);
  run.Told = ReadFile(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

TEST_P(Golden, ConvertsByteForByte) {
  const fs::path folder = fs::path(CHORDWRIGHT_GOLDEN_DIR) / GetParam();
  const int expectedExit = fs::exists(folder / "exit") ? std::stoi(ReadFile(folder / "exit")) : 0;
  const GoldenRun run = RunFolder(folder, GetParam());
  EXPECT_EQ(run.Exit, expectedExit);
  EXPECT_EQ(run.Output, ReadFile(folder / "expected.nc"));
  std::size_t from = 0;
  for (const std::string& message : ReadArgs(folder / "messages")) {
    const std::size_t at = run.Told.find(message, from);
    EXPECT_NE(at, std::string::npos) << "not told (in this order): " << message << "\nstandard error:\n" << run.Told;
    if (at != std::string::npos) from = at + message.size();
  }
}

// One thread or several: the same output and the same messages, byte for byte.
TEST_P(Golden, SameOnEveryNumberOfThreads) {
  const fs::path folder = fs::path(CHORDWRIGHT_GOLDEN_DIR) / GetParam();
  const GoldenRun one = RunFolder(folder, GetParam(), {"--threads=1"});
  EXPECT_EQ(one.Output, ReadFile(folder / "expected.nc"));
  for (const char* threads : {"--threads=2", "--threads=4"}) {
    const GoldenRun many = RunFolder(folder, GetParam(), {threads});
    EXPECT_EQ(many.Exit, one.Exit) << threads;
    EXPECT_EQ(many.Output, one.Output) << threads;
    EXPECT_EQ(many.Told, one.Told) << threads;
  }
}

// In the standard reading every line of the output ends in CR LF, with no blank before it, and
// begins with a command (G, M, T), a block or program number (N, O), a comment ("(" or ";"),
// "%", or as one of the program's own lines begins (a line of bare words, "S8000 M3"); or is
// empty. So no line starts with a word the converter moved there ("F1500 G1 X.."), which a
// printer's firmware would read as no command at all.
TEST_P(Golden, StandardReadingLinesEndInCrLfAndStartWithACommand) {
  const fs::path folder = fs::path(CHORDWRIGHT_GOLDEN_DIR) / GetParam();
  const std::vector<std::string> args = ReadArgs(folder / "args");
  if (std::find(args.begin(), args.end(), "standard") == args.end()) GTEST_SKIP() << "legacy reading";
  std::string starts = "GMTNO(;%";
  const std::string input = ReadFile(folder / "input.nc");
  for (std::size_t at = 0; at < input.size(); at = input.find('\n', at) + 1) {
    const std::size_t first = input.find_first_not_of(" \t", at);
    if (first < input.size() && std::isalpha(static_cast<unsigned char>(input[first])))
      starts.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(input[first]))));
    if (input.find('\n', at) == std::string::npos) break;
  }
  const std::string output = ReadFile(folder / "expected.nc");
  std::size_t number = 1;
  for (std::size_t at = 0; at < output.size(); ++number) {
    const std::size_t end = output.find("\r\n", at);
    ASSERT_NE(end, std::string::npos) << "line " << number << " has no CR LF";
    const std::string line = output.substr(at, end - at);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "line " << number << ": " << line;
    EXPECT_EQ(line.find('\r'), std::string::npos) << "line " << number << ": " << line;
    if (!line.empty()) {
      // A block-deleted line has its command after the slash.
      const char command = line.front() == '/' && line.size() > 1 ? line[1] : line.front();
      EXPECT_NE(starts.find(command), std::string::npos) << "line " << number << ": " << line;
      EXPECT_TRUE(line.back() != ' ' && line.back() != '\t') << "line " << number << ": [" << line << "]";
    }
    at = end + 2;
  }
}

std::vector<std::string> GoldenCases() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(CHORDWRIGHT_GOLDEN_DIR))
    if (entry.is_directory()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

INSTANTIATE_TEST_SUITE_P(Files, Golden, ::testing::ValuesIn(GoldenCases()),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
