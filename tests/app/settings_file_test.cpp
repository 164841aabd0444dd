// Data.ini: the INI text kept as it was, where the file is read and written, and what is
// left alone.
#include <QProcessEnvironment>

#include <sys/stat.h>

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
  // A vector of pairs keeps the order of the changes, and that order decides how new keys follow
  // one another in After.
  std::vector<std::pair<std::string, std::string>> Changes;  // in section Chordwright
  std::string After;
};

TEST(IniDocument, ChangesOnlyTheLinesOfTheKeysItWrites) {
  // The text up to the equals sign is kept and all behind it replaced, so "MaxAngle = 5" becomes
  // "MaxAngle =7". A new key goes behind the last filled line of its section, before the blank
  // line that parts it from the next; a missing section is added at the end after a blank line. A
  // line break within a value turns into a space, as it would otherwise start a new line of the
  // file.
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
      {"mixed line breaks each kept; added lines take the first",
       "[A]\r\nX=1\n\r\n[Chordwright]\nMaxAngle=1\r\nY=2",
       {{"MaxAngle", "2"}, {"MaxSegmentLength", "5"}},
       "[A]\r\nX=1\n\r\n[Chordwright]\nMaxAngle=2\r\nY=2\r\nMaxSegmentLength=5\r\n"},
      {"a key added before the next section", "[Chordwright]\nA=1\n\n[B]\r\n",
       {{"MaxAngle", "2"}}, "[Chordwright]\nA=1\nMaxAngle=2\n\n[B]\r\n"},
  };
  for (const IniEditCase& c : cases) {
    IniDocument document = IniDocument::Parse(c.Before);
    for (const auto& [key, value] : c.Changes) document.SetValue("Chordwright", key, value);
    // The whole text is compared, so a change to a comment, a blank line or a line break elsewhere
    // fails the row as well.
    EXPECT_EQ(document.Text(), c.After) << c.Name;
  }
}

TEST(IniDocument, ReadsTheTextAfterTheFirstEqualsSign) {
  // The text starts with a UTF-8 byte order mark, which must be skipped for the first section
  // header to be recognised.
  const IniDocument document = IniDocument::Parse(
      "\xEF\xBB\xBF[Chordwright]\r\nMaxSegmentLength=0,5\r\nMaxAngle=\r\n"
      "Attribution=a=b (c)\r\n; MaxGap=1\r\n[Other]\r\nKey=other\r\n");
  // The carriage return belongs to the line break, not to the value.
  EXPECT_EQ(document.Value("Chordwright", "MaxSegmentLength"), "0,5");
  // A key without text gives an empty string, while a missing key gives std::nullopt; the window
  // needs the difference to tell an emptied box from a first start.
  EXPECT_EQ(document.Value("CHORDWRIGHT", "maxangle"), "");
  EXPECT_EQ(document.Value("Chordwright", "Attribution"), "a=b (c)");
  EXPECT_EQ(document.Value("Chordwright", "MaxGap"), std::nullopt);  // a comment
  EXPECT_EQ(document.Value("Chordwright", "Key"), std::nullopt);     // another section's
  EXPECT_EQ(document.Value("Other", "Key"), "other");
  EXPECT_EQ(document.Value("Missing", "Key"), std::nullopt);
}

TEST(SettingsFile, UserFileFollowsXdgConfigHome) {
  // An empty or relative XDG_CONFIG_HOME counts as unset, and the path then falls back to .config
  // under HOME.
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
    // The environment is built by hand, so the result does not depend on the variables of the
    // machine running the test.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/home/u"));
    if (c.XdgConfigHome) environment.insert(QStringLiteral("XDG_CONFIG_HOME"), c.XdgConfigHome);
    EXPECT_EQ(SettingsFile::UserFile(environment).toStdString(), c.Expected)
        << (c.XdgConfigHome ? c.XdgConfigHome : "(unset)");
  }
}

using SettingsPlaces = WindowTest;

