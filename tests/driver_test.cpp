// The conversion run as its front end sees it: checks, status texts, locking, files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <algorithm>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "run/driver.h"
#include "run/file_io.h"
#include "run_support.h"
#include "test_support.h"

namespace chordwright {
namespace {

namespace fs = std::filesystem;

using Recorder = testing::RecordingFrontEnd;

// Drives the conversion run, its request checks, its line reading and its file saving with small
// inputs, then compares recorded events, exact texts and the files left in the folder. The fixture
// tests work in a scratch folder, where Write sets up the input, Request names the files, and Read
// and FileCount show what the run left there. Recorder turns the front end's calls into strings in
// the order they come, so one list comparison checks both wording and sequence. Tests of reading,
// header and name functions call those directly, mostly without the folder. Two tests start the
// converter as a separate process, because it must be ended by a signal.
class DriverTest : public testing::ScratchFolder {
 protected:
  // Sets the two paths and leaves the settings at their defaults, which the header of a run shows
  // as 1.0000mm and 10.0000degrees. Neither file is created here: a test that needs the input
  // calls Write first.
  ConversionRequest Request(const std::string& in = "in.nc", const std::string& out = "out.nc") const {
    ConversionRequest r;
    r.InputPath = Path(in);
    r.OutputPath = Path(out);
    return r;
  }
};

TEST_F(DriverTest, ChecksRefuseWithTheirMessagesInOrder) {
  Write("in.nc", "G0 X1\n");
  Write("present.nc", "keep me");
  struct Case {
    std::string in, out, length, angle, message;
  };
  // Rows with several faults pin the order of the checks. "abc" with an empty angle reports the
  // empty angle, so both limits are looked at for emptiness before either is read as a number.
  // "missing.nc" with "present.nc" reports the bad length first and, once the limits are good, the
  // missing input before the taken output.
  const Case cases[] = {
      {"", "", "", "", "Need two file names\n\nConversion Aborted."},
      {"in.nc", "", "1", "1", "Need two file names\n\nConversion Aborted."},
      {"A.NC", "a.nc", "1", "1", "Both file names the same\n\nConversion Aborted."},
      {"in.nc", "o.nc", "", "",
       "Please enter a maximum value for\nthe segment length of an arc\n\nConversion Aborted."},
      {"in.nc", "o.nc", "1", "",
       "Please enter a maximum value for\nthe angle subtended by a segment around an arc\n\nConversion Aborted."},
      {"in.nc", "o.nc", "abc", "",
       "Please enter a maximum value for\nthe angle subtended by a segment around an arc\n\nConversion Aborted."},
      {"in.nc", "o.nc", "0,5", "1", kMaxSegmentLengthRefusal},
      {"in.nc", "o.nc", "1", "0,5", kMaxAngleRefusal},
      {"missing.nc", "present.nc", "abc", "1", kMaxSegmentLengthRefusal},
      {"missing.nc", "present.nc", "1", "1", "The input file does not exist.\n\nPlease check"},
      {"missing.nc", "o.nc", "1", "1", "The input file does not exist.\n\nPlease check"},
      {".", "o.nc", "1", "1", "The input file does not exist.\n\nPlease check"},  // a folder
      {"in.nc", "present.nc", "1", "1",
       "An existing converted file will get overwritten.\n\nPlease delete file or change converted file name"},
  };
  for (const Case& c : cases) {
    ConversionRequest r;
    // An empty name has to arrive as empty text for the first check, so it is not passed through
    // Path.
    r.InputPath = c.in.empty() ? "" : Path(c.in);
    r.OutputPath = c.out.empty() ? "" : Path(c.out);
    if (c.in == "A.NC") {  // the comparison is on the texts, lower-cased
      r.InputPath = "/tmp/A.NC";
      r.OutputPath = "/tmp/a.nc";
    }
    r.Settings.MaxSegmentLengthText = c.length;
    r.Settings.MaxAngleText = c.angle;
    Recorder rec;
    EXPECT_EQ(RunConversion(rec, r), RunOutcome::Aborted);
    // The list must match in full, so a refused request gives one warning and one status and never
    // reaches "lock".
    EXPECT_EQ(rec.events, (std::vector<std::string>{"warning " + c.message, "status Conversion Aborted"})) << c.message;
  }
  // Checked after the whole table: the row that names a taken output left its text alone, and no
  // refused row created o.nc.
  EXPECT_EQ(Read("present.nc"), "keep me");
  EXPECT_FALSE(fs::exists(Path("o.nc")));
}

// Each limit refuses each text that is not a positive number, with its own message, before
// anything is touched; an empty deviation is no limit at all.
TEST_F(DriverTest, LimitTextsThatAreNotPositiveNumbersAreRefused) {
  Write("in.nc", "G0 X1 Y0\nG2 X1 Y0 I0 J0\n");
  enum Limit { Length, Angle, Deviation };
  const std::pair<Limit, const char*> limits[] = {
      {Length, kMaxSegmentLengthRefusal}, {Angle, kMaxAngleRefusal}, {Deviation, kMaxDeviationRefusal}};
  for (const auto& [limit, message] : limits) {
    // Covers different ways to fail: a comma as decimal sign, no number at all, zero and minus
    // zero, not finite, too large for a double (1e400), so small that it becomes zero (1e-400),
    // and a trailing blank.
    for (const char* text : {"0,5", "abc", "0", "-1", "nan", "inf", "-0", "1e400", "1e-400", "0.5 "}) {
      ConversionRequest r = Request();
      // A reference to the one field under test. The other two limits keep their defaults, which
      // pass, so the warning can come only from this field.
      std::string& field = limit == Length  ? r.Settings.MaxSegmentLengthText
                           : limit == Angle ? r.Settings.MaxAngleText
                                            : r.Settings.MaxDeviationText;
      field = text;
      Recorder rec;
      EXPECT_EQ(RunConversion(rec, r), RunOutcome::Aborted) << message << " " << text;
      EXPECT_EQ(rec.events, (std::vector<std::string>{std::string("warning ") + message, "status Conversion Aborted"}))
          << text;
      EXPECT_FALSE(fs::exists(r.OutputPath)) << text;
    }
  }
  // The refused runs above created no out.nc, so this request passes the check for a free output
  // as well. An empty length or angle, by contrast, is refused.
  ConversionRequest off = Request();
  off.Settings.MaxDeviationText = "";
  Recorder rec;
  EXPECT_EQ(RunConversion(rec, off), RunOutcome::Finished);
}

// The whole text has to be the number, so "3mm", "1 " and "1.2.3" fail. A plus sign is accepted in
// the exponent ("1e+2") but not in front ("+1"). Range counts too: 1e-300 is still a positive
// double, while 1e-400 is not.
TEST(LimitTexts, PositiveNumbersOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"0.5", true},     {"2", true},      {"1e-2", true},   {".5", true},     {"5.", true},     {"1E2", true},
      {"1e+2", true},    {"0.0001", true}, {"1e300", true},  {"007", true},    {"1e-300", true}, {"", false},
      {"0,5", false},    {"abc", false},   {"0", false},     {"-1", false},    {"nan", false},   {"inf", false},
      {"0.0", false},    {".", false},     {"-0", false},    {"+1", false},    {" 1", false},    {"1 ", false},
      {"1e", false},     {"e5", false},    {"1e+", false},   {"1.2.3", false}, {"3mm", false},   {"1e400", false},
      {"1e-400", false}, {"0x10", false},  {"1,000", false},
  };
  for (const auto& [text, positive] : cases) EXPECT_EQ(IsPositiveNumberText(text), positive) << '"' << text << '"';
}

