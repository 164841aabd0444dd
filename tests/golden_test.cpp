// Whole conversions through the command line, compared byte for byte with expected files.
// Each folder under tests/golden holds input.nc, expected.nc and optionally `args` (the
// command-line options, one per line) and `exit` (the expected exit status, default 0).
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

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

// Runs the converter without a shell; returns its exit status.
int RunConverter(std::vector<std::string> args) {
  args.insert(args.begin(), CHORDWRIGHT_CONVERT);
  args.insert(args.begin() + 1, "--quiet");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    std::freopen("/dev/null", "w", stderr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
  EXPECT_EQ(RunConverter(args), expectedExit);
  EXPECT_EQ(ReadFile(out), ReadFile(folder / "expected.nc"));
  fs::remove(out);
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