// Which file is read and which written, for each way the two places can stand.
TEST_F(SettingsPlaces, ReadsAndWritesBesideTheExecutableOnlyWhenAFileIsThere) {
  // The two files hold different lengths, 2 and 3, so the value read reveals which of them was
  // used; 1.0 means neither.
  const QByteArray beside = "[Chordwright]\nMaxSegmentLength=2\nAttribution=Shop A\nExtra=1\n";
  const QByteArray user = "[Chordwright]\nMaxSegmentLength=3\n";
  const struct {
    const char* Name;
    bool BesideExists, UserExists;
    const char* ReadValue;
    QByteArray BesideAfter, UserAfter;  // empty: no such file
  } cases[] = {
      {"first start: the user's file is made", false, false, "1.0", "",
       "[Chordwright]\nMaxSegmentLength=9\nMaxAngle=10\nReading=Standard\n"},
      {"the user's file", false, true, "3", "",
       "[Chordwright]\nMaxSegmentLength=9\nMaxAngle=10\nReading=Standard\n"},
      {"portable: the file beside the executable", true, false, "2",
       "[Chordwright]\nMaxSegmentLength=9\nAttribution=Shop A\nExtra=1\nMaxAngle=10\nReading=Standard\n", ""},
      {"portable wins over the user's file", true, true, "2",
       "[Chordwright]\nMaxSegmentLength=9\nAttribution=Shop A\nExtra=1\nMaxAngle=10\nReading=Standard\n", user},
  };
  for (const auto& c : cases) {
    // Both places are cleared because the row before wrote to one of them, and the mere presence
    // of a file decides which place is used.
    QFile::remove(BesideExecutable());
    QFile::remove(UserFile());
    if (c.BesideExists) WriteFile(BesideExecutable(), beside);
    if (c.UserExists) WriteFile(UserFile(), user);
    const SettingsFile file(BesideExecutable(), UserFile());

    WindowSettings settings = file.Read();
    EXPECT_EQ(settings.MaxSegmentLengthText.toStdString(), c.ReadValue) << c.Name;
    settings.MaxSegmentLengthText = QStringLiteral("9");
    // The program reads Attribution but does not write it: "Shop A" must stay in the file, and no
    // such line may appear where none stood.
    settings.Attribution = "never written";
    EXPECT_EQ(file.Write(settings), SettingsSaved::Saved) << c.Name;
    EXPECT_EQ(ReadFile(BesideExecutable()), c.BesideAfter) << c.Name;
    // ReadFile gives an empty result for a missing file, so existence is checked separately from
    // content.
    EXPECT_EQ(QFile::exists(BesideExecutable()), c.BesideExists) << c.Name;
    EXPECT_EQ(ReadFile(UserFile()), c.UserAfter) << c.Name;
    // Writing must not shift the choice of place: the next read has to find the file just written.
    EXPECT_EQ(file.Read().MaxSegmentLengthText.toStdString(), "9") << c.Name << ": read back";
  }
}

// The program as installed: the settings go to $XDG_CONFIG_HOME, never into the bin folder.
TEST_F(SettingsPlaces, AnInstalledProgramWritesToXdgConfigHome) {
  QProcessEnvironment environment;
  environment.insert(QStringLiteral("HOME"), Path(QStringLiteral("home")));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path(QStringLiteral("xdg")));
  // Nothing stands in the bin folder, so the place falls to the user's file, even though the
  // executable's folder is considered first.
  const SettingsFile file = SettingsFile::ForExecutable(Path(QStringLiteral("bin")), environment);
  const QString expected = Path(QStringLiteral("xdg/chordwright/Data.ini"));
  EXPECT_EQ(file.Place(), expected);

  // Fields left at their defaults are written too, which gives the 1.0 and Standard below.
  WindowSettings settings;
  settings.MaxAngleText = QStringLiteral("5");
  settings.LastFolder = QStringLiteral("/cnc/jobs");
  EXPECT_EQ(file.Write(settings), SettingsSaved::Saved);
  EXPECT_EQ(ReadFile(expected),
            "[Chordwright]\nMaxSegmentLength=1.0\nMaxAngle=5\nReading=Standard\nLastFolder=/cnc/jobs\n");
  EXPECT_TRUE(QDir(Path(QStringLiteral("bin"))).isEmpty());
  // With XDG_CONFIG_HOME set, HOME is not used, and not even its folder is created.
  EXPECT_FALSE(QFile::exists(Path(QStringLiteral("home"))));
  EXPECT_EQ(file.Read().LastFolder, "/cnc/jobs");
  EXPECT_EQ(file.Read().MaxAngleText, "5");
}

