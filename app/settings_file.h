// Data.ini: the limits and the reading the window remembers from one use of the program
// to the next.
//
// Where it lives: beside the executable, or, when that folder cannot be written (an
// installed program), at $XDG_CONFIG_HOME/chordwright/Data.ini (~/.config/... when the
// variable is unset). Reading takes the user's file when it exists, else the one beside
// the executable; writing goes beside the executable when that folder is writable and no
// user's file exists, else to the user's file, so settings saved once are read back.
#pragma once

#include <QString>

#include <functional>
#include <stdexcept>
#include <string>

#include "conversion/driver.h"

class QProcessEnvironment;

namespace chordwright::app {

inline constexpr const char* kSettingsFileName = "Data.ini";
inline constexpr const char* kSettingsSection = "Chordwright";

// The window's settings, each box's text exactly as it stood.
struct WindowSettings {
  // Edit3, key MaxSegmentLength
  QString MaxSegmentLengthText = QString::fromLatin1(kDefaultMaxSegmentLengthText);
  // Edit4, key MaxAngle
  QString MaxAngleText = QString::fromLatin1(kDefaultMaxAngleText);
  std::string Attribution = kDefaultAttribution;  // key Attribution: read, never written
  // ReadingBox, key Reading: "Legacy" or "Standard"; any other text reads as Legacy.
  ReadingMode Reading = ReadingMode::Legacy;
  // Key ArcCentres: "Absolute" or "Incremental"; any other text leaves it to the
  // reading. Read, never written: the file keeps it as it was.
  ArcCentreStart ArcCentres = ArcCentreStart::FromReading;
};

struct SettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class SettingsFile {
 public:
  using FolderCheck = std::function<bool(const QString& folder)>;

  SettingsFile(QString besideExecutable, QString userFile,
               FolderCheck folderWritable = FolderIsWritable);

  // The file beside `executableFolder` and the user's file named by the environment.
  static SettingsFile ForExecutable(const QString& executableFolder,
                                    const QProcessEnvironment& environment);
  static QString UserFile(const QProcessEnvironment& environment);
  static bool FolderIsWritable(const QString& folder);

  QString ReadPlace() const;
  WindowSettings Read() const;

  // Writes the two limits and the reading, keeping everything else in the file; throws
  // SettingsError "Unable to write to <path>" when neither place can be written.
  void Write(const WindowSettings& settings) const;

  const QString& BesideExecutable() const { return BesideExecutable_; }
  const QString& User() const { return User_; }

 private:
  QString BesideExecutable_;
  QString User_;
  FolderCheck FolderWritable_;
};

}  // namespace chordwright::app
