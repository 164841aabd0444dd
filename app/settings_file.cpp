/*
 * Finds, reads and rewrites the INI file that keeps the window's settings between uses. Read and
 * Write each ask Place afresh for the path and give it to Load, which sorts what lies there into
 * absent, text, or something to leave alone; no contents are kept between calls. Read lays the
 * keys it finds over the defaults of WindowSettings. Write parses the present bytes again, changes
 * single keys through SetChanged, and hands the whole text to SaveSafely only when it differs, so
 * edits made to other keys since the last Read survive.
 */
#include "app/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSaveFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "app/ini_document.h"

namespace chordwright::app {
namespace {

// What lies at the settings place.
struct Contents {
  enum class Kind { Absent, Text, NotASettingsFile };
  Kind What = Kind::Absent;
  std::string Bytes;      // when Text
  bool ReadOnly = false;  // when Text: no write permission for anyone, or none for us
};

// Opened without blocking and checked once open, so that a FIFO or a device put in the
// file's place never stops the program and a file swapped in between is seen as it is.
Contents Load(const QString& path) {
  using Kind = Contents::Kind;
  const QByteArray name = QFile::encodeName(path);
  const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  Contents contents;
  if (fd < 0) {
    // ENOTDIR means that a parent in the path is not a folder, so nothing can lie there. Any other
    // failure, such as EACCES, means something may exist that cannot be read, and Write must then
    // not replace it.
    contents.What = errno == ENOENT || errno == ENOTDIR ? Kind::Absent : Kind::NotASettingsFile;
    return contents;
  }
  // Assumed until the whole file has been read: a failed fstat, a wrong type, an excessive size or
  // a read error all leave this answer standing.
  contents.What = Kind::NotASettingsFile;
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kLargestSettingsFile) {
    // One byte more than allowed is asked for, to see a file that grew meanwhile.
    std::string bytes(static_cast<std::size_t>(kLargestSettingsFile) + 1, '\0');
    // The offset of the next read, as one read may return only part of the file. A file of exactly
    // 1048576 bytes leaves one byte of the buffer free, and the next read returns 0 and accepts
    // it; one byte more fills the buffer and ends the loop without accepting.
    std::size_t size = 0;
    for (;;) {
      const ssize_t n = ::read(fd, bytes.data() + size, bytes.size() - size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        if (n == 0 && size <= static_cast<std::size_t>(kLargestSettingsFile)) {
          bytes.resize(size);
          // Both tests are needed: root passes access() even on a file of mode 0444, while a file
          // writable by its owner may still be closed to this user.
          const bool writable = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
                                ::access(name.constData(), W_OK) == 0;
          contents = {Kind::Text, std::move(bytes), !writable};
        }
        break;
      }
      size += static_cast<std::size_t>(n);
      if (size == bytes.size()) break;  // larger than allowed
    }
  }
  ::close(fd);
  return contents;
}

// A temporary file beside the target, moved over it once complete; the target's
// permissions are kept.
bool SaveSafely(const QString& path, const std::string& text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
    file.cancelWriting();
    return false;
  }
  // The target changes only here; when this fails, the old file is still in place.
  return file.commit();
}

// Sets the key only when its text differs, so that a line holding the same text in other
// bytes (not UTF-8, say) stays as it was.
void SetChanged(IniDocument& document, const char* key, const QString& value) {
  // Bytes that are not UTF-8 become replacement characters here just as they did in Read, so a
  // text the user left alone compares equal. A missing key is added, even for an empty value.
  const std::optional<std::string> old = document.Value(kSettingsSection, key);
  if (!old || QString::fromStdString(*old) != value)
    document.SetValue(kSettingsSection, key, value.toStdString());
}

}  // namespace

SettingsFile::SettingsFile(QString besideExecutable, QString userFile)
    : BesideExecutable_(std::move(besideExecutable)), User_(std::move(userFile)) {}

SettingsFile SettingsFile::ForExecutable(const QString& executableFolder,
                                         const QProcessEnvironment& environment) {
  return SettingsFile(QDir(executableFolder).filePath(QLatin1String(kSettingsFileName)),
                      UserFile(environment));
}

