// Data.ini: the limits, the reading, the arc centres and the last folder the window remembers from one use
// of the program to the next.
//
// Where it lives: beside the executable when a Data.ini is already there (a portable copy
// of the program, carried with its settings), else at $XDG_CONFIG_HOME/chordwright/Data.ini
// (~/.config/... when the variable is unset or relative). Nothing is ever created beside
// the executable, so an installed program never writes into its bin folder.
//
// What is read: a regular file of at most 1 MiB. Anything else in its place (a larger
// file, a folder, a FIFO, a device) gives the defaults and is never replaced. What is
// written: only the lines of the keys whose values changed; every other line, comment and
// byte stays as it was. A file the user made read-only (no write permission for anyone,
// or none for this user) is left alone.
#pragma once

#include <QString>

#include <stdexcept>
#include <string>

#include "run/driver.h"

class QProcessEnvironment;

namespace chordwright::app {

inline constexpr const char* kSettingsFileName = "Data.ini";
inline constexpr const char* kSettingsSection = "Chordwright";
inline constexpr long long kLargestSettingsFile = 1024 * 1024;  // bytes

// The window's settings, each box's text exactly as it stood.
struct WindowSettings {
  // Edit3, key MaxSegmentLength
  QString MaxSegmentLengthText = QString::fromLatin1(kDefaultMaxSegmentLengthText);
  // Edit4, key MaxAngle
  QString MaxAngleText = QString::fromLatin1(kDefaultMaxAngleText);
  // Edit5, key MaxDeviation: empty for no limit. Written when given, or to empty a key
  // the file already has.
  QString MaxDeviationText;
  std::string Attribution = kDefaultAttribution;  // key Attribution: read, never written
  // ReadingBox, key Reading: "Standard" or "Legacy"; without the key, or with any other
  // text, Standard.
  ReadingMode Reading = ReadingMode::Standard;
  // ArcCentresBox, key ArcCentres: "Absolute" or "Incremental"; any other text leaves it
  // to the reading. Written when it names one of the two; the reading's own way empties a
  // key that names one, and leaves any other text as it was.
  ArcCentreStart ArcCentres = ArcCentreStart::FromReading;
  // Key LastFolder: where the Open dialog starts when no input is named; written only
  // when known.
  QString LastFolder;
};

struct SettingsError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// What became of the settings at Write.
enum class SettingsSaved {
  Saved,             // written, or already as they were
  ReadOnly,          // changed, but the file is read-only: left alone
  NotASettingsFile,  // something other than a regular file of at most 1 MiB: left alone
};

class SettingsFile {
 public:
  // The two places a Data.ini may be: beside the executable and the user's.
  SettingsFile(QString besideExecutable, QString userFile);

  // The file beside `executableFolder` and the user's file named by the environment.
  static SettingsFile ForExecutable(const QString& executableFolder,
                                    const QProcessEnvironment& environment);
  static QString UserFile(const QProcessEnvironment& environment);

  // The file read and written: the one beside the executable when it exists, else the
  // user's.
  QString Place() const;

  WindowSettings Read() const;

  // Writes the limits, the reading, the arc centres and the last folder, keeping everything else in the
  // file. Throws SettingsError "Unable to write to <path>" when the file or its folder
  // cannot be made or written.
  SettingsSaved Write(const WindowSettings& settings) const;

  const QString& BesideExecutable() const { return BesideExecutable_; }
  const QString& User() const { return User_; }

 private:
  QString BesideExecutable_;
  QString User_;
};

}  // namespace chordwright::app
