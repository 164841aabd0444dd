// Bad input, extreme limits and file-system faults, through the command-line converter.
// Every case checks the message and the exit status; a run that fails must leave the
// folder exactly as it found it (no output, no temporary file, the input unchanged and a
// file that was already there untouched), and a run that finishes must write exactly what
// the engine gives for the same bytes and add nothing else.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "../run_support.h"
#include "run/driver.h"

namespace chordwright {
namespace {

namespace fs = std::filesystem;

// The big inputs (millions of lines, 20 MB on one line) guard linear time: linear work
// takes seconds at most, even under the sanitizers; quadratic work would take hours.
constexpr double kLinearTimeLimitSeconds = 60.0;

constexpr const char* kFinished = "";  // a run that finishes says nothing

// A line of the converter about the input ("{in}" stands for its path), at a source line
// when `line` is not 0.
std::string Said(std::string_view text, int line = 0) {
  std::string said = "chordwright-convert: {in}";
  if (line != 0) said += ":" + std::to_string(line);
  said += ": ";
  said += text;
  said += "\n";
  return said;
}
// An error on a line, and the line as loaded.
std::string FailedAt(int line, std::string_view error, std::string_view source) {
  return Said(error, line) + Said("the line reads: " + std::string(source), line);
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<unreadable>";
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string Repeat(std::string_view text, std::size_t times) {
  std::string out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out.append(text);
  return out;
}

// Every file and folder under `root`, with its bytes.
using Snapshot = std::map<std::string, std::string>;
Snapshot TakeSnapshot(const fs::path& root) {
  Snapshot snapshot;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(root)) {
    const std::string name = fs::relative(e.path(), root).string();
    snapshot[name] = e.is_directory() ? "<folder>" : ReadBytes(e.path());
  }
  return snapshot;
}

// Who runs the converter: the test's own user, an unprivileged user (permissions stop
// nothing for root), or the test's user under a file-size limit of 512 bytes.
enum class As { Caller, Nobody, SmallFileLimit };

struct RunResult {
  int exitCode = -1;
  std::string err;
  double seconds = 0.0;
};

bool RunningAsRoot() { return ::geteuid() == 0; }
bool HaveSetpriv() { return ::access("/usr/bin/setpriv", X_OK) == 0 || ::access("/bin/setpriv", X_OK) == 0; }

class Robustness : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (c == '/') c = '_';
    root = fs::temp_directory_path() / ("cw-robust-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(root);
    files = root / "files";
    fs::create_directories(files);
    fs::create_directories(root / "capture");
    // An unprivileged user must reach the files and the converter.
    fs::permissions(root, fs::perms(0755));
    fs::permissions(files, fs::perms(0755));
  }
  void TearDown() override {
    // Give back every permission a case took away, so that everything can go.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
      fs::permissions(e.path(), fs::perms(0755), fs::perm_options::add);
    fs::remove_all(root);
  }

  std::string File(const std::string& name) const { return (files / name).string(); }

  RunResult Convert(const std::vector<std::string>& args, As as = As::Caller) {
    std::vector<std::string> argv;
    std::string converter = CHORDWRIGHT_CONVERT;
    if (as == As::Nobody && RunningAsRoot()) {
      // The build tree may be closed to others: run a copy that nobody can reach.
      const fs::path copy = root / "chordwright-convert";
      if (!fs::exists(copy)) fs::copy_file(converter, copy);
      fs::permissions(copy, fs::perms(0755));
      converter = copy.string();
      argv = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    } else if (as == As::SmallFileLimit) {
      argv = {"/bin/sh", "-c", "ulimit -f 1; exec \"$0\" \"$@\""};
    }
    argv.push_back(converter);
    argv.push_back("--quiet");
    argv.insert(argv.end(), args.begin(), args.end());

    const fs::path errPath = root / "capture" / "stderr";
    const auto start = std::chrono::steady_clock::now();
    RunResult result;
    result.exitCode = testing::RunCommand(std::move(argv), errPath.string());
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.err = ReadBytes(errPath);
    return result;
  }

