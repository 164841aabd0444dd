/*
 * Passes the engine's output-name rule through with its strings converted, and finds a folder by
 * cutting the name at its last slash.
 */
#include "app/file_names.h"

#include "run/output_names.h"

namespace chordwright::app {

QString DerivedOutputName(const QString& inputName) {
  return QString::fromStdString(NameBeside(inputName.toStdString()));
}

QString FolderPartOf(const QString& fileName) {
  const qsizetype lastSlash = fileName.lastIndexOf(QLatin1Char('/'));
  if (lastSlash < 0) return QString();
  // A slash at index 0 is the root itself, which left(0) would lose.
  return lastSlash == 0 ? QStringLiteral("/") : fileName.left(lastSlash);
}

}  // namespace chordwright::app
