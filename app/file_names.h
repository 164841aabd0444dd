// The names the window derives from the user's choice of file.
#pragma once

#include <QString>

namespace chordwright::app {

// The output name the engine's rule gives the input (run/output_names.h): " Chordwright"
// before the extension, which is kept:
//   /cnc/Part.tap   -> /cnc/Part Chordwright.tap
//   /jobs.old/part  -> /jobs.old/part Chordwright.nc
QString DerivedOutputName(const QString& inputName);

// The folder part of a full file name, where a file dialog opens next: /cnc/Part.tap ->
// /cnc, /Part.tap -> /, Part.tap -> "" (the dialog's own choice).
QString FolderPartOf(const QString& fileName);

}  // namespace chordwright::app
