// The command line as its users and their scripts meet it: options read the GNU way,
// silence on success, messages with file, line, cause and remedy, and batches.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "conversion/error_causes.h"
#include "run_support.h"
#include "test_support.h"

namespace chordwright {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTry = "Try 'chordwright-convert --help' for more information.\n";

class CommandLine : public testing::ScratchFolder {
 protected:
  struct Result {
    int status = -1;
    std::string out, err;
  };
  // The cases here were written for the legacy reading, which they name first; a --reading
  // among `args` comes later and wins. RunAsIs runs the command line as the user types it.
  Result Run(std::vector<std::string> args) {
    args.insert(args.begin(), "--reading=legacy");
    return RunAsIs(args);
  }
  Result RunAsIs(const std::vector<std::string>& args, bool (*inChild)() = nullptr) {
    Result r;
    r.status = testing::RunConverter(args, Path("stderr.txt"), Path("stdout.txt"), inChild);
    r.err = Read("stderr.txt");
    r.out = Read("stdout.txt");
    fs::remove(Path("stderr.txt"));
    fs::remove(Path("stdout.txt"));
    return r;
  }
  // "chordwright-convert: <path of name>[:line]: "
  std::string Prefix(const std::string& name, int line = 0) const {
    return "chordwright-convert: " + Path(name) + (line ? ":" + std::to_string(line) : "") + ": ";
  }
};

TEST_F(CommandLine, HelpAndVersionOnStandardOutput) {
  for (const std::string option : {"-h", "--help", "--he"}) {  // --he: a unique abbreviation
    const Result r = Run({option});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_TRUE(r.out.starts_with("Usage: chordwright-convert [options] INPUT OUTPUT\n")) << option;
    EXPECT_NE(r.out.find("  -j, --jobs N "), std::string::npos) << option;
    EXPECT_EQ(r.err, "") << option;
  }
  for (const std::string option : {"-V", "--version"}) {
    const Result r = Run({option, "ignored.nc"});
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_TRUE(r.out.starts_with("chordwright-convert ") && r.out.ends_with("\n")) << r.out;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    EXPECT_EQ(r.err, "") << option;
  }
}

// A bad command line: the problem and where to read more, never the whole usage.
TEST_F(CommandLine, BadCommandLineSaysTheProblemAndTry) {
  Write("in.nc", "G1 X1\n");
  const std::string in = Path("in.nc"), out = Path("out.nc");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--bogus", in, out}, "unrecognized option '--bogus'"},
      {{"-x", in, out}, "invalid option -- 'x'"},
      {{"--max", "1", in, out},
       "option '--max' is ambiguous; possibilities: --max-segment-length, --max-angle, --max-deviation"},
      {{"--quiet=1", in, out}, "option '--quiet' doesn't allow an argument"},
      {{in, out, "--max-angle"}, "option '--max-angle' requires an argument"},
      {{in, out, "-j"}, "option '-j' requires an argument"},
      {{"-j", "0", in, out}, "-j needs a whole number of at least 1, not '0'"},
      {{"--threads", "0", in, out}, "--threads needs a whole number of at least 1, not '0'"},
      {{"--threads=-2", in, out}, "--threads needs a whole number of at least 1, not '-2'"},
      {{"--threads", "two", in, out}, "--threads needs a whole number of at least 1, not 'two'"},
      {{in, out, "--threads"}, "option '--threads' requires an argument"},
      {{"--reading=rs274", in, out}, "--reading must be legacy or standard, not 'rs274'"},
      {{}, "no input file named"},
      {{in, out, Path("third.nc")}, "expected INPUT OUTPUT; to convert several files, use -o DIR or --suffix TEXT"},
      // -o names a folder, for one input as for two: never the name of a file to write.
      {{"-o", out, in}, "'" + out + "' is not a folder"},
      {{"-o", out, in, in}, "'" + out + "' is not a folder"},
      {{"-o", in, in}, "'" + in + "' is not a folder"},
  };
  for (const auto& [args, problem] : cases) {
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << problem;
    EXPECT_EQ(r.err, "chordwright-convert: " + problem + "\n" + kTry);
    EXPECT_EQ(r.out, "") << problem;
    EXPECT_FALSE(fs::exists(out)) << problem;
  }
}