// Only a regular file of at most 1 MiB is read; anything else gives the defaults and stays.
TEST_F(SettingsPlaces, WhatIsNotASmallRegularFileIsNeitherReadNorReplaced) {
  // The closing semicolon opens a comment that swallows the padding, so the file stays valid INI
  // text at whatever length.
  const QByteArray head = "[Chordwright]\nMaxSegmentLength=5\n;";
  // The padding makes up the rest: head is 34 bytes long, so 1048576 - 34 = 1048542 bytes of x
  // give exactly 1 MiB. The limit is inclusive, and one byte more is refused.
  const QByteArray atLimit = head + QByteArray(1024 * 1024 - head.size(), 'x');
  const QByteArray twoMiB = head + QByteArray(2 * 1024 * 1024 - head.size(), 'x');
  enum class Make { File, Fifo, Folder };
  const struct {
    const char* Name;
    Make What;
    QByteArray Bytes;
    bool Read;  // MaxSegmentLength=5 read
  } cases[] = {
      {"exactly 1 MiB", Make::File, atLimit, true},
      {"one byte more", Make::File, atLimit + "x", false},
      {"2 MiB", Make::File, twoMiB, false},
      {"a FIFO", Make::Fifo, "", false},
      {"a folder", Make::Folder, "", false},
  };
  for (const bool portable : {false, true}) {
    const QString place = portable ? BesideExecutable() : UserFile();
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.Name) + (portable ? " beside the executable" : " in the user's place"));
      // Both calls are needed, since the row before may have left a folder, which the first
      // removes, or a file or FIFO, which the second does.
      for (const QString& either : {UserFile(), BesideExecutable()}) {
        QDir(either).removeRecursively();
        QFile::remove(either);
      }
      // The user's folder may not exist yet, and neither WriteFile's target nor the FIFO should
      // depend on an earlier row having made it.
      QDir().mkpath(QFileInfo(place).absolutePath());
      if (c.What == Make::File) WriteFile(place, c.Bytes);
      if (c.What == Make::Fifo) {
        // Opening a FIFO for reading normally blocks until a writer appears, so code that opened
        // it before checking its type would hang the program at start.
        ASSERT_EQ(::mkfifo(QFile::encodeName(place).constData(), 0644), 0);
      }
      if (c.What == Make::Folder) {
        ASSERT_TRUE(QDir().mkpath(place));
      }
      const SettingsFile file(BesideExecutable(), UserFile());
      // What stands there decides the place even if it cannot be used as settings; otherwise the
      // settings would quietly go to the other place.
      ASSERT_EQ(file.Place(), place);

      WindowSettings settings = file.Read();
      EXPECT_EQ(settings.MaxSegmentLengthText, c.Read ? "5" : "1.0");
      settings.MaxAngleText = QStringLiteral("7");
      // Write refuses just what Read refused: replacing such a file with defaults would destroy
      // something that was never loaded.
      EXPECT_EQ(file.Write(settings), c.Read ? SettingsSaved::Saved : SettingsSaved::NotASettingsFile);
      // Queried after Write, so it shows the state left behind: a FIFO is neither a file nor a
      // folder and fails both tests below, as expected.
      const QFileInfo after(place);
      EXPECT_EQ(after.isFile(), c.What == Make::File);
      EXPECT_EQ(after.isDir(), c.What == Make::Folder);
      if (c.What == Make::File && !c.Read) {
        EXPECT_EQ(ReadFile(place), c.Bytes);
      }
      if (c.Read) {
        EXPECT_TRUE(ReadFile(place).startsWith(head));
        // The comment line had no line break, so one is added before the new keys; without it they
        // would become part of the comment.
        EXPECT_TRUE(ReadFile(place).endsWith("\nMaxAngle=7\nReading=Standard\n"));
      }
      EXPECT_FALSE(QFile::exists(portable ? UserFile() : BesideExecutable()));
    }
  }
}