// The deviation limit's header line comes after the angle's, only when the limit is given.
TEST(Header, DeviationLineOnlyWhenGiven) {
  ConversionSettings settings;
  const ConvertedProgram off = ConvertLines(SplitLines("G0 X1 Y0\nG2 X1 Y0 I0 J0"), settings);
  EXPECT_EQ(off.Header.find("deviation"), std::string::npos);
  // Six line ends are the header without a deviation line: attribution, generator, segment length,
  // arc angle, the note on mm and the running time.
  EXPECT_EQ(std::count(off.Header.begin(), off.Header.end(), '\n'), 6);
  // The limit is shown with four decimals, so 0.00005 appears as 0.0001 and 2 as 2.0000.
  for (const auto& [text, shown] : {std::pair{"0.01", "0.0100"}, {"0.00005", "0.0001"}, {"2", "2.0000"}}) {
    settings.MaxDeviationText = text;
    const ConvertedProgram on = ConvertLines(SplitLines("G0 X1 Y0\nG2 X1 Y0 I0 J0"), settings);
    const std::string angleLine = "(Max arc angle of segment around centre = 10.0000degrees)\r\n";
    // Searching for the three lines joined together proves the position as well as the text:
    // nothing may stand between the angle, the deviation and the note.
    EXPECT_NE(on.Header.find(angleLine + "(Max deviation from the arc = " + shown + "mm)\r\n" +
                             "(Note: All dimensions are converted to mm)\r\n"),
              std::string::npos)
        << on.Header;
  }
}

