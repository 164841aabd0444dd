// The names the window derives from the user's choice of file.
#pragma once

#include <QString>

namespace chordwright::app {

// The input name with its extension replaced by " Chordwright.nc"; the extension is the
// part from the last "." after the last "/", and a name without one gets the ending added:
//   /cnc/Part.tap   -> /cnc/Part Chordwright.nc
//   /jobs.old/part  -> /jobs.old/part Chordwright.nc
QString DerivedOutputName(const QString& inputName);

// The folder part of a full file name, where a file dialog opens next: /cnc/Part.tap ->
// /cnc, /Part.tap -> /, Part.tap -> "" (the dialog's own choice).
QString FolderPartOf(const QString& fileName);

}  // namespace chordwright::app