// A limit that is no positive number is refused before the run; one written with a decimal
// comma is told the separator to use.
TEST_F(CommandLine, LimitsWithADecimalCommaAreToldTheSeparator) {
  Write("in.nc", "G1 X1\n");
  const std::string in = Path("in.nc"), out = Path("out.nc");
  const std::string hint = "chordwright-convert: use '.' as the decimal separator\n";
  const struct {
    std::vector<std::string> Args;
    std::string Err;
  } cases[] = {
      {{"--max-angle", "0,5"}, "chordwright-convert: Max Angle must be a positive number, such as 10\n" + hint},
      {{"--max-segment-length=0,5"},
       "chordwright-convert: Max Segment Length must be a positive number, such as 0.5\n" + hint},
      {{"--max-deviation", "0,01"},
       "chordwright-convert: Max Deviation must be a positive number, such as 0.01\n" + hint},
      {{"--max-angle", "1,000.5"}, "chordwright-convert: Max Angle must be a positive number, such as 10\n" + hint},
      {{"--max-angle", "abc"}, "chordwright-convert: Max Angle must be a positive number, such as 10\n"},
      // The hint is for the limit refused, not for another one.
      {{"--max-angle", "-1", "--max-deviation", "0,01"},
       "chordwright-convert: Max Angle must be a positive number, such as 10\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.Args;
    args.insert(args.end(), {in, out});
    const Result r = Run(args);
    EXPECT_EQ(r.status, 2) << c.Args[0];
    EXPECT_EQ(r.err, c.Err);
    EXPECT_FALSE(fs::exists(out));
  }
}

// --opt=value, --opt value, an abbreviation and options after the files read the same.
TEST_F(CommandLine, OptionValuesInEveryGnuForm) {
  Write("in.nc", "G0 X10 Y0\nG2 X-10 Y0 I0 J0\n");
  const std::string in = Path("in.nc");
  const std::vector<std::vector<std::string>> forms = {
      {"--max-segment-length=0.5", "--max-angle=45", in, Path("a.nc")},
      {"--max-segment-length", "0.5", "--max-angle", "45", in, Path("b.nc")},
      {"--max-s=0.5", "--max-an", "45", in, Path("c.nc")},
      {in, Path("d.nc"), "--max-angle=45", "--max-segment-length=0.5"},
  };
  for (const std::vector<std::string>& args : forms) EXPECT_EQ(Run(args).status, 0) << args.back();
  const std::string a = Read("a.nc");
  EXPECT_NE(a.find("(Max Straight segment length = 0.5000mm)\r\n"), std::string::npos);
  EXPECT_NE(a.find("(Max arc angle of segment around centre = 45.0000degrees)\r\n"), std::string::npos);
  for (const char* other : {"b.nc", "c.nc", "d.nc"}) EXPECT_EQ(Read(other), a) << other;
}

TEST_F(CommandLine, QuietOnSuccessWhenStandardErrorIsNoTerminal) {
  Write("in.nc", "G0 X0 Y0\nG2 X0 Y0 I1 J0\n");
  Result r = Run({Path("in.nc"), Path("out.nc")});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::exists(Path("out.nc")));
  r = Run({"--verbose", Path("in.nc"), Path("verbose.nc")});
  EXPECT_EQ(r.status, 0);
  const std::string p = Prefix("in.nc");
  EXPECT_EQ(r.err, p + "Opening File\n" + p + "Checking the file\n" + p + "Running through the file\n" + p +
                       "Saving File\n" + p + "Clearing Memory\n" + p +
                       "Finished: 2 lines, 1 arc into 36 segments, running time 00:04\n");
}

TEST_F(CommandLine, UnknownCodesInOneLine) {
  Write("in.nc", "G0 X0\nG28\nG1 X1\nM123\nG28 X2\n");
  const Result r = Run({Path("in.nc"), Path("out.nc")});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err, Prefix("in.nc") + "unknown codes: G28 (lines 2-5, 2 words), M123 (line 4), X (line 5)\n");
  // The default reading, the standard one, passes them through as written, in one note.
  const Result standard = RunAsIs({Path("in.nc"), Path("standard.nc")});
  EXPECT_EQ(standard.status, 0);
  EXPECT_EQ(standard.err, Prefix("in.nc") + "passed through as written: G28 (lines 2, 5), M123 (line 4)\n");
  EXPECT_NE(Read("standard.nc").find("\r\nG28 X2.0000\r\n"), std::string::npos);
}

