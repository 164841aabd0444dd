// Opening a converted program for the user to read: in the desktop's text editor (the
// application that handles text/plain), never by the file's extension, which on Linux
// makes a .nc file a netCDF data set.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace chordwright::app {

// A program and its arguments, started directly: no shell ever reads the file name.
struct LaunchCommand {
  QString Program;
  QStringList Arguments;
  bool operator==(const LaunchCommand&) const = default;
};

// How to open the file `path` (absolute) with the application whose desktop entry is
// `desktopId` ("org.gnome.TextEditor.desktop"): `gio launch <entry file> <path>` when gio
// is there, else `gtk-launch <id> <path>`; nothing when the id is not a desktop entry's,
// the entry cannot be found or neither program is there.
//   locateEntry("x.desktop")   -> "/usr/share/applications/x.desktop", or "" when absent
//   findProgram("gio")         -> "/usr/bin/gio", or "" when absent
std::optional<LaunchCommand> TextEditorCommand(
    const QString& desktopId, const QString& path,
    const std::function<QString(const QString& desktopId)>& locateEntry,
    const std::function<QString(const QString& program)>& findProgram);

// Opens `path` in the text editor; falls back on the program associated with the file
// when no editor can be found. Returns at once; the outcome is not awaited.
void OpenInTextEditor(const QString& path);

}  // namespace chordwright::app