TEST_F(DriverTest, SuccessfulRunPassesThroughItsPhases) {
  Write("in.nc", "G0 X1\r\nG1 X2\r\n");
  Recorder rec;
  EXPECT_EQ(RunConversion(rec, Request()), RunOutcome::Finished);
  const std::vector<std::string> expected = {"lock",
                                             "paint window",
                                             "status Opening File",
                                             "paint window",
                                             "status Checking the file",
                                             "paint window",
                                             "status Running through the file",
                                             "paint window",
                                             "status Line 0 of 2",
                                             "paint window",
                                             "status Saving File",
                                             "paint window",
                                             "status Clearing Memory",
                                             "paint window",
                                             "status Finished: 2 lines, 0 arcs into 0 segments, running time 00:01",
                                             "paint window",
                                             "unlock",
                                             "paint window"};
  EXPECT_EQ(rec.events, expected);
  // The header stands first in the file although its running time depends on the lines after it.
  // Coordinates come out with four decimals and lines end in CR LF.
  EXPECT_EQ(Read("out.nc"),
            "(Arcs turned to lines by the Hollyfen Chordwright Program.)\r\n"
            "(Generated by Chordwright)\r\n"
            "(Max Straight segment length = 1.0000mm)\r\n"
            "(Max arc angle of segment around centre = 10.0000degrees)\r\n"
            "(Note: All dimensions are converted to mm)\r\n"
            "(Total Running Time minimum = 0.60 Seconds. )\r\n"
            "G0 X1.0000\r\n"
            "G1 X2.0000\r\n");
}

TEST_F(DriverTest, UnknownCodesOpenTheOutput) {
  Write("in.nc", "M100\n");
  Recorder rec;
  EXPECT_EQ(RunConversion(rec, Request()), RunOutcome::UnknownCodes);
  // Only the end of the run matters here. Taking the last five events needs a list of at least
  // five, which a run that gets as far as saving has.
  const std::vector<std::string> tail(rec.events.end() - 5, rec.events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"status Unknown Codes encountered, please check file",
                                            "open " + Path("out.nc"), "paint window", "unlock", "paint window"}));
  // The unknown code is kept as a comment. The line breaks in the search text make sure it has a
  // line to itself.
  EXPECT_NE(Read("out.nc").find("\r\n(M100)\r\n"), std::string::npos);
}

TEST_F(DriverTest, ErrorUnlocksReportsAndWritesNothing) {
  // The second line moves 10 at a feed of 0, so working out its time divides by zero.
  Write("in.nc", "G0 X0\nG1 X10 F0\n");
  Recorder rec;
  EXPECT_EQ(RunConversion(rec, Request()), RunOutcome::Failed);
  const std::vector<std::string> tail(rec.events.end() - 4, rec.events.end());
  // The controls are released before the error is shown, and the place is given as the line's
  // number, counted from 1, with its text.
  EXPECT_EQ(tail, (std::vector<std::string>{"unlock", "paint window", "error Floating point division by zero",
                                            "at 2 G1 X10 F0"}));
  EXPECT_FALSE(fs::exists(Path("out.nc")));
  EXPECT_EQ(FileCount(), 1u);  // no temporary file
}

// An error that is not one of a run's own (here the front end's) is let out, but never
// with the controls locked.
TEST_F(DriverTest, AnyErrorLetOutUnlocksFirst) {
  struct FailingFrontEnd : Recorder {
    void ShowPhase(RunPhase phase) override {
      Recorder::ShowPhase(phase);
      // The phase is recorded before the throw, so "status Saving File" still appears in the list.
      // By then the lines have been converted, so this also shows that an error at the point of
      // saving leaves no output.
      if (phase == RunPhase::SavingFile) throw std::logic_error("front end fault");
    }
  };
  Write("in.nc", "G0 X1\n");
  FailingFrontEnd rec;
  EXPECT_THROW(RunConversion(rec, Request()), std::logic_error);
  const std::vector<std::string> tail(rec.events.end() - 3, rec.events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"status Saving File", "unlock", "paint window"}));
  EXPECT_EQ(FileCount(), 1u);  // the input alone
}

TEST_F(DriverTest, ProgressEveryThousandLinesAndWindowEveryTenThousand) {
  // Each line feed ends one empty line, so this is a program of exactly 25,000 lines.
  Write("in.nc", std::string(25000, '\n'));
  Recorder rec;
  ASSERT_EQ(RunConversion(rec, Request()), RunOutcome::Finished);
  std::vector<std::string> progress;
  // Pairs each progress text with the event after it, which tells what was repainted. The bound i
  // + 1 keeps that look ahead inside the list, and substr(7) drops "status ".
  for (std::size_t i = 0; i + 1 < rec.events.size(); ++i)
    if (rec.events[i].starts_with("status Line "))
      progress.push_back(rec.events[i].substr(7) + " / " + rec.events[i + 1]);
  ASSERT_EQ(progress.size(), 25u);
  EXPECT_EQ(progress[0], "Line 0 of 25000 / paint window");
  EXPECT_EQ(progress[1], "Line 1000 of 25000 / paint label");
  EXPECT_EQ(progress[10], "Line 10000 of 25000 / paint window");
  EXPECT_EQ(progress[20], "Line 20000 of 25000 / paint window");
  EXPECT_EQ(progress[24], "Line 24000 of 25000 / paint label");
}

