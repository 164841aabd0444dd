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

TEST_P(Golden, ConvertsByteForByte) {
  const fs::path folder = fs::path(CHORDWRIGHT_GOLDEN_DIR) / GetParam();
  const fs::path out = fs::temp_directory_path() / ("cw-golden-" + std::to_string(::getpid()) + "-" + GetParam() + ".nc");
  fs::remove(out);
  std::vector<std::string> args = ReadArgs(folder / "args");
  args.push_back((folder / "input.nc").string());
  args.push_back(out.string());
  const int expectedExit = fs::exists(folder / "exit") ? std::stoi(ReadFile(folder / "exit")) : 0;
  args.insert(args.begin(), "--quiet");
  const fs::path err = fs::path(out).replace_extension(".err");
  EXPECT_EQ(chordwright::testing::RunConverter(args, err.string()), expectedExit);
  EXPECT_EQ(ReadFile(out), ReadFile(folder / "expected.nc"));
  const std::string told = ReadFile(err);
  std::size_t from = 0;
  for (const std::string& message : ReadArgs(folder / "messages")) {
    const std::size_t at = told.find(message, from);
    EXPECT_NE(at, std::string::npos) << "not told (in this order): " << message << "\nstandard error:\n" << told;
    if (at != std::string::npos) from = at + message.size();
  }
  fs::remove(out);
  fs::remove(err);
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
