#include "app/settings_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSaveFile>

#include <utility>

#include "app/ini_document.h"

namespace chordwright::app {
namespace {

IniDocument LoadDocument(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return IniDocument::Parse({});
  const QByteArray bytes = file.readAll();
  return IniDocument::Parse(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// A temporary file beside the target, moved over it once complete.
bool SaveSafely(const QString& path, const std::string& text) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  if (file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

// The absolute path of the folder that holds `path`.
QString AbsoluteFolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }

}  // namespace

SettingsFile::SettingsFile(QString besideExecutable, QString userFile, FolderCheck folderWritable)
    : BesideExecutable_(std::move(besideExecutable)),
      User_(std::move(userFile)),
      FolderWritable_(std::move(folderWritable)) {}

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

bool SettingsFile::FolderIsWritable(const QString& folder) {
  const QFileInfo info(folder);
  return info.isDir() && info.isWritable();
}

QString SettingsFile::ReadPlace() const {
  return QFileInfo::exists(User_) ? User_ : BesideExecutable_;
}

WindowSettings SettingsFile::Read() const {
  const IniDocument document = LoadDocument(ReadPlace());
  WindowSettings settings;
  if (const auto value = document.Value(kSettingsSection, "MaxSegmentLength"))
    settings.MaxSegmentLengthText = QString::fromStdString(*value);
  if (const auto value = document.Value(kSettingsSection, "MaxAngle"))
    settings.MaxAngleText = QString::fromStdString(*value);
  if (const auto value = document.Value(kSettingsSection, "Attribution"))
    settings.Attribution = *value;
  if (const auto value = document.Value(kSettingsSection, "Reading"))
    settings.Reading =
        ReadingFromText(*value, NameForm::SettingsFile).value_or(ReadingMode::Legacy);
  if (const auto value = document.Value(kSettingsSection, "ArcCentres"))
    settings.ArcCentres =
        ArcCentresFromText(*value, NameForm::SettingsFile).value_or(ArcCentreStart::FromReading);
  return settings;
}

void SettingsFile::Write(const WindowSettings& settings) const {
  IniDocument document = LoadDocument(ReadPlace());
  document.SetValue(kSettingsSection, "MaxSegmentLength",
                    settings.MaxSegmentLengthText.toStdString());
  document.SetValue(kSettingsSection, "MaxAngle", settings.MaxAngleText.toStdString());
  document.SetValue(kSettingsSection, "Reading",
                    ReadingText(settings.Reading, NameForm::SettingsFile));
  const std::string text = document.Text();

  if (!QFileInfo::exists(User_) && FolderWritable_(AbsoluteFolderOf(BesideExecutable_)) &&
      SaveSafely(BesideExecutable_, text))
    return;
  if (QDir().mkpath(AbsoluteFolderOf(User_)) && SaveSafely(User_, text)) return;
  throw SettingsError("Unable to write to " + User_.toStdString());
}

}  // namespace chordwright::app