TEST_F(DriverTest, SavingNeverReplacesAFileTakenSinceTheChecks) {
  // Uses NewFile directly, past the request checks, so an existing out.nc stands for one that
  // appeared after the checks had passed. Nothing counts as saved until Commit.
  const auto save = [this](const std::string& name, std::initializer_list<std::string_view> pieces) {
    NewFile file(Path(name));
    for (std::string_view piece : pieces) file.Write(piece);
    file.Commit();
  };
  Write("out.nc", "someone else's");
  try {
    // Caught by hand rather than with EXPECT_THROW because the text of the error is compared too.
    save("out.nc", {"new ", "text"});
    FAIL() << "expected an error";
  } catch (const ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + Path("out.nc"));
  }
  EXPECT_EQ(Read("out.nc"), "someone else's");
  EXPECT_EQ(FileCount(), 1u);  // no temporary file
  save("new.nc", {"new ", "text"});
  EXPECT_EQ(Read("new.nc"), "new text");
  // The test does not fix which of the three steps throws for a missing folder, only that the
  // error is a ConversionError.
  EXPECT_THROW(save("no-such-folder/x.nc", {"x"}), ConversionError);
}

TEST_F(DriverTest, AKilledRunLeavesNothingBehind) {
  std::string program = "G0 X10 Y0\n";
  // Each circle has radius 10, a length of about 62.83, so segments of 0.0001 give about 628,319
  // of them. 2000 circles come to over 1.2 billion, which keeps the run busy long enough to be
  // killed midway.
  for (int i = 0; i < 2000; ++i) program += "G2 X10 Y0 I0 J0\n";  // full circles
  Write("in.nc", program);
  // The child becomes the real converter, because SIGKILL would otherwise end the test itself.
  // That signal cannot be handled, so no clean-up code runs and the folder must hold nothing extra
  // even in the middle of a run. Should exec fail, _exit stops the child from carrying on as a
  // second copy of the tests.
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(CHORDWRIGHT_CONVERT, CHORDWRIGHT_CONVERT, "--quiet", "--max-segment-length", "0.0001", "--max-angle", "10",
            Path("in.nc").c_str(), Path("out.nc").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::usleep(300000);  // well into the run: it takes seconds
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(FileCount(), 1u);  // the input alone
}

// A run ended by SIGINT, SIGTERM or SIGHUP where files without a name cannot be made (the
// test forces that path) removes its hidden temporary file before it ends.
TEST_F(DriverTest, ASignalledRunRemovesItsHiddenTemporaryFile) {
  std::string program = "G0 X10 Y0\n";
  for (int i = 0; i < 2000; ++i) program += "G2 X10 Y0 I0 J0\n";  // full circles
  Write("in.nc", program);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    // The child sets the variable that forces a named temporary file after the fork, so the test's
    // own environment, and with it the tests that follow, stays unchanged.
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::setenv("CHORDWRIGHT_TEST_NAMED_TEMPORARY", "1", 1);
      ::execl(CHORDWRIGHT_CONVERT, CHORDWRIGHT_CONVERT, "--quiet", "--reading", "legacy", "--max-segment-length",
              "0.0001", "--max-angle", "10", Path("in.nc").c_str(), Path("out.nc").c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Wait for the hidden temporary file, then end the run.
    bool hidden = false;
    // Looks up to 500 times with 10 ms between, about five seconds in all. Signalling before the
    // file exists would prove nothing about its removal.
    for (int wait = 0; wait < 500 && !hidden; ++wait) {
      for (const auto& entry : fs::directory_iterator(dir))
        hidden = hidden || entry.path().filename().string().starts_with(".out.nc.");
      if (!hidden) ::usleep(10000);
    }
    // EXPECT rather than ASSERT, so that the child is still signalled and waited for when no file
    // showed up.
    EXPECT_TRUE(hidden) << "no hidden temporary file was made";
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The process must die of the signal itself. Removing the file and then leaving with an
    // ordinary exit code would fail here, since the parent could no longer tell that the run was
    // interrupted.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "status " << status;
    EXPECT_EQ(FileCount(), 1u);  // the input alone
  }
}

// Replacing on request: the new file takes the old one's place only when the run
// succeeds; a failing run leaves it as it was. Both ways of saving.
TEST_F(DriverTest, ReplacesAnExistingOutputOnlyOnSuccess) {
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "hidden temporary name" : "file without a name");
    // RunConversion runs inside this process, so the variable is set here and has to be removed
    // again at the end of the round.
    if (named) ::setenv("CHORDWRIGHT_TEST_NAMED_TEMPORARY", "1", 1);
    Write("out.nc", "the old output");
    ConversionRequest request = Request();
    Write("in.nc", "G0 X0\nG1 X10 F0\n");
    request.ReplaceOutput = true;
    Recorder failing;
    EXPECT_EQ(RunConversion(failing, request), RunOutcome::Failed);
    EXPECT_EQ(Read("out.nc"), "the old output");
    EXPECT_EQ(FileCount(), 2u);

    Write("in.nc", "G1 X2\n");
    request.ReplaceOutput = false;
    // Asks CheckRequest directly, because its result names the check that refused, while a run
    // would only show the message.
    const std::optional<RefusedRequest> refused = CheckRequest(request);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->Check, RequestCheck::OutputFree);
    request.ReplaceOutput = true;
    EXPECT_FALSE(CheckRequest(request).has_value());
    Recorder rec;
    EXPECT_EQ(RunConversion(rec, request), RunOutcome::Finished);
    // The closing bracket is the end of the header, and one body line follows it up to the end of
    // the file, so nothing of the old output is left behind the new text.
    EXPECT_TRUE(Read("out.nc").ends_with(")\r\nG1 X2.0000\r\n")) << Read("out.nc");
    EXPECT_EQ(FileCount(), 2u);  // no temporary file
    ::unsetenv("CHORDWRIGHT_TEST_NAMED_TEMPORARY");
  }
}