TEST(PassedThrough, OneNoteWithAtMostTwentyCodesAndFiveLinesEach) {
  std::vector<PassedThroughUse> uses;
  for (std::int64_t line = 1; line <= 8; ++line) NotePassedThrough(uses, "G28", line);
  NotePassedThrough(uses, "G28", 8);  // a line counts once
  NotePassedThrough(uses, "M104", 3);
  EXPECT_EQ(PassedThroughText(uses), "passed through as written: G28 (lines 1, 2, 3, 4, 5 and 3 more), M104 (line 3)");
  for (int code = 0; code < 21; ++code) NotePassedThrough(uses, "M" + std::to_string(200 + code), 9);
  const std::string text = PassedThroughText(uses);
  EXPECT_NE(text.find(", M217 (line 9) and 3 more"), std::string::npos) << text;
  EXPECT_EQ(PassedThroughText({}), "");
}

TEST(UnknownCodes, SummaryLine) {
  EXPECT_EQ(UnknownCodesText({}), "");
  EXPECT_EQ(UnknownCodesText({{"G28", 51, 51, 1}, {"E", 12, 890, 1204}}),
            "unknown codes: G28 (line 51), E (lines 12-890, 1,204 words)");
  EXPECT_EQ(UnknownCodesText({{"M7", 3, 3, 2}, {"Q", 1, 9, 1234567}}),
            "unknown codes: M7 (line 3, 2 words), Q (lines 1-9, 1,234,567 words)");
  // Collected where the codes are kept as comments: G and M by number, in the order met.
  const testing::Conversion c = testing::Convert("G0 X0\nM123\nG28\nG0 X1\nG28\nM123 M124\n");
  ASSERT_EQ(c.UnknownCodes.size(), 3u);
  EXPECT_EQ(UnknownCodesText(c.UnknownCodes),
            "unknown codes: M123 (lines 2-6, 2 words), G28 (lines 3-5, 2 words), M124 (line 6)");
}

// Each cause the converter can tell: the error with file and line, the line as loaded,
// the cause and the remedy.
TEST_F(CommandLine, ErrorsSayFileLineCauseAndRemedy) {
  struct Case {
    const char* name;
    std::string program;
    std::vector<std::string> options;
    int line;
    std::string error, cause, remedy;
  };
  const Case cases[] = {
      {"no centre words", "G0 X0 Y0\nG2 X10 Y0\n", {}, 2, "Invalid floating point operation",
       "the arc has no centre words (no I, J, K or R)",
       "give the arc its centre with I, J or K, or write it as a straight move"},
      {"comment between the arc's words", "G0 X10 Y0\nG2 X0 Y0 (centre) I-5 J0\n", {}, 2,
       "Invalid floating point operation",
       "a comment stands between the arc's words, and the legacy reading ends an arc's words at a comment",
       "move the comment to the end of the line"},
      {"feed as an expression", "G0 X10 Y0\nG1 X5 F#<_hal[x]>\n", {}, 2,
       "Parameters, expressions and subroutines are not supported",
       "F#<_hal[x]> uses a parameter, an expression or a subroutine, and the converter reads plain numbers only",
       "write the program with plain numbers, for example by posting it again without macros"},
      {"malformed number", "G0 X0 Y0\ng2 x0 y0 i0 j-1.-11\n", {}, 2, "Invalid floating point operation",
       "the word j-1.-11 has a value that is not a number (expressions and parameters are not read)",
       "write the value as a plain number"},
      {"radius form, legacy reading", "G0 X0 Y0\nG2 X10 Y0 R5\n", {}, 2, "Invalid floating point operation",
       "the arc is in the radius form (R), which the legacy reading does not read", "use --reading standard"},
      {"arc before any move", "G2 X10 Y0 R5\n", {"--reading=standard"}, 1,
       "Arc on line 1 starts where the program has not set its position",
       "no move before the arc named both axes of its plane, or a code before it (G28, G30, G10, G38, "
       "G92.1, ...) left the position unknown",
       "move to the arc's start point before the arc"},
      {"too many segments", "G0 X0 Y0\nG2 X0 Y0 I1\n", {"--max-segment-length=0.000001"}, 2,
       "Arc on line 2 needs more than 1000000 segments",
       "the limits make this arc need more segments than the converter writes for one arc",
       "raise --max-segment-length or --max-angle"},
      // The deviation limit decides the count: only it can bring the count down.
      {"too many segments for the deviation", "G0 X100 Y0\nG2 X100 Y0 I-100 J0\n",
       {"--max-deviation=0.0000000001"}, 2, "Arc on line 2 needs more than 1000000 segments",
       "the max deviation makes this arc need more segments than the converter writes for one arc",
       "raise --max-deviation"},
      {"units or a lathe cycle", "G21\nG70\n", {"--reading", "standard"}, 2,
       "G70 means inch units on some controllers and a lathe cycle on others: write G20/G21",
       "the standard reading passes G70 and G71 through as lathe cycles, which take P and Q",
       "for an old program whose G70 and G71 mean inches and millimetres, use --reading legacy"},
      // A word whose value is not a plain number, on a line that does not fail, is no cause.
      {"no cause", "G0 X0 Y0 F1*1\nG1 X1 F0\n", {}, 2, "Floating point division by zero", "", ""},
      // Nor is a comment after an arc's words on a line that does not fail.
      {"no cause either", "G0 X10 Y0\nG2 X0 Y10 I0 J0 (c) F100\nG1 X1 F0\n", {}, 3, "Floating point division by zero",
       "", ""},
  };
  for (const Case& c : cases) {
    Write("in.nc", c.program);
    std::vector<std::string> args = c.options;
    args.push_back(Path("in.nc"));
    args.push_back(Path("out.nc"));
    const Result r = Run(args);
    const std::string p = Prefix("in.nc", c.line);
    const std::string lastLine = c.program.substr(0, c.program.size() - 1);  // the failing line, with its LF
    const std::size_t lf = lastLine.rfind('\n');
    const std::string source = c.program.substr(lf == std::string::npos ? 0 : lf + 1);
    std::string expected = p + c.error + "\n" + p + "the line reads: " + source;
    if (!c.cause.empty()) expected += p + c.cause + "\n" + p + c.remedy + "\n";
    EXPECT_EQ(r.status, 1) << c.name;
    EXPECT_EQ(r.err, expected) << c.name;
    EXPECT_FALSE(fs::exists(Path("out.nc"))) << c.name;
  }
}

