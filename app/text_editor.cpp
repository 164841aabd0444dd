/*
 * Opens a file through a chain of lookups: the text/plain handler's id is queried, turned into a
 * launcher command and started detached. If a step yields nothing, the file goes to the desktop's
 * own association as a URL. TextEditorCommand reaches the system only through its two callbacks.
 */
#include "app/text_editor.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace chordwright::app {
namespace {

// The desktop entry of the text/plain handler as `xdg-mime query default text/plain`
// reports it; empty when xdg-mime is missing, slow or has no answer.
QString TextPlainHandler() {
  if (QStandardPaths::findExecutable(QStringLiteral("xdg-mime")).isEmpty()) return {};
  QProcess query;
  query.start(QStringLiteral("xdg-mime"),
              {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/plain")});
  // Blocks the caller, for up to 3 s here and 1 s more for the killed process to end.
  if (!query.waitForFinished(3000)) {
    query.kill();
    query.waitForFinished(1000);
    return {};
  }
  if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0) return {};
  return QString::fromLocal8Bit(query.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

}  // namespace

std::optional<LaunchCommand> TextEditorCommand(
    const QString& desktopId, const QString& path,
    const std::function<QString(const QString& desktopId)>& locateEntry,
    const std::function<QString(const QString& program)>& findProgram) {
  // An empty id fails the suffix test, so a failed query stops here. A slash could lead outside
  // the applications directories, and gtk-launch would read a leading dash as an option.
  if (!desktopId.endsWith(QLatin1String(".desktop")) || desktopId.contains(QLatin1Char('/')) ||
      desktopId.startsWith(QLatin1Char('-')))
    return std::nullopt;
  const QString entry = locateEntry(desktopId);
  if (entry.isEmpty()) return std::nullopt;
  if (const QString gio = findProgram(QStringLiteral("gio")); !gio.isEmpty())
    return LaunchCommand{gio, {QStringLiteral("launch"), entry, path}};
  if (const QString gtkLaunch = findProgram(QStringLiteral("gtk-launch")); !gtkLaunch.isEmpty())
    return LaunchCommand{gtkLaunch, {desktopId, path}};
  return std::nullopt;
}

void OpenInTextEditor(const QString& path) {
  const QString absolute = QFileInfo(path).absoluteFilePath();  // never taken for an option
  const std::optional<LaunchCommand> command = TextEditorCommand(
      TextPlainHandler(), absolute,
      [](const QString& id) { return QStandardPaths::locate(QStandardPaths::ApplicationsLocation, id); },
      [](const QString& program) { return QStandardPaths::findExecutable(program); });
  // True means only that the launcher started; if it fails afterwards, the fallback below does not
  // run.
  if (command && QProcess::startDetached(command->Program, command->Arguments)) return;
  QDesktopServices::openUrl(QUrl::fromLocalFile(absolute));
}

}  // namespace chordwright::app