// Everything the window does not change comes back byte for byte.
TEST_F(SettingsPlaces, KeepsEveryOtherByteOfTheFile) {
  const QByteArray longValue(100000, 'v');
  // Bytes such as E9 and FF are not valid UTF-8 here, so decoding the file to text and encoding it
  // again would alter them. One stands in MaxAngle itself, which may not be rewritten as long as
  // its setting is unchanged.
  const QByteArray before = "; made by hand\r\n[Other]\nName=Caf\xE9 \xFF\xFE\r\nLong=" + longValue +
                            "\n\n[Chordwright]\r\nMaxSegmentLength=1.0\nAttribution=Atelier \xE9\r\n"
                            "MaxAngle=10\xB0\r\nReading=Legacy\nArcCentres=Absolute";
  // Two things differ: the length, whose line keeps its bare line feed, and the added LastFolder.
  // The new line takes the break of the file's first line, as does ArcCentres, which had none.
  const QByteArray after = "; made by hand\r\n[Other]\nName=Caf\xE9 \xFF\xFE\r\nLong=" + longValue +
                           "\n\n[Chordwright]\r\nMaxSegmentLength=0,5\nAttribution=Atelier \xE9\r\n"
                           "MaxAngle=10\xB0\r\nReading=Legacy\nArcCentres=Absolute\r\nLastFolder=/jobs\r\n";
  WriteFile(UserFile(), before);
  // Owner-only access is set so that a save which replaced the file with default permissions would
  // show up below.
  ASSERT_TRUE(QFile::setPermissions(UserFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
  const SettingsFile file(BesideExecutable(), UserFile());
  WindowSettings settings = file.Read();
  EXPECT_EQ(settings.ArcCentres, ArcCentreStart::Absolute);
  settings.MaxSegmentLengthText = QStringLiteral("0,5");
  settings.LastFolder = QStringLiteral("/jobs");
  EXPECT_EQ(file.Write(settings), SettingsSaved::Saved);
  EXPECT_EQ(ReadFile(UserFile()), after);
  // Qt reports the rights of the current user beside those of the owner; the test's user owns the
  // file, so both pairs are set.
  EXPECT_EQ(QFile::permissions(UserFile()), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ReadUser | QFileDevice::WriteUser);
}

// A file the user made read-only stays as it is; Write says the settings were not kept
// only when they changed.
TEST_F(SettingsPlaces, LeavesAReadOnlyFileAlone) {
  const QByteArray before = "[Chordwright]\r\nMaxSegmentLength=2\nMaxAngle=10\r\nReading=Legacy\r\n";
  // The rule holds for either place: a read-only file beside the executable must not send the
  // settings to the user's file.
  for (const QString& place : {UserFile(), BesideExecutable()}) {
    SCOPED_TRACE(place.toStdString());
    QFile::remove(UserFile());
    QFile::remove(BesideExecutable());
    WriteFile(place, before);
    ASSERT_TRUE(QFile::setPermissions(place, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                 QFileDevice::ReadOther));
    const SettingsFile file(BesideExecutable(), UserFile());
    WindowSettings settings = file.Read();
    EXPECT_EQ(settings.MaxSegmentLengthText, "2");
    // Saved here means that nothing is left unsaved; the file has not been written.
    EXPECT_EQ(file.Write(settings), SettingsSaved::Saved);  // nothing to change
    settings.MaxAngleText = QStringLiteral("5");
    EXPECT_EQ(file.Write(settings), SettingsSaved::ReadOnly);
    // This covers both calls of Write: the mixed line breaks and the old MaxAngle are still there.
    EXPECT_EQ(ReadFile(place), before);
    QFile::setPermissions(place, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
}

TEST_F(SettingsPlaces, AttributionIsReadAsItStands) {
  WriteFile(BesideExecutable(), "[Chordwright]\nAttribution=Made at Shop A\n");
  EXPECT_EQ(SettingsFile(BesideExecutable(), UserFile()).Read().Attribution, "Made at Shop A");
  QFile::remove(BesideExecutable());
  // The default applies once the file is gone, while a text in the file is taken over unchanged.
  EXPECT_EQ(SettingsFile(BesideExecutable(), UserFile()).Read().Attribution, kDefaultAttribution);
}

TEST_F(SettingsPlaces, FailsWhenTheUsersFolderCannotBeMade) {
  WriteFile(Path(QStringLiteral("config")), "a file where the folder should be");
  const SettingsFile file(BesideExecutable(), UserFile());
  try {
    // There is no file yet, so even default settings have to be written, and the attempt reaches
    // the folder that cannot be made.
    file.Write(WindowSettings{});
    // Reached if Write returns normally; without it a missing exception would go unnoticed.
    FAIL() << "no error";
  } catch (const SettingsError& error) {
    EXPECT_EQ(std::string(error.what()), "Unable to write to " + UserFile().toStdString());
  }
  // A failure in the user's place must not lead to a file beside the executable, which would turn
  // the installation into a portable one.
  EXPECT_FALSE(QFile::exists(BesideExecutable()));
}

}  // namespace
}  // namespace chordwright::app::testing
