// The conversion run as its front end sees it: checks, status texts, locking, files.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>

#include "conversion/driver.h"
#include "conversion/file_io.h"
#include "run_support.h"
#include "test_support.h"

namespace chordwright {
namespace {

namespace fs = std::filesystem;

using Recorder = testing::RecordingFrontEnd;

class DriverTest : public testing::ScratchFolder {
 protected:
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
  const Case cases[] = {
      {"", "", "", "", "Need two file names\n\nConversion Aborted."},
      {"in.nc", "", "1", "1", "Need two file names\n\nConversion Aborted."},
      {"A.NC", "a.nc", "1", "1", "Both file names the same\n\nConversion Aborted."},
      {"in.nc", "o.nc", "", "", "Please enter a maximum value for\nthe segment length of an arc\n\nConversion Aborted."},
      {"in.nc", "o.nc", "1", "",
       "Please enter a maximum value for\nthe angle subtended by a segment around an arc\n\nConversion Aborted."},
      {"in.nc", "o.nc", "abc", "", "Please enter a maximum value for\nthe angle subtended by a segment around an arc\n\nConversion Aborted."},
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
    EXPECT_EQ(rec.events, (std::vector<std::string>{"warning " + c.message, "status Conversion Aborted"}))
        << c.message;
  }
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
    for (const char* text : {"0,5", "abc", "0", "-1", "nan", "inf", "-0", "1e400", "1e-400", "0.5 "}) {
      ConversionRequest r = Request();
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
  ConversionRequest off = Request();
  off.Settings.MaxDeviationText = "";
  Recorder rec;
  EXPECT_EQ(RunConversion(rec, off), RunOutcome::Finished);
}

TEST(LimitTexts, PositiveNumbersOnly) {
  const std::pair<const char*, bool> cases[] = {
      {"0.5", true},   {"2", true},      {"1e-2", true},  {".5", true},    {"5.", true},     {"1E2", true},
      {"1e+2", true},  {"0.0001", true}, {"1e300", true}, {"007", true},   {"1e-300", true}, {"", false},
      {"0,5", false},  {"abc", false},   {"0", false},    {"-1", false},   {"nan", false},   {"inf", false},
      {"0.0", false},  {".", false},     {"-0", false},   {"+1", false},   {" 1", false},    {"1 ", false},
      {"1e", false},   {"e5", false},    {"1e+", false},  {"1.2.3", false}, {"3mm", false},  {"1e400", false},
      {"1e-400", false}, {"0x10", false}, {"1,000", false},
  };
  for (const auto& [text, positive] : cases) EXPECT_EQ(IsPositiveNumberText(text), positive) << '"' << text << '"';
}

// The deviation limit's header line comes after the angle's, only when the limit is given.
TEST(Header, DeviationLineOnlyWhenGiven) {
  ConversionSettings settings;
  const ConvertedProgram off = ConvertLines(SplitLines("G0 X1 Y0\nG2 X1 Y0 I0 J0"), settings);
  EXPECT_EQ(off.Header.find("deviation"), std::string::npos);
  EXPECT_EQ(std::count(off.Header.begin(), off.Header.end(), '\n'), 6);
  for (const auto& [text, shown] : {std::pair{"0.01", "0.0100"}, {"0.00005", "0.0001"}, {"2", "2.0000"}}) {
    settings.MaxDeviationText = text;
    const ConvertedProgram on = ConvertLines(SplitLines("G0 X1 Y0\nG2 X1 Y0 I0 J0"), settings);
    const std::string angleLine = "(Max arc angle of segment around centre = 10.0000degrees)\r\n";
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
  const std::vector<std::string> expected = {
      "lock", "paint window",
      "status Opening File", "paint window",
      "status Checking the file", "paint window",
      "status Running through the file", "paint window",
      "status Line 0 of 2", "paint window",
      "status Saving File", "paint window",
      "status Clearing Memory", "paint window",
      "status Finished", "paint window",
      "unlock", "paint window"};
  EXPECT_EQ(rec.events, expected);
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
  const std::vector<std::string> tail(rec.events.end() - 5, rec.events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"status Unknown Codes encountered, please check file",
                                            "open " + Path("out.nc"), "paint window", "unlock", "paint window"}));
  EXPECT_NE(Read("out.nc").find("\r\n(M100)\r\n"), std::string::npos);
}

TEST_F(DriverTest, ErrorUnlocksReportsAndWritesNothing) {
  Write("in.nc", "G0 X0\nG1 X10 F0\n");
  Recorder rec;
  EXPECT_EQ(RunConversion(rec, Request()), RunOutcome::Failed);
  const std::vector<std::string> tail(rec.events.end() - 4, rec.events.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"unlock", "paint window",
                                            "error Floating point division by zero", "at 2 G1 X10 F0"}));
  EXPECT_FALSE(fs::exists(Path("out.nc")));
  EXPECT_EQ(FileCount(), 1u);  // no temporary file
}