// Errors of the file system carry the system's reason beside their text.
TEST_F(DriverTest, FileErrorsCarryTheSystemsReason) {
  struct FailureRecorder : Recorder {
    void ShowError(std::string_view text, const std::optional<ErrorPlace>& place, const ConversionError* e) override {
      Recorder::ShowError(text, place, e);
      // The error pointer may be null, so only errors that come with a ConversionError are
      // collected, as its text and the system's reason joined by a bar.
      if (e) failures.push_back(std::string(e->what()) + " | " + e->SystemReason);
    }
    std::vector<std::string> failures;
  };
  Write("in.nc", "G1 X1\n");
  // 300 characters is more than the 255 bytes that common Linux file systems allow for one name,
  // so the system itself refuses to create it.
  const std::string longName = std::string(300, 'a');
  for (const bool named : {false, true}) {
    SCOPED_TRACE(named ? "hidden temporary name" : "file without a name");
    if (named) ::setenv("CHORDWRIGHT_TEST_NAMED_TEMPORARY", "1", 1);
    const struct {
      std::string output, failure;
    } cases[] = {
        {"missing/out.nc", "Cannot create file " + Path("missing/out.nc") + " | No such file or directory"},
        {longName, "Cannot create file " + Path(longName) + " | File name too long"},
    };
    for (const auto& c : cases) {
      FailureRecorder rec;
      EXPECT_EQ(RunConversion(rec, Request("in.nc", c.output)), RunOutcome::Failed);
      EXPECT_EQ(rec.failures, std::vector<std::string>{c.failure});
    }
    ::unsetenv("CHORDWRIGHT_TEST_NAMED_TEMPORARY");
  }
  // With its permissions removed the input still exists, so the request checks pass and the
  // failure comes from opening it. That is why the outcome is Failed and not Aborted.
  FailureRecorder rec;
  ::chmod(Path("in.nc").c_str(), 0);
  const bool readable = ::access(Path("in.nc").c_str(), R_OK) == 0;  // root reads anything
  if (!readable) {
    EXPECT_EQ(RunConversion(rec, Request()), RunOutcome::Failed);
    EXPECT_EQ(rec.failures, std::vector<std::string>{"Cannot open file " + Path("in.nc") + " | Permission denied"});
  }
  EXPECT_EQ(FileCount(), 1u);
}

// Standard input and output are named "-": neither is looked for as a file, and "-" for
// both is no clash of names.
TEST(Requests, StandardStreamsPassTheFileChecks) {
  ConversionRequest request;
  request.Settings.MaxSegmentLengthText = "1";
  request.Settings.MaxAngleText = "10";
  request.InputPath = "-";
  request.OutputPath = "-";
  EXPECT_FALSE(CheckRequest(request).has_value());
  // An ordinary input name is still looked for when the output is a standard stream.
  request.InputPath = "/no/such/file.nc";
  ASSERT_TRUE(CheckRequest(request).has_value());
  EXPECT_EQ(CheckRequest(request)->Check, RequestCheck::InputExists);
}