// Control characters of the input and of a file name reach the terminal escaped.
TEST_F(CommandLine, ControlCharactersPrintedEscaped) {
  const std::string name = "part\x1b[2J.nc";
  Write(name, "G0 X0 Y0\nG1 X1 F0 (\x1b[31mred\x07)\n");
  const Result r = Run({Path(name), Path("out.nc")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find('\x07'), std::string::npos) << r.err;
  const std::string p = "chordwright-convert: " + Path("part\\x1b[2J.nc") + ":2: ";
  EXPECT_EQ(r.err, p + "Floating point division by zero\n" + p + "the line reads: G1 X1 F0 (\\x1b[31mred\\x07)\n");
}

// Three inputs into a folder, the second failing: two outputs, one message, exit 1; run
// again, the outputs that exist are left alone and say so.
// --force replaces an existing output, but only with a run that succeeds: a failing run
// leaves the old file as it was.
TEST_F(CommandLine, ForceReplacesOnlyOnSuccess) {
  Write("good.nc", "G1 X1\n");
  Write("bad.nc", "G0 X10 Y0\nG2 X10 Y0 R5\n");  // the radius form: the legacy reading fails
  Write("out.nc", "kept\n");
  Result r = Run({Path("bad.nc"), Path("out.nc"), "--force"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(Read("out.nc"), "kept\n");
  r = Run({Path("good.nc"), Path("out.nc")});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, Prefix("good.nc") + Path("out.nc") + " exists; use --force to replace it\n");
  EXPECT_EQ(Read("out.nc"), "kept\n");
  r = Run({"-f", Path("good.nc"), Path("out.nc")});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(Read("out.nc").ends_with(")\r\nG1 X1.0000\r\n")) << Read("out.nc");
  EXPECT_EQ(std::distance(fs::directory_iterator(Path("")), fs::directory_iterator()), 3);  // no temporary left
}

// The checks in the window's order, the existing output last: a run that would fail on its
// names or its input says so, not that its output exists; a folder is named for what it is.
TEST_F(CommandLine, ChecksComeInOrderWithTheExistingOutputLast) {
  Write("in.nc", "G1 X1\n");
  Write("out.nc", "kept\n");
  fs::create_directory(Path("folder"));
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {"same names, the output existing", {Path("out.nc"), Path("out.nc")}, 1,
       Prefix("out.nc") + "Both file names the same Conversion Aborted.\n"},
      {"a missing input, the output existing", {Path("none.nc"), Path("out.nc")}, 1,
       Prefix("none.nc") + "The input file does not exist. Please check\n" + Prefix("none.nc") + "Conversion Aborted\n"},
      {"a folder as INPUT", {Path("folder"), Path("new.nc")}, 1, Prefix("folder") + Path("folder") + " is a folder\n"},
      {"a folder as OUTPUT", {Path("in.nc"), Path("folder")}, 1, Prefix("in.nc") + Path("folder") + " is a folder\n"},
      {"the output existing, last", {Path("in.nc"), Path("out.nc")}, 4,
       Prefix("in.nc") + Path("out.nc") + " exists; use --force to replace it\n"},
  };
  for (const auto& c : cases) {
    const Result r = Run(c.args);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.err, c.err) << c.name;
  }
  EXPECT_EQ(Read("out.nc"), "kept\n");
}