// An error that is not one of a run's own (here the front end's) is let out, but never
// with the controls locked.
TEST_F(DriverTest, AnyErrorLetOutUnlocksFirst) {
  struct FailingFrontEnd : Recorder {
    void SetStatus(std::string_view t) override {
      Recorder::SetStatus(t);
      if (t == "Saving File") throw std::logic_error("front end fault");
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
  Write("in.nc", std::string(25000, '\n'));
  Recorder rec;
  ASSERT_EQ(RunConversion(rec, Request()), RunOutcome::Finished);
  std::vector<std::string> progress;
  for (std::size_t i = 0; i + 1 < rec.events.size(); ++i)
    if (rec.events[i].starts_with("status Line ")) progress.push_back(rec.events[i].substr(7) + " / " + rec.events[i + 1]);
  ASSERT_EQ(progress.size(), 25u);
  EXPECT_EQ(progress[0], "Line 0 of 25000 / paint window");
  EXPECT_EQ(progress[1], "Line 1000 of 25000 / paint label");
  EXPECT_EQ(progress[10], "Line 10000 of 25000 / paint window");
  EXPECT_EQ(progress[20], "Line 20000 of 25000 / paint window");
  EXPECT_EQ(progress[24], "Line 24000 of 25000 / paint label");
}

TEST_F(DriverTest, SavingNeverReplacesAFileTakenSinceTheChecks) {
  const auto save = [this](const std::string& name, std::initializer_list<std::string_view> pieces) {
    NewFile file(Path(name));
    for (std::string_view piece : pieces) file.Write(piece);
    file.Commit();
  };
  Write("out.nc", "someone else's");
  try {
    save("out.nc", {"new ", "text"});
    FAIL() << "expected an error";
  } catch (const ConversionError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file " + Path("out.nc"));
  }
  EXPECT_EQ(Read("out.nc"), "someone else's");
  EXPECT_EQ(FileCount(), 1u);  // no temporary file
  save("new.nc", {"new ", "text"});
  EXPECT_EQ(Read("new.nc"), "new text");
  EXPECT_THROW(save("no-such-folder/x.nc", {"x"}), ConversionError);
}

TEST_F(DriverTest, AKilledRunLeavesNothingBehind) {
  std::string program = "G0 X10 Y0\n";
  for (int i = 0; i < 2000; ++i) program += "G2 X10 Y0 I0 J0\n";  // full circles
  Write("in.nc", program);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execl(CHORDWRIGHT_CONVERT, CHORDWRIGHT_CONVERT, "--quiet", "--max-segment-length", "0.0001", "--max-angle",
            "10", Path("in.nc").c_str(), Path("out.nc").c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::usleep(300000);  // well into the run: it takes seconds
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  EXPECT_EQ(FileCount(), 1u);  // the input alone
}

TEST(LineLoading, SplitsAtEveryKindOfBreakAndStopsAtZero) {
  using V = std::vector<std::string_view>;
  EXPECT_EQ(SplitLines(""), V{});
  EXPECT_EQ(SplitLines("a\r\nb\rc\nd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n"), (V{"a"}));
  EXPECT_EQ(SplitLines("\r\r"), (V{"", ""}));
  EXPECT_EQ(SplitLines("a\n\nb\n"), (V{"a", "", "b"}));
  EXPECT_EQ(SplitLines(std::string_view("a\nb\0c\nd", 7)), (V{"a", "b"}));
  EXPECT_EQ(SplitLines(std::string_view("a\n\0b", 4)), (V{"a"}));
  EXPECT_EQ(SplitLines(std::string_view("\0a", 2)), V{});
}

TEST(Header, ShowsTheLimitsActuallyUsed) {
  const struct {
    const char *length, *angle, *line3, *line4;
  } cases[] = {
      {"0.1", "1", "(Max Straight segment length = 0.1000mm)", "(Max arc angle of segment around centre = 1.0000degrees)"},
      {"0.5", "2.5", "(Max Straight segment length = 0.5000mm)", "(Max arc angle of segment around centre = 2.5000degrees)"},
      {"1e-2", "7", "(Max Straight segment length = 0.0100mm)", "(Max arc angle of segment around centre = 7.0000degrees)"},
  };
  for (const auto& c : cases) {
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
    EXPECT_EQ(ReadingFromText(c.text, c.form), c.reading) << c.text;
    EXPECT_EQ(ArcCentresFromText(c.text, c.form), c.centres) << c.text;
  }
  EXPECT_EQ(ReadingText(ReadingMode::Standard, SettingsFile), "Standard");
  EXPECT_EQ(ReadingText(ReadingMode::Legacy, SettingsFile), "Legacy");
  EXPECT_EQ(ReadingText(ReadingMode::Legacy, CommandLine), "legacy");
}

TEST(Header, AttributionStaysOneComment) {
  EXPECT_EQ(AttributionLine("Made (by) me\n\t"), "(Made by me)");
  EXPECT_EQ(AttributionLine(""), "()");
}

}  // namespace
}  // namespace chordwright