std::string Repeat(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out.append(text);
  return out;
}

// Reads `bytes` through InputFile, from a file or from a pipe, as the lines it gives or the
// error it ends with.
std::vector<std::string> LoadLines(const std::string& bytes, const std::string& file, bool pipe,
                                   std::int64_t* count = nullptr) {
  std::vector<std::string> lines;
  std::string path = file;
  int fds[2] = {-1, -1};
  std::thread writer;
  if (pipe) {
    // With the signal ignored, writing to a pipe that nobody reads returns -1 and ends the
    // writer's loop instead of ending the whole test program.
    std::signal(SIGPIPE, SIG_IGN);  // the reader may stop early
    if (::pipe(fds) != 0) return {"<no pipe>"};
    // The read end gets a path, so InputFile opens the pipe by name just as it opens a file.
    path = "/dev/fd/" + std::to_string(fds[0]);
    // A pipe holds a limited amount, so writing megabytes before reading starts would block for
    // good. A second thread feeds it while this one reads.
    writer = std::thread([&] {
      std::string_view rest = bytes;
      while (!rest.empty()) {
        const ssize_t n = ::write(fds[1], rest.data(), std::min<std::size_t>(rest.size(), 70001));
        if (n <= 0) break;
        // write may take fewer bytes than it was offered, so the rest moves on by what was really
        // taken.
        rest.remove_prefix(static_cast<std::size_t>(n));
      }
      ::close(fds[1]);
    });
  } else {
    // The unnamed stream is closed at the end of this statement, so the bytes are in the file
    // before InputFile opens it.
    std::ofstream(file, std::ios::binary) << bytes;
  }
  try {
    InputFile input(path);
    std::string_view line;
    while (input.NextLine(line)) lines.emplace_back(line);
    if (count) *count = input.LineCount();
  } catch (const ConversionError& e) {
    // The error replaces the lines read before it: "a\nb\0c" gives the error alone, without "a".
    // The count is then left as the caller set it.
    lines = {std::string("error ") + e.what()};
  }
  if (pipe) {
    // The writer may still be blocked on a pipe nobody reads now.
    ::close(fds[0]);
    // The thread must be joined before it is destroyed. Closing the read end first makes a blocked
    // write fail, so the join cannot wait forever.
    writer.join();
  }
  return lines;
}

// Lines as InputFile gives them, from a file and from a pipe, are SplitLines's lines of the
// same bytes, whatever the chunks they are read in cut through (a CR LF, a long line).
TEST_F(DriverTest, InputFileGivesTheLinesSplitLinesGives) {
  // Breaks at the edges of the megabyte chunks the input is read in.
  constexpr std::size_t kMegabyte = std::size_t{1} << 20;
  // In the first two texts the CR is the last byte of one chunk and the LF the first of the next,
  // which must still be one break. In the third a lone CR opens the second chunk and a CR LF the
  // third. The last repeats the split after a three-byte UTF-8 mark.
  const std::vector<std::string> edges = {
      std::string(kMegabyte - 1, 'a') + "\r\nb\nc",
      std::string(kMegabyte - 1, 'a') + "\r\n",
      std::string(kMegabyte, 'a') + "\r" + std::string(kMegabyte - 1, 'b') + "\r\nc\n",
      "\xEF\xBB\xBF" + std::string(kMegabyte - 4, 'a') + "\r\n\n",
  };
  // The fixed seed gives the same texts on each run, so a failing round can be repeated.
  std::mt19937 random(11);
  for (int round = 0; round < 12 + static_cast<int>(edges.size()); ++round) {
    std::string bytes;
    if (round >= 12) bytes = edges[static_cast<std::size_t>(round - 12)];
    // Rounds 0 to 3 are under 200 bytes, rounds 4 to 11 have between one and four million, and
    // from 12 on the edge texts are used as they are: size 0 lets the loop below add nothing.
    const std::size_t size = round >= 12 ? 0 : round < 4 ? random() % 200 : 1'000'000 + random() % 3'000'000;
    const bool longLines = round % 3 == 2;
    while (bytes.size() < size) {
      const unsigned r = random() % (longLines ? 200000 : 20);
      bytes.push_back(r == 0 ? '\r' : r == 1 ? '\n' : static_cast<char>('a' + r % 26));
    }
    if (round < 12 && round % 2 == 1) bytes.insert(0, "\xEF\xBB\xBF");
    // The length is given because the literal contains zero bytes. Zeros followed by nothing but
    // blanks and breaks are accepted at the end of a text.
    if (round == 5) bytes += std::string("\0\0  \r\n", 6);
    std::vector<std::string> expected;
    for (std::string_view line : SplitLines(bytes)) expected.emplace_back(line);
    for (const bool pipe : {false, true}) {
      SCOPED_TRACE(std::to_string(round) + (pipe ? " pipe" : " file"));
      std::int64_t count = -1;
      const std::vector<std::string> lines = LoadLines(bytes, Path("in.nc"), pipe, &count);
      // Compared inside EXPECT_TRUE so that a failure prints two counts rather than megabytes of
      // lines.
      EXPECT_TRUE(lines == expected) << lines.size() << " lines, expected " << expected.size();
      EXPECT_EQ(count, static_cast<std::int64_t>(expected.size()));
    }
  }
}