TEST_F(CommandLine, ManyFilesIntoAFolder) {
  fs::create_directory(Path("out"));
  Write("one.nc", "G1 X1\n");
  Write("two.nc", "G1 X1 F0\n");
  Write("three.nc", "G0 X0 Y0\nG2 X0 Y0 I1\n");
  Result r = Run({"-j", "1", "-o", Path("out"), Path("one.nc"), Path("two.nc"), Path("three.nc")});
  EXPECT_EQ(r.status, 1);
  const std::string p = Prefix("two.nc", 1);
  EXPECT_EQ(r.err, p + "Invalid floating point operation\n" + p + "the line reads: G1 X1 F0\n");
  EXPECT_TRUE(fs::exists(Path("out/one.nc")));
  EXPECT_FALSE(fs::exists(Path("out/two.nc")));
  EXPECT_TRUE(fs::exists(Path("out/three.nc")));
  EXPECT_EQ(Run({Path("three.nc"), Path("single.nc")}).status, 0);
  EXPECT_EQ(Read("out/three.nc"), Read("single.nc"));

  // Again, without the failing file: nothing failed, two outputs existed (status 4). One job
  // at a time, so that the two messages come in the files' order.
  r = Run({"-j", "1", "--output", Path("out"), Path("one.nc"), Path("three.nc")});
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.err, Prefix("one.nc") + Path("out") + "/one.nc exists; use --force to replace it\n" +
                       Prefix("three.nc") + Path("out") + "/three.nc exists; use --force to replace it\n");
  // A failure outranks an existing output; unknown codes rank below it.
  Write("four.nc", "G28\n");
  EXPECT_EQ(Run({"-o", Path("out"), Path("one.nc"), Path("two.nc")}).status, 1);
  EXPECT_EQ(Run({"-o", Path("out"), Path("one.nc"), Path("four.nc")}).status, 4);
  EXPECT_EQ(Run({"-o", Path("out"), Path("four.nc")}).status, 4);
  fs::remove(Path("out/four.nc"));
  EXPECT_EQ(Run({"-o", Path("out"), Path("four.nc")}).status, 3);
}

TEST_F(CommandLine, SuffixNamesOutputsBesideTheirInputs) {
  Write("part.nc", "G1 X1\n");
  Write("other.tap", "G1 X2\n");
  Write("plain", "G1 X3\n");
  Write("print.gcode", "G1 X4\n");
  EXPECT_EQ(Run({"--suffix", "done", Path("part.nc"), Path("other.tap"), Path("plain"), Path("print.gcode")}).status,
            0);
  // Each keeps its extension; a name without one gets .nc.
  EXPECT_TRUE(fs::exists(Path("part done.nc")));
  EXPECT_TRUE(fs::exists(Path("other done.tap")));
  EXPECT_TRUE(fs::exists(Path("plain done.nc")));
  EXPECT_TRUE(fs::exists(Path("print done.gcode")));
  EXPECT_EQ(Run({Path("print.gcode")}).status, 0);  // one INPUT alone: named as the window names it
  EXPECT_TRUE(fs::exists(Path("print Chordwright.gcode")));
}

