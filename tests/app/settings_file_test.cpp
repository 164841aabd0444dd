// Data.ini: the INI text kept as it was, and where the file is read and written.
#include <QProcessEnvironment>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/ini_document.h"
#include "app/settings_file.h"
#include "window_fixture.h"

namespace chordwright::app::testing {
namespace {

struct IniEditCase {
  const char* Name;
  std::string Before;
  std::vector<std::pair<std::string, std::string>> Changes;  // in section Chordwright
  std::string After;
};

TEST(IniDocument, ChangesOnlyTheLinesOfTheKeysItWrites) {
  const IniEditCase cases[] = {
      {"a new file", "", {{"MaxSegmentLength", "1.0"}, {"MaxAngle", "10"}},
       "[Chordwright]\nMaxSegmentLength=1.0\nMaxAngle=10\n"},
      {"texts as they stand", "", {{"MaxSegmentLength", "0,5"}, {"MaxAngle", ""}},
       "[Chordwright]\nMaxSegmentLength=0,5\nMaxAngle=\n"},
      {"unknown keys, sections and comments kept",
       "; written by hand\n[Other]\nA = \"1\"\n\n[Chordwright]\nAttribution=Shop (A)\n"
       "MaxAngle = 5\nReading=Standard\n\n[Last]\nB=2\n",
       {{"MaxSegmentLength", "abc"}, {"MaxAngle", "7"}},
       "; written by hand\n[Other]\nA = \"1\"\n\n[Chordwright]\nAttribution=Shop (A)\n"
       "MaxAngle =7\nReading=Standard\nMaxSegmentLength=abc\n\n[Last]\nB=2\n"},
      {"Windows line breaks and any case of names", "[chordwright]\r\nmaxangle=1\r\n",
       {{"MaxAngle", "2"}}, "[chordwright]\r\nmaxangle=2\r\n"},
      {"a file without a final line break", "[Other]\nA=1", {{"MaxAngle", "10"}},
       "[Other]\nA=1\n\n[Chordwright]\nMaxAngle=10\n"},
      {"line breaks in a text", "", {{"MaxAngle", "1\n2"}}, "[Chordwright]\nMaxAngle=1 2\n"},
  };
  for (const IniEditCase& c : cases) {
    IniDocument document = IniDocument::Parse(c.Before);
    for (const auto& [key, value] : c.Changes) document.SetValue("Chordwright", key, value);
    EXPECT_EQ(document.Text(), c.After) << c.Name;
  }
}

TEST(IniDocument, ReadsTheTextAfterTheFirstEqualsSign) {
  const IniDocument document = IniDocument::Parse(
      "\xEF\xBB\xBF[Chordwright]\r\nMaxSegmentLength=0,5\r\nMaxAngle=\r\n"
      "Attribution=a=b (c)\r\n; MaxGap=1\r\n[Other]\r\nKey=other\r\n");
  EXPECT_EQ(document.Value("Chordwright", "MaxSegmentLength"), "0,5");
  EXPECT_EQ(document.Value("CHORDWRIGHT", "maxangle"), "");
  EXPECT_EQ(document.Value("Chordwright", "Attribution"), "a=b (c)");
  EXPECT_EQ(document.Value("Chordwright", "MaxGap"), std::nullopt);  // a comment
  EXPECT_EQ(document.Value("Chordwright", "Key"), std::nullopt);     // another section's
  EXPECT_EQ(document.Value("Other", "Key"), "other");
  EXPECT_EQ(document.Value("Missing", "Key"), std::nullopt);
}

TEST(SettingsFile, UserFileFollowsXdgConfigHome) {
  const struct {
    const char* XdgConfigHome;  // nullptr: unset
    const char* Expected;
  } cases[] = {
      {"/xdg", "/xdg/chordwright/Data.ini"},
      {nullptr, "/home/u/.config/chordwright/Data.ini"},
      {"", "/home/u/.config/chordwright/Data.ini"},
      {"relative/path", "/home/u/.config/chordwright/Data.ini"},
  };
  for (const auto& c : cases) {
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/u"));
    if (c.XdgConfigHome) environment.insert(QStringLiteral("XDG_CONFIG_HOME"), c.XdgConfigHome);
    EXPECT_EQ(SettingsFile::UserFile(environment).toStdString(), c.Expected)
        << (c.XdgConfigHome ? c.XdgConfigHome : "(unset)");
  }
}

using SettingsPlaces = WindowTest;

// Which file is read and which written, for each way the two places can stand.
TEST_F(SettingsPlaces, ReadsAndWritesWhereTheSettingsAreReadBack) {
  const QByteArray beside = "[Chordwright]\nMaxSegmentLength=2\nAttribution=Shop A\nExtra=1\n";
  const QByteArray user = "[Chordwright]\nMaxSegmentLength=3\n";
  const struct {
    const char* Name;
    bool BesideExists, UserExists, BesideWritable;
    const char* ReadValue;
    QByteArray BesideAfter, UserAfter;  // empty: no such file
  } cases[] = {
      {"first start", false, false, true, "1.0",
       "[Chordwright]\nMaxSegmentLength=9\nMaxAngle=10\nReading=Legacy\n", ""},
      {"beside the executable", true, false, true, "2",
       "[Chordwright]\nMaxSegmentLength=9\nAttribution=Shop A\nExtra=1\nMaxAngle=10\nReading=Legacy\n", ""},
      {"installed: first save moves to the user's file", true, false, false, "2", beside,
       "[Chordwright]\nMaxSegmentLength=9\nAttribution=Shop A\nExtra=1\nMaxAngle=10\nReading=Legacy\n"},
      {"installed: nothing saved yet", false, false, false, "1.0", "",
       "[Chordwright]\nMaxSegmentLength=9\nMaxAngle=10\nReading=Legacy\n"},
      {"the user's file once saved wins", true, true, true, "3", beside,
       "[Chordwright]\nMaxSegmentLength=9\nMaxAngle=10\nReading=Legacy\n"},
  };
  for (const auto& c : cases) {
    QFile::remove(BesideExecutable());
    QFile::remove(UserFile());
    if (c.BesideExists) WriteFile(BesideExecutable(), beside);
    if (c.UserExists) WriteFile(UserFile(), user);
    const SettingsFile file(BesideExecutable(), UserFile(),
                            [&](const QString&) { return c.BesideWritable; });

    WindowSettings settings = file.Read();
    EXPECT_EQ(settings.MaxSegmentLengthText.toStdString(), c.ReadValue) << c.Name;
    settings.MaxSegmentLengthText = QStringLiteral("9");
    settings.Attribution = "never written";
    file.Write(settings);
    EXPECT_EQ(ReadFile(BesideExecutable()), c.BesideAfter) << c.Name;
    EXPECT_EQ(ReadFile(UserFile()), c.UserAfter) << c.Name;
    EXPECT_EQ(file.Read().MaxSegmentLengthText.toStdString(), "9") << c.Name << ": read back";
  }
}

TEST_F(SettingsPlaces, AttributionIsReadAsItStands) {
  WriteFile(BesideExecutable(), "[Chordwright]\nAttribution=Made at Shop A\n");
  EXPECT_EQ(SettingsFile(BesideExecutable(), UserFile()).Read().Attribution, "Made at Shop A");
  QFile::remove(BesideExecutable());
  EXPECT_EQ(SettingsFile(BesideExecutable(), UserFile()).Read().Attribution, kDefaultAttribution);
}

TEST_F(SettingsPlaces, FailsOnlyWhenNeitherPlaceCanBeWritten) {
  WriteFile(Path(QStringLiteral("config")), "a file where the folder should be");
  const SettingsFile file(BesideExecutable(), UserFile(), [](const QString&) { return false; });
  try {
    file.Write(WindowSettings{});
    FAIL() << "no error";
  } catch (const SettingsError& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + UserFile().toStdString());
  }
  EXPECT_FALSE(QFile::exists(BesideExecutable()));
}

}  // namespace
}  // namespace chordwright::app::testing