QString SettingsFile::UserFile(const QProcessEnvironment& environment) {
  QString config = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
  if (config.isEmpty() || QDir::isRelativePath(config))  // relative values are ignored
    config = environment.value(QStringLiteral("HOME"), QDir::homePath()) + QStringLiteral("/.config");
  return config + QStringLiteral("/chordwright/") + QLatin1String(kSettingsFileName);
}

QString SettingsFile::Place() const {
  const QFileInfo beside(BesideExecutable_);
  // exists() follows links and is false for a dangling one, so isSymLink() keeps a link beside the
  // executable chosen when its target is gone.
  return beside.exists() || beside.isSymLink() ? BesideExecutable_ : User_;
}

WindowSettings SettingsFile::Read() const {
  WindowSettings settings;
  const Contents contents = Load(Place());
  if (contents.What != Contents::Kind::Text) return settings;
  const IniDocument document = IniDocument::Parse(contents.Bytes);
  // The limits are taken as text and not checked as numbers here, so a malformed one reaches its
  // box as it stands.
  if (const auto value = document.Value(kSettingsSection, "MaxSegmentLength"))
    settings.MaxSegmentLengthText = QString::fromStdString(*value);
  if (const auto value = document.Value(kSettingsSection, "MaxAngle"))
    settings.MaxAngleText = QString::fromStdString(*value);
  if (const auto value = document.Value(kSettingsSection, "MaxDeviation"))
    settings.MaxDeviationText = QString::fromStdString(*value);
  if (const auto value = document.Value(kSettingsSection, "Attribution"))
    settings.Attribution = *value;
  if (const auto value = document.Value(kSettingsSection, "Reading"))
    settings.Reading =
        ReadingFromText(*value, NameForm::SettingsFile).value_or(ReadingMode::Standard);
  if (const auto value = document.Value(kSettingsSection, "ArcCentres"))
    settings.ArcCentres =
        ArcCentresFromText(*value, NameForm::SettingsFile).value_or(ArcCentreStart::FromReading);
  if (const auto value = document.Value(kSettingsSection, "LastFolder"))
    settings.LastFolder = QString::fromStdString(*value);
  return settings;
}

SettingsSaved SettingsFile::Write(const WindowSettings& settings) const {
  const QString path = Place();
  const Contents before = Load(path);
  if (before.What == Contents::Kind::NotASettingsFile) return SettingsSaved::NotASettingsFile;
  // An absent file has empty Bytes, so the document starts empty and gains its keys below.
  IniDocument document = IniDocument::Parse(before.Bytes);
  SetChanged(document, "MaxSegmentLength", settings.MaxSegmentLengthText);
  SetChanged(document, "MaxAngle", settings.MaxAngleText);
  // Clearing a box that held 0.01 must empty the stored key, or the old limit would return at the
  // next Read.
  if (!settings.MaxDeviationText.isEmpty() || document.Value(kSettingsSection, "MaxDeviation"))
    SetChanged(document, "MaxDeviation", settings.MaxDeviationText);
  SetChanged(document, "Reading", QString::fromStdString(ReadingText(settings.Reading, NameForm::SettingsFile)));
  const std::optional<std::string> centres = document.Value(kSettingsSection, "ArcCentres");
  if (settings.ArcCentres == ArcCentreStart::Absolute)
    SetChanged(document, "ArcCentres", QStringLiteral("Absolute"));
  else if (settings.ArcCentres == ArcCentreStart::Incremental)
    SetChanged(document, "ArcCentres", QStringLiteral("Incremental"));
  else if (centres && ArcCentresFromText(*centres, NameForm::SettingsFile))
    SetChanged(document, "ArcCentres", QString());
  // An unknown folder does not erase one stored earlier.
  if (!settings.LastFolder.isEmpty()) SetChanged(document, "LastFolder", settings.LastFolder);
  const std::string text = document.Text();

  // Tested before ReadOnly, so that unchanged settings in a read-only file count as saved and give
  // no warning.
  if (before.What == Contents::Kind::Text && text == before.Bytes) return SettingsSaved::Saved;
  if (before.ReadOnly) return SettingsSaved::ReadOnly;
  // mkpath also succeeds when the folder exists already; SaveSafely runs only once the folder is
  // there.
  if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !SaveSafely(path, text))
    throw SettingsError("Unable to write to " + path.toStdString());
  return SettingsSaved::Saved;
}

}  // namespace chordwright::app