// Two at once: the same outputs as one at a time, and each file's lines together.
TEST_F(CommandLine, TwoJobsAtOnce) {
  fs::create_directory(Path("serial"));
  fs::create_directory(Path("parallel"));
  std::vector<std::string> inputs;
  for (int i = 0; i < 8; ++i) {
    const std::string name = "p" + std::to_string(i) + ".nc";
    std::string program = "G0 X10 Y0\n";
    for (int k = 0; k < 2000; ++k) program += "G3 X0 Y5 I0 J0\nG0 X10 Y0\n";  // a note per arc
    if (i % 2) program += "G1 X1 F0\n";
    Write(name, program);
    inputs.push_back(Path(name));
  }
  std::vector<std::string> serial = {"-j", "1", "-o", Path("serial")};
  std::vector<std::string> parallel = {"-j2", "-o", Path("parallel")};
  serial.insert(serial.end(), inputs.begin(), inputs.end());
  parallel.insert(parallel.end(), inputs.begin(), inputs.end());
  const Result one = Run(serial);
  const Result two = Run(parallel);
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(two.status, 1);
  for (int i = 0; i < 8; i += 2) {
    const std::string name = "/p" + std::to_string(i) + ".nc";
    EXPECT_EQ(testing::FirstDifference(Read("parallel" + name), Read("serial" + name)), "") << name;
  }
  // Every file's lines stand together: the file names change only between blocks.
  std::vector<std::string> blocks;
  std::size_t start = 0;
  for (std::size_t end = two.err.find('\n'); end != std::string::npos; end = two.err.find('\n', start)) {
    const std::string lineText = two.err.substr(start, end - start);
    const std::size_t nameEnd = lineText.find(".nc");
    ASSERT_NE(nameEnd, std::string::npos) << lineText;
    const std::string file = lineText.substr(0, nameEnd);
    if (blocks.empty() || blocks.back() != file) blocks.push_back(file);
    start = end + 1;
  }
  EXPECT_EQ(blocks.size(), 8u) << two.err.substr(0, 2000);
  EXPECT_EQ(two.err.size(), one.err.size());
}

// Starting a thread fails when the process may have no more (a user's process limit, a
// cgroup's pids limit): the files of -j go to the threads that did start, the calling one
// at least, each file is converted on the threads its run could start, and the run writes
// what one job on one thread writes instead of aborting.
TEST_F(CommandLine, JobsAndThreadsWhenTheSystemGivesNoMoreThreads) {
  if (!testing::ProcessLimitHolds()) GTEST_SKIP() << "no process limit binds here";
  // The converter runs as the user nobody when the tests run as root.
  const auto everyone = fs::perms::all;
  fs::permissions(dir, everyone);
  std::vector<std::string> inputs;
  for (int i = 0; i < 3; ++i) {
    const std::string name = "p" + std::to_string(i) + ".nc";
    std::string program = "G0 X10 Y0\n";
    for (int k = 0; k < 500 * (i + 1); ++k) program += "G2 X10 Y0 I-" + std::to_string(10 + i) + " J0\nG1 X5\nG0 X10\n";
    Write(name, program);
    inputs.push_back(Path(name));
  }
  std::vector<std::string> alone = {"-j", "1", "--threads", "1", "-o", Path("alone")};
  alone.insert(alone.end(), inputs.begin(), inputs.end());
  fs::create_directory(Path("alone"));
  const Result one = RunAsIs(alone);
  ASSERT_EQ(one.status, 0) << one.err;
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"two files at once", {"-j", "2", "--threads", "1"}},
      {"two threads for each file", {"-j", "1", "--threads", "2"}},
      {"both", {"-j", "3", "--threads", "2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(Path("limited"));
    fs::create_directory(Path("limited"));
    fs::permissions(Path("limited"), everyone);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-o", Path("limited")});
    args.insert(args.end(), inputs.begin(), inputs.end());
    const Result limited = RunAsIs(args, testing::LimitProcesses);
    EXPECT_EQ(limited.status, 0) << limited.err;
    EXPECT_EQ(limited.err, one.err);
    for (int i = 0; i < 3; ++i) {
      const std::string name = "/p" + std::to_string(i) + ".nc";
      EXPECT_EQ(testing::FirstDifference(Read("limited" + name), Read("alone" + name)), "") << name;
    }
  }
}

}  // namespace
}  // namespace chordwright