  fs::path root;   // the case's own folder
  fs::path files;  // input and output live here; nothing else does
};

// ---------------------------------------------------------------------------------
// Bad input and extreme limits
// ---------------------------------------------------------------------------------

struct BadInput {
  std::string name = {};
  std::function<std::string()> program = {};
  std::string length = "1";  // --max-segment-length
  std::string angle = "10";  // --max-angle
  int exit = 0;
  std::string err = kFinished;
  std::optional<std::string> body = {};           // the output after the header, when known exactly
  std::optional<std::size_t> entries = {};        // else at least the number of CR LF in it
  std::string shownLength = {}, shownAngle = {};  // the limits as the header shows them, when given
  bool timed = false;                             // must finish within kLinearTimeLimitSeconds
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

std::function<std::string()> Text(std::string text) {
  return [text] { return text; };
}

// 1000 lines of random bytes that are not letters (so no word acts), with comments, high
// bytes and control bytes among them; then a zero byte on line 1001; then a program that
// would fail and more random bytes, zeros included: not plain text, refused at loading.
std::string RandomBinary() {
  std::mt19937 random(20240611);
  auto byte = [&] { return static_cast<char>(random() & 0xFF); };
  std::string bytes;
  for (int line = 0; line < 1000; ++line) {
    const std::size_t length = random() % 120;
    for (std::size_t i = 0; i < length; ++i) {
      char c = byte();
      while (c == 0 || c == '\r' || c == '\n' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) c = byte();
      bytes.push_back(c);
    }
    bytes.push_back('\n');
  }
  bytes.push_back('\0');
  bytes += "F0\nG1 X1\nG1 X2\n";
  for (int i = 0; i < 5000; ++i) bytes.push_back(byte());
  return bytes;
}

// One line of 20 MB: moves, a move continued by a bare axis word, comments, passed-through
// words and words without handlers, over and over.
std::string TwentyMegabyteLine() {
  constexpr std::string_view chunk = "G1 X1 Y2 (a comment that runs on for a while, as comments do) Q7 N10 X2 Q1 S1 ";
  return Repeat(chunk, 20'000'000 / chunk.size());
}

const std::string kArcProgram = "G0 X0 Y0\nG2 X0 Y0 I1 J0";  // a full circle of radius 1
const std::string kArcLine = "G2 X0 Y0 I1 J0";
const std::string kTinyFeed = "F0." + std::string(300, '0') + "1";

std::vector<BadInput> BadInputs() {
  std::vector<BadInput> cases;
  auto add = [&](BadInput c) { cases.push_back(std::move(c)); };

  // Odd files.
  add({.name = "EmptyFile", .program = Text(""), .body = ""});
  add({.name = "RandomBinaryWithZeroBytes",
       .program = RandomBinary,
       .exit = 1,
       .err = Said("The input file is not plain text (a zero byte on line 1001)")});

  // Text that is not plain: marks, UTF-16, zero bytes.
  const std::string utf16 = Said("The input file is UTF-16 text: save it as plain text (ASCII or UTF-8)");
  add({.name = "ByteOrderMark",
       .program = Text("\xEF\xBB\xBFG20\nG1 X1 Y2 F10"),
       .body = "G21\r\nG1 F254 X25.4000 Y50.8000\r\n"});
  add({.name = "ByteOrderMarkAlone", .program = Text("\xEF\xBB\xBF"), .body = ""});
  // A mark further on is no mark: it hides the G20 after it, as any other bytes would.
  add({.name = "ByteOrderMarkOnlyAtTheStart",
       .program = Text("G1 X1\n\xEF\xBB\xBFG20\nG1 X2"),
       .body = "G1 X1.0000\r\n\r\nG1 X2.0000\r\n"});
  add({.name = "Utf16LittleEndian",
       .program = Text(std::string("\xFF\xFEG\0"
                                   "1\0\n\0",
                                   8)),
       .exit = 1,
       .err = utf16});
  add({.name = "Utf16BigEndian",
       .program = Text(std::string("\xFE\xFF\0G\0"
                                   "1\0\n",
                                   8)),
       .exit = 1,
       .err = utf16});
  add({.name = "Utf16MarkAlone", .program = Text("\xFF\xFE"), .exit = 1, .err = utf16});
  add({.name = "ZeroPadding",
       .program = Text(std::string("G1 X1\nG1 X2\n\0\0 \t\r\n\0", 19) + std::string(3'000'000, '\0') + " \n"),
       .body = "G1 X1.0000\r\nG1 X2.0000\r\n"});
  add({.name = "ZeroPaddingMidLine",
       .program = Text(std::string("G1 X1\r\nG1 X2\0\0", 14)),
       .body = "G1 X1.0000\r\nG1 X2.0000\r\n"});
  auto notPlain = [](int line) {
    return Said("The input file is not plain text (a zero byte on line " + std::to_string(line) + ")");
  };
  add({.name = "ZeroByteMidLine",
       .program = Text(std::string("G1 X1\nG1 X2\0G1 X3\n", 18)),
       .exit = 1,
       .err = notPlain(2)});
  add({.name = "ZeroByteFirst", .program = Text(std::string("\0G1 X1", 6)), .exit = 1, .err = notPlain(1)});
  add({.name = "ZeroByteAfterCrLf", .program = Text(std::string("G1 X1\r\n\0\0x", 10)), .exit = 1, .err = notPlain(2)});
  add({.name = "ZeroByteAfterLoneCr", .program = Text(std::string("G1 X1\r\r\0x", 9)), .exit = 1, .err = notPlain(3)});
  // The zero byte and what follows it are megabytes apart, beyond the chunks read at once.
  add({.name = "ZeroByteThenTextFarOn",
       .program = Text(Repeat("G1 X1\r\n", 300'000) + std::string(1, '\0') + std::string(3'000'000, ' ') + "%"),
       .exit = 1,
       .err = notPlain(300'001)});
  add({.name = "LoneParenthesis", .program = Text("("), .body = "(\r\n"});
  // Regression: with CR line ends, every line searched the rest of the file for an LF.
  add({.name = "OnlyCarriageReturns",
       .program = Text(std::string(3'000'000, '\r')),
       .body = Repeat("\r\n", 3'000'000),
       .timed = true});
  add({.name = "MillionBlankLines",
       .program = Text(std::string(1'000'000, '\n')),
       .body = Repeat("\r\n", 1'000'000),
       .timed = true});
  // Its Q words have no handler: written in place, and noted.
  add({.name = "TwentyMegabyteLine",
       .program = TwentyMegabyteLine,
       .exit = 0,
       .err = Said("passed through as written: Q (line 1)"),
       .entries = 1,
       .timed = true});

  // Numbers in full digits (a program's "1E308" is split into "1 E308" by normalisation).
  const std::string inchOverflow = "G1 X1" + std::string(307, '0');
  add({.name = "InchOverflow",
       .program = Text("G20\n" + inchOverflow),
       .exit = 1,
       .err = FailedAt(2, "Floating point overflow", inchOverflow)});
  const std::string tooLarge = "G1 X" + std::string(309, '9');
  add({.name = "TooLargeToRead",
       .program = Text(tooLarge),
       .exit = 1,
       .err = FailedAt(1, "Floating point overflow", tooLarge)});
  add({.name = "MinusZero", .program = Text("G1 X-0 Y-0"), .body = "G1 X0.0000 Y0.0000\r\n"});
  add({.name = "BelowSmallestDouble",
       .program = Text("G1 X0." + std::string(330, '0') + "1 Y-0." + std::string(330, '0') + "1"),
       .body = "G1 X0.0000 Y0.0000\r\n"});
  add({.name = "CommaForPoint", .program = Text("G1 X0,5"), .body = "G1 X5.0000\r\n"});
  add({.name = "TwoPoints", .program = Text("G1 X1.2.3"), .body = "G1 X0.0000\r\n"});

  // Feeds.
  add({.name = "ZeroFeedThenMove",
       .program = Text("F0\nG1 X1"),
       .exit = 1,
       .err = FailedAt(2, "Invalid floating point operation", "G1 X1")});  // no travel: X was not set
  add({.name = "ZeroFeedStandingStill",
       .program = Text("G1 F0"),
       .exit = 1,
       .err = FailedAt(1, "Invalid floating point operation", "G1 F0")});
  add({.name = "TinyFeedShortMoves", .program = Text(kTinyFeed + "\nG1 X1\nG1 X2"), .entries = 3});
  const std::string longMove = "G1 X1" + std::string(300, '0');
  add({.name = "TinyFeedLongMove",
       .program = Text(kTinyFeed + "\nG1 X1\n" + longMove),
       .exit = 1,
       .err = FailedAt(3, "Floating point overflow", longMove)});

  // Limit texts, with a full circle to cut.
  const std::string tooManySegments =
      FailedAt(2, "Arc on line 2 needs more than 1000000 segments", kArcLine) +
      Said("the limits make this arc need more segments than the converter writes for one arc", 2) +
      Said("raise --max-segment-length or --max-angle", 2);
  auto limits = [&](std::string name, std::string length, std::string angle) {
    BadInput c{
        .name = std::move(name), .program = Text(kArcProgram), .length = std::move(length), .angle = std::move(angle)};
    return c;
  };
  auto failing = [&](BadInput c, std::string err) {
    c.exit = 1;
    c.err = std::move(err);
    return c;
  };
  auto shown = [&](BadInput c, std::string length, std::string angle) {
    c.shownLength = std::move(length);
    c.shownAngle = std::move(angle);
    return c;
  };
  auto refused = [&](BadInput c, const char* message) {
    c.exit = 2;
    c.err = std::string("chordwright-convert: ") + message + "\n";
    return c;
  };
  // Limits must read whole as numbers greater than 0; anything else is refused before the run.
  add(refused(limits("LengthZero", "0", "10"), kMaxSegmentLengthRefusal));
  add(refused(limits("AngleZero", "1", "0"), kMaxAngleRefusal));
  add(refused(limits("LengthMinusOne", "-1", "10"), kMaxSegmentLengthRefusal));
  add(refused(limits("BothMinusOne", "-1", "-1"), kMaxSegmentLengthRefusal));
  BadInput comma = refused(limits("LengthComma", "0,5", "10"), kMaxSegmentLengthRefusal);
  comma.err += "chordwright-convert: use '.' as the decimal separator\n";
  add(comma);
  add(failing(limits("LengthTiny", "1e-300", "10"), tooManySegments));
  add(failing(limits("AngleTiny", "1", "1e-300"), tooManySegments));
  add(shown(limits("LengthHuge", "1e300", "10"), "1E300", "10.0000"));
  add(shown(limits("AngleHuge", "1", "1e300"), "1.0000", "1E300"));
  add(failing(limits("AngleTooLargeInRadians", "1", "1e308"), Said("Floating point overflow")));
  add(refused(limits("BeyondDouble", "1e400", "1e400"), kMaxSegmentLengthRefusal));
  add(refused(limits("BelowDouble", "1e-400", "10"), kMaxSegmentLengthRefusal));
  add(refused(limits("NanAndInf", "nan", "inf"), kMaxSegmentLengthRefusal));
  add(refused(limits("AngleInf", "1", "inf"), kMaxAngleRefusal));
  add(refused(limits("Letters", "abc", "xyz"), kMaxSegmentLengthRefusal));
  add(failing(limits("LengthEmpty", "", "10"),
              Said("Please enter a maximum value for the segment length of an arc Conversion Aborted.")));
  add(failing(limits("AngleEmpty", "1", ""),
              Said("Please enter a maximum value for the angle subtended by a segment around an arc "
                   "Conversion Aborted.")));
  return cases;
}

class BadInputTest : public Robustness, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputTest, EndsAsTheRulesSay) {
  const BadInput& c = GetParam();
  const std::string program = c.program();
  WriteBytes(File("in.nc"), program);
  const Snapshot before = TakeSnapshot(files);

  const RunResult run =
      Convert({"--max-segment-length", c.length, "--max-angle", c.angle, File("in.nc"), File("out.nc")});
  EXPECT_EQ(run.exitCode, c.exit);
  std::string err = c.err;
  for (std::size_t at = err.find("{in}"); at != std::string::npos; at = err.find("{in}", at))
    err.replace(at, 4, File("in.nc"));
  EXPECT_EQ(run.err, err);
  if (c.timed) {
    EXPECT_LT(run.seconds, kLinearTimeLimitSeconds);
  }

  Snapshot after = TakeSnapshot(files);
  if (c.exit == 1 || c.exit == 2) {
    EXPECT_TRUE(after == before) << "a failed or refused run left the folder changed";
    return;
  }
  ASSERT_TRUE(after.contains("out.nc"));
  const std::string output = after["out.nc"];
  after.erase("out.nc");
  EXPECT_TRUE(after == before) << "the run changed more than its output";

  // The command line writes what the engine gives for the same bytes (the big inputs
  // only have their entries counted: converting them twice would double their time).
  ConversionSettings settings;
  settings.MaxSegmentLengthText = c.length;
  settings.MaxAngleText = c.angle;
  const ConvertedProgram expected = ConvertLines(SplitLines(c.timed ? std::string() : program), settings);
  if (!c.timed) {
    ASSERT_EQ(output.size(), expected.Header.size() + expected.Body.size());
    EXPECT_EQ(testing::FirstDifference(output, expected.Header + expected.Body), "");
  }
  std::size_t headerEnd = 0;
  for (int line = 0; line < 6; ++line) headerEnd = output.find("\r\n", headerEnd) + 2;
  const std::string body = output.substr(headerEnd);
  if (c.body) {
    EXPECT_EQ(testing::FirstDifference(body, *c.body), "");
  }
  if (c.entries) {
    std::size_t ends = 0;
    for (std::size_t at = body.find("\r\n"); at != std::string::npos; at = body.find("\r\n", at + 2)) ++ends;
    EXPECT_EQ(ends, *c.entries);
  }
  if (!c.shownLength.empty()) {
    EXPECT_NE(output.find("\r\n(Max Straight segment length = " + c.shownLength + "mm)\r\n"), std::string::npos);
    EXPECT_NE(output.find("\r\n(Max arc angle of segment around centre = " + c.shownAngle + "degrees)\r\n"),
              std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, ::testing::ValuesIn(BadInputs()),
                         [](const ::testing::TestParamInfo<BadInput>& info) { return info.param.name; });

// ---------------------------------------------------------------------------------
// File-system faults
// ---------------------------------------------------------------------------------

struct FileFault {
  std::string name = {};
  std::function<void(const fs::path& files)> setup = {};  // in.nc is already there
  std::string input = "in.nc", output = "out.nc";         // relative to the case's folder
  As as = As::Caller;
  std::string err = {};  // "{in}" and "{out}" stand for the full paths
  int exit = 1;
};

void PrintTo(const FileFault& c, std::ostream* os) { *os << c.name; }

std::vector<FileFault> FileFaults() {
  auto noSetup = [](const fs::path&) {};
  return {
      {.name = "InputUnreadable",
       .setup = [](const fs::path& f) { fs::permissions(f / "in.nc", fs::perms::none); },
       .as = As::Nobody,
       .err = Said("Cannot open file {in}: Permission denied")},
      {.name = "InputIsAFolder",
       .setup = [](const fs::path& f) { fs::create_directory(f / "folder.nc"); },
       .input = "folder.nc",
       .err = Said("{in} is a folder")},
      {.name = "OutputFolderMissing",
       .setup = noSetup,
       .output = "missing/out.nc",
       .err = Said("Cannot create file {out}: No such file or directory")},
      {.name = "OutputFolderNotWritable",
       .setup =
           [](const fs::path& f) {
             fs::create_directory(f / "closed");
             fs::permissions(f / "closed", fs::perms(0555));
           },
       .output = "closed/out.nc",
       .as = As::Nobody,
       .err = Said("Cannot create file {out}: Permission denied")},
      {.name = "OutputIsAFolder",
       .setup = [](const fs::path& f) { fs::create_directory(f / "out.nc"); },
       .err = Said("{out} is a folder")},
      {.name = "OutputExists",
       .setup = [](const fs::path& f) { WriteBytes(f / "out.nc", "someone else's\n"); },
       .err = Said("{out} exists; use --force to replace it"),
       .exit = 4},
      {.name = "WriteFailsPartWay",
       .setup = noSetup,
       .as = As::SmallFileLimit,
       .err = Said("Cannot create file {out}: File too large")},
  };
}

class FileFaultTest : public Robustness, public ::testing::WithParamInterface<FileFault> {};

TEST_P(FileFaultTest, NothingLostNothingLeft) {
  const FileFault& c = GetParam();
  if (c.as == As::Nobody && RunningAsRoot() && !HaveSetpriv()) GTEST_SKIP() << "needs setpriv to drop root";
  // Output of about 8 KB, far past the 512-byte file-size limit.
  std::string program;
  for (int i = 1; i <= 300; ++i) program += "G1 X" + std::to_string(i) + " Y" + std::to_string(i % 7) + "\n";
  WriteBytes(File("in.nc"), program);
  c.setup(files);
  const Snapshot before = TakeSnapshot(files);

  const std::string in = File(c.input), out = File(c.output);
  const RunResult run = Convert({in, out}, c.as);
  std::string err = c.err;
  for (auto [key, value] : {std::pair<std::string, std::string>{"{in}", in}, {"{out}", out}})
    for (std::size_t at = err.find(key); at != std::string::npos; at = err.find(key, at + value.size()))
      err.replace(at, key.size(), value);
  EXPECT_EQ(run.exitCode, c.exit);
  EXPECT_EQ(run.err, err);
  EXPECT_TRUE(TakeSnapshot(files) == before) << "the folder changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, FileFaultTest, ::testing::ValuesIn(FileFaults()),
                         [](const ::testing::TestParamInfo<FileFault>& info) { return info.param.name; });

// Every limit refuses a text that is not a positive number before the run: the message,
// exit status 2, nothing written. An empty length or angle keeps its own check, which comes
// first; an empty deviation is no limit at all.
TEST_F(Robustness, LimitTextsThatAreNotPositiveNumbers) {
  WriteBytes(File("in.nc"), kArcProgram);
  const struct {
    const char* option;
    const char* message;
  } limits[] = {{"--max-segment-length", kMaxSegmentLengthRefusal},
                {"--max-angle", kMaxAngleRefusal},
                {"--max-deviation", kMaxDeviationRefusal}};
  for (const auto& limit : limits) {
    for (const char* text : {"0,5", "abc", "0", "-1", "nan", "inf", " 1", "1e400", "0.5mm"}) {
      const RunResult run = Convert({limit.option, text, File("in.nc"), File("out.nc")});
      EXPECT_EQ(run.exitCode, 2) << limit.option << " " << text;
      const std::string hint = std::string_view(text).find(',') == std::string_view::npos
                                   ? ""
                                   : "chordwright-convert: use '.' as the decimal separator\n";
      EXPECT_EQ(run.err, std::string("chordwright-convert: ") + limit.message + "\n" + hint)
          << limit.option << " " << text;
      EXPECT_FALSE(fs::exists(File("out.nc"))) << limit.option << " " << text;
    }
  }
  const RunResult emptyFirst =
      Convert({"--max-segment-length", "", "--max-angle", "abc", File("in.nc"), File("out.nc")});
  EXPECT_EQ(emptyFirst.exitCode, 1);
  EXPECT_EQ(emptyFirst.err,
            "chordwright-convert: " + File("in.nc") +
                ": Please enter a maximum value for the segment length of an arc Conversion Aborted.\n");
  const RunResult emptyDeviation = Convert({"--max-deviation", "", File("in.nc"), File("out.nc")});
  EXPECT_EQ(emptyDeviation.exitCode, 0);
  EXPECT_EQ(emptyDeviation.err, kFinished);
}

// Regression: the temporary file was named "." + name + ".XXXXXX" in full, so an output
// name of more than 247 bytes (up to 255 are allowed) could never be saved.
TEST_F(Robustness, OutputWithTheLongestNameSaves) {
  const std::string name = std::string(252, 'a') + ".nc";
  WriteBytes(File("in.nc"), "G1 X1\n");
  const RunResult run = Convert({File("in.nc"), File(name)});
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.err, kFinished);
  const Snapshot after = TakeSnapshot(files);
  EXPECT_EQ(after.size(), 2u) << "a temporary file was left";
  ASSERT_TRUE(after.contains(name));
  EXPECT_TRUE(after.at(name).ends_with("\r\nG1 X1.0000\r\n"));
}

// The input changes between its opening and the end of its text: the run must end with
// "The input file changed while it was read" and leave nothing. The front end's "Running
// through the file" comes after the file was opened and counted and before its lines are
// read, so that is where the other program strikes. (Regression, too: the input was once
// mapped into memory, and cutting it short killed the converter with SIGBUS, leaving its
// temporary file behind.)
struct ChangingInputFrontEnd : FrontEnd {
  void SetStatus(std::string_view) override {}
  void ShowPhase(RunPhase phase) override {
    if (phase == RunPhase::RunningThroughFile) change(input);
  }
  void RepaintStatus() override {}
  void RepaintWindow() override {}
  void ShowWarning(std::string_view) override {}
  void ShowError(std::string_view text, const std::optional<ErrorPlace>& place, const ConversionError*) override {
    errors.emplace_back(text);
    placed = placed || place.has_value();
  }
  void SetControlsEnabled(bool) override {}
  void OpenFile(const std::string&) override {}
  fs::path input;
  std::function<void(const fs::path&)> change;
  std::vector<std::string> errors;
  bool placed = false;
};

TEST_F(Robustness, InputChangedWhileItWasRead) {
  std::string program;
  for (int i = 1; i <= 20000; ++i) program += "G1 X" + std::to_string(i) + "\n";
  const struct {
    const char* name;
    std::function<void(const fs::path&)> change;
  } cases[] = {
      {"cut short", [](const fs::path& p) { fs::resize_file(p, 0); }},
      {"cut in the middle of a line", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) / 2 + 1); }},
      {"grown", [](const fs::path& p) { std::ofstream(p, std::ios::app) << "G1 X0\n"; }},
      {"same size, new modification time",
       [](const fs::path& p) { fs::last_write_time(p, fs::last_write_time(p) - std::chrono::seconds(10)); }},
      // Rewritten within the same second: only the nanoseconds of the time tell.
      {"same size, other bytes, 1 ms later",
       [](const fs::path& p) {
         const auto time = fs::last_write_time(p);
         const auto sinceSecond = time.time_since_epoch() % std::chrono::seconds(1);
         const auto ms = std::chrono::milliseconds(1);
         std::fstream(p, std::ios::in | std::ios::out | std::ios::binary).write("G0", 2);
         fs::last_write_time(p, sinceSecond >= ms ? time - ms : time + ms);
       }},
      {"same size and time, other bytes",  // not seen: the file looks unchanged
       [](const fs::path& p) {
         const auto time = fs::last_write_time(p);
         std::fstream(p, std::ios::in | std::ios::out | std::ios::binary).write("G0", 2);
         fs::last_write_time(p, time);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(files);
    fs::create_directories(files);
    WriteBytes(File("in.nc"), program);
    ConversionRequest request;
    request.InputPath = File("in.nc");
    request.OutputPath = File("out.nc");
    // In a child process, since the old fault was a signal.
    EXPECT_EXIT(
        {
          ChangingInputFrontEnd frontEnd;
          frontEnd.input = request.InputPath;
          frontEnd.change = c.change;
          const RunOutcome outcome = RunConversion(frontEnd, request);
          const bool changed =
              frontEnd.errors == std::vector<std::string>{"The input file changed while it was read"} &&
              !frontEnd.placed;
          std::exit(outcome == RunOutcome::Finished ? 0 : outcome == RunOutcome::Failed && changed ? 1 : 2);
        },
        ::testing::ExitedWithCode(std::string_view(c.name).starts_with("same size and time") ? 0 : 1), "");
    const Snapshot snapshot = TakeSnapshot(files);
    if (std::string_view(c.name).starts_with("same size and time")) {
      EXPECT_EQ(snapshot.size(), 2u);
    } else {
      EXPECT_EQ(snapshot.size(), 1u) << "a failed run left a file";
    }
  }
}

// "-" reads standard input and writes standard output. A run through pipes writes what a
// run between files writes, byte for byte; a failing run writes nothing to standard output
// and leaves nothing in $TMPDIR, where the body waits until the run has succeeded.
TEST_F(Robustness, StandardInputAndOutput) {
  std::string program = "G20\nG0 X0 Y0\n";
  for (int i = 0; i < 3000; ++i)
    program += i % 3 ? "G1 X" + std::to_string(i % 97) + " Y" + std::to_string(i % 13) + " F30\n"
                     : "G0 X0 Y0\nG2 X0 Y0 I" + std::to_string(1 + i % 5) + " J0\n";  // full circles
  WriteBytes(File("in.nc"), program);
  WriteBytes(File("bad.nc"), "G1 X1\nG1 F0\n");
  const fs::path tmp = root / "tmp";
  fs::create_directories(tmp);
  fs::permissions(tmp, fs::perms(0777));
  ::setenv("TMPDIR", tmp.c_str(), 1);
  const auto shell = [&](const std::string& command) {
    // $0 is the converter, $1 the folder of the files.
    return testing::RunCommand({"/bin/sh", "-c", command, CHORDWRIGHT_CONVERT, files.string()},
                               (root / "capture" / "stderr").string());
  };
  ASSERT_EQ(shell("\"$0\" --quiet \"$1/in.nc\" \"$1/file.nc\""), 0);
  const std::string expected = ReadBytes(files / "file.nc");
  ASSERT_GT(expected.size(), 1'000'000u);
  const struct {
    const char* name;
    std::string command;
    int exit;
    std::string output;
  } cases[] = {
      {"a pipe in", "cat \"$1/in.nc\" | \"$0\" --quiet - \"$1/out.nc\"", 0, expected},
      {"a pipe out", "\"$0\" --quiet \"$1/in.nc\" - | cat > \"$1/out.nc\"", 0, expected},
      {"a pipe in and out", "cat \"$1/in.nc\" | \"$0\" --quiet - - | cat > \"$1/out.nc\"", 0, expected},
      {"a file as standard input", "\"$0\" --quiet - - < \"$1/in.nc\" > \"$1/out.nc\"", 0, expected},
      {"a failing run to a pipe",
       "\"$0\" --quiet \"$1/bad.nc\" - | cat > \"$1/out.nc\"; exit $(($(cat \"$1/out.nc\" | wc -c) > 0))", 0, ""},
      {"a failing run from a pipe", "cat \"$1/bad.nc\" | \"$0\" --quiet - \"$1/out.nc\"", 1, "<unreadable>"},
      {"a failing run to a file", "\"$0\" --quiet \"$1/bad.nc\" - > \"$1/out.nc\"", 1, ""},
      {"a device", "\"$0\" --quiet /dev/null - > \"$1/out.nc\"", 0,
       expected.substr(0, expected.find(")\r\n(Total") + 3) + "(Total Running Time minimum = 0.00 Seconds. )\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(files / "out.nc");
    EXPECT_EQ(shell(c.command), c.exit);
    EXPECT_TRUE(ReadBytes(files / "out.nc") == c.output) << ReadBytes(files / "out.nc").substr(0, 400);
    EXPECT_TRUE(fs::is_empty(tmp)) << "a scratch file was left in $TMPDIR";
  }
  ::unsetenv("TMPDIR");
}

// The output's name is taken by someone else after the checks and before the save: the
// save must fail without touching that file. The front end's "Saving File" status comes
// just before the save, so that is where the other writer strikes.
struct InterloperFrontEnd : FrontEnd {
  void SetStatus(std::string_view) override {}
  void ShowPhase(RunPhase phase) override {
    if (phase == RunPhase::SavingFile) WriteBytes(output, "someone else's\n");
  }
  void RepaintStatus() override {}
  void RepaintWindow() override {}
  void ShowWarning(std::string_view text) override { warnings.emplace_back(text); }
  void ShowError(std::string_view text, const std::optional<ErrorPlace>& place, const ConversionError*) override {
    errors.emplace_back(text);
    placed = placed || place.has_value();
  }
  void SetControlsEnabled(bool) override {}
  void OpenFile(const std::string&) override {}

  fs::path output;
  std::vector<std::string> warnings, errors;
  bool placed = false;
};

TEST_F(Robustness, OutputTakenBetweenTheChecksAndTheSave) {
  WriteBytes(File("in.nc"), "G1 X1\nG2 X1 Y0 I1 J1\n");
  InterloperFrontEnd frontEnd;
  frontEnd.output = File("out.nc");
  ConversionRequest request;
  request.InputPath = File("in.nc");
  request.OutputPath = File("out.nc");
  EXPECT_EQ(RunConversion(frontEnd, request), RunOutcome::Failed);
  EXPECT_TRUE(frontEnd.warnings.empty());
  // The system's reason follows the text.
  EXPECT_EQ(frontEnd.errors, std::vector<std::string>{"Cannot create file " + File("out.nc") + ": File exists"});
  EXPECT_FALSE(frontEnd.placed) << "an error of saving names no line";
  const Snapshot expected = {{"in.nc", "G1 X1\nG2 X1 Y0 I1 J1\n"}, {"out.nc", "someone else's\n"}};
  EXPECT_TRUE(TakeSnapshot(files) == expected);
}

}  // namespace
}  // namespace chordwright