// The errors of loading, from a file and from a pipe alike.
TEST_F(DriverTest, LoadingRefusesTextThatIsNotPlain) {
  const std::string utf16 = "error The input file is UTF-16 text: save it as plain text (ASCII or UTF-8)";
  const auto notPlain = [](int line) {
    return "error The input file is not plain text (a zero byte on line " + std::to_string(line) + ")";
  };
  using V = std::vector<std::string>;
  // The UTF-16 marks count only at the very start: after a UTF-8 mark the same bytes are text.
  // Zero bytes are dropped when just zeros, blanks and breaks follow, and otherwise refused with
  // the line of the first zero. The last case has 2,500,000 zeros before its "x", so the line
  // number must survive several chunks.
  const struct {
    std::string bytes;
    V lines;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "a\nb",
       {"a", "b"}},
      {"\xEF\xBB", {"\xEF\xBB"}},
      {"\xFF\xFE", {utf16}},
      {"\xFE\xFFx", {utf16}},
      {"\xEF\xBB\xBF\xFF\xFE", {"\xFF\xFE"}},
      {std::string("a\nb\0\0\t \r\n\0", 10), {"a", "b"}},
      {std::string("a\n\0", 3), {"a"}},
      {std::string("a\nb\0c", 5), {notPlain(2)}},
      {std::string("\0\xFF", 2), {notPlain(1)}},
      {std::string("a\r\n\r\n\0\0;", 8), {notPlain(3)}},
      {"a\n" + std::string(2'500'000, '\0') + "x", {notPlain(2)}},
  };
  // A text held whole is cut and refused as the file is.
  const auto splitLines = [](std::string_view bytes) {
    try {
      const std::vector<std::string_view> lines = SplitLines(bytes);
      return V(lines.begin(), lines.end());
    } catch (const ConversionError& e) {
      return V{std::string("error ") + e.what()};
    }
  };
  for (const auto& c : cases) {
    for (const bool pipe : {false, true}) EXPECT_EQ(LoadLines(c.bytes, Path("in.nc"), pipe), c.lines) << pipe;
    EXPECT_EQ(splitLines(c.bytes), c.lines);
  }
}

// A line whose output runs to megabytes is passed to the body sink in pieces while it is
// written; the body is the same, byte for byte, as the body held whole.
TEST(BodySink, LongLinesInPiecesGiveTheSameBody) {
  // 15 characters 40,000 times make a line of 600,000. Each item is a full circle, which takes at
  // least 36 segments at the default 10 degrees, so one such line yields over 1.4 million.
  const std::string manyArcs = Repeat("G2 X0 Y0 I1 J0 ", 40000);
  const struct {
    const char* name;
    std::string program, length;
  } cases[] = {
      {"one arc of 628,319 segments", "G0 X0 Y0\nG2 X0 Y0 I10 J0\nG1 X1", "0.0001"},
      {"many arcs on one line", "G0 X0 Y0\n" + manyArcs + "\nG1 X1\n" + manyArcs, "1"},
      {"blanks and comments at both ends", "G0 X0 Y0\nM100 " + manyArcs + " M101 \t\n  " + manyArcs + "M7", "1"},
      {"comments at both ends", "G0 X0 Y0\n(c) G2 X0 Y0 I1 J0 " + manyArcs + " (d)", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionSettings settings;
    settings.MaxSegmentLengthText = c.length;
    const std::vector<std::string_view> lines = SplitLines(c.program);
    const ConvertedProgram whole = ConvertLines(lines, settings);
    // Makes sure that each case is large enough for the bound on the largest piece below to mean
    // something.
    ASSERT_GT(whole.Body.size(), 10'000'000u);
    testing::StringSink sink;
    std::vector<std::size_t> ends, wholeEnds;
    // The first call records the entry ends with the body held whole, the second while the body
    // goes to the sink. Passing pieces on must not shift them.
    ConvertLines(lines, settings, {.EntryEnds = &wholeEnds});
    const ConvertedProgram piecewise = ConvertLines(lines, settings, {.Body = &sink, .EntryEnds = &ends});
    EXPECT_EQ(testing::FirstDifference(sink.body, whole.Body), "");
    EXPECT_EQ(piecewise.Header, whole.Header);
    EXPECT_EQ(ends, wholeEnds);
    // The bound is 4,194,304 bytes for any single piece handed to the sink.
    EXPECT_LT(sink.largest, 4u << 20) << "a line's output was held whole";
  }
}

// A break ends a line rather than separating two, so "a\r\n" is one line and "\r\r" is two empty
// ones, while empty text has none. CR LF counts as one break.
TEST(LineLoading, SplitsAtEveryKindOfBreakAndStopsAtZero) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(SplitLines(""), V{});
  EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n"), (V{"a"}));
  EXPECT_EQ(SplitLines("\r\r"), (V{"", ""}));
  EXPECT_EQ(SplitLines("a\n\nb\n"), (V{"a", "", "b"}));
  EXPECT_EQ(SplitLines(std::string_view("a\nb\0\0 \t\r\n", 9)), (V{"a", "b"}));
  EXPECT_EQ(SplitLines(std::string_view("a\n\0\n", 4)), (V{"a"}));
  EXPECT_EQ(SplitLines(std::string_view("\0", 1)), V{});
}

