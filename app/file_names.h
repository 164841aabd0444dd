// The names the window derives from the user's choice of file.
#pragma once

#include <QString>

namespace chordwright::app {

// The input name with its extension replaced by " Chordwright.nc"; the extension is the
// part from the last "." after the last "/", and a name without one gets the ending added:
//   /cnc/Part.tap   -> /cnc/Part Chordwright.nc
//   /jobs.old/part  -> /jobs.old/part Chordwright.nc
QString DerivedOutputName(const QString& inputName);

// The folder part of a full file name: /cnc/Part.tap -> /cnc, /Part.tap -> /.
QString FolderOf(const QString& fileName);

}  // namespace chordwright::app