TEST(Header, ShowsTheLimitsActuallyUsed) {
  const struct {
    const char *length, *angle, *line3, *line4;
  } cases[] = {
      {"0.1", "1", "(Max Straight segment length = 0.1000mm)",
       "(Max arc angle of segment around centre = 1.0000degrees)"},
      {"0.5", "2.5", "(Max Straight segment length = 0.5000mm)",
       "(Max arc angle of segment around centre = 2.5000degrees)"},
      {"1e-2", "7", "(Max Straight segment length = 0.0100mm)",
       "(Max arc angle of segment around centre = 7.0000degrees)"},
  };
  for (const auto& c : cases) {
    // An empty program is enough, since the header is written even when there are no lines to
    // convert.
    testing::Conversion r = testing::Convert("", c.length, c.angle);
    EXPECT_NE(r.Header.find(std::string(c.line3) + "\r\n" + c.line4 + "\r\n"), std::string::npos) << r.Header;
  }
}

// One vocabulary: the command line in lower case, Data.ini capitalised; nothing else.
TEST(SettingNames, ReadingsAndArcCentresInBothForms) {
  using enum NameForm;
  const struct {
    const char* text;
    NameForm form;
    std::optional<ReadingMode> reading;
    std::optional<ArcCentreStart> centres;
  } cases[] = {
      {"legacy", CommandLine, ReadingMode::Legacy, std::nullopt},
      {"standard", CommandLine, ReadingMode::Standard, std::nullopt},
      {"Standard", CommandLine, std::nullopt, std::nullopt},
      {"absolute", CommandLine, std::nullopt, ArcCentreStart::Absolute},
      {"incremental", CommandLine, std::nullopt, ArcCentreStart::Incremental},
      {"Incremental", CommandLine, std::nullopt, std::nullopt},
      {"Legacy", SettingsFile, ReadingMode::Legacy, std::nullopt},
      {"Standard", SettingsFile, ReadingMode::Standard, std::nullopt},
      {"standard", SettingsFile, std::nullopt, std::nullopt},
      {"Absolute", SettingsFile, std::nullopt, ArcCentreStart::Absolute},
      {"Incremental", SettingsFile, std::nullopt, ArcCentreStart::Incremental},
      {"incremental", SettingsFile, std::nullopt, std::nullopt},
      {"", SettingsFile, std::nullopt, std::nullopt},
      {"rs274", CommandLine, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // Both functions get each text, so the table also shows that a reading is never taken for an
    // arc centre setting or the other way round. A right word in the other form's case gives no
    // value.
    EXPECT_EQ(ReadingFromText(c.text, c.form), c.reading) << c.text;
    EXPECT_EQ(ArcCentresFromText(c.text, c.form), c.centres) << c.text;
  }
  EXPECT_EQ(ReadingText(ReadingMode::Standard, SettingsFile), "Standard");
  EXPECT_EQ(ReadingText(ReadingMode::Legacy, SettingsFile), "Legacy");
  EXPECT_EQ(ReadingText(ReadingMode::Legacy, CommandLine), "legacy");
}

TEST(Header, AttributionStaysOneComment) {
  // An inner closing bracket would end a G-code comment early and a line break would split it, so
  // the brackets, the line feed and the tab are removed before the outer pair is added.
  EXPECT_EQ(AttributionLine("Made (by) me\n\t"), "(Made by me)");
  EXPECT_EQ(AttributionLine(""), "()");
}

}  // namespace
}  // namespace chordwright
