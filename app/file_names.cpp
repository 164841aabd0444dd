#include "app/file_names.h"

namespace chordwright::app {

QString DerivedOutputName(const QString& inputName) {
  const qsizetype lastSlash = inputName.lastIndexOf(QLatin1Char('/'));
  const qsizetype lastDot = inputName.lastIndexOf(QLatin1Char('.'));
  const QString stem = lastDot > lastSlash ? inputName.left(lastDot) : inputName;
  return stem + QStringLiteral(" Chordwright.nc");
}

QString FolderPartOf(const QString& fileName) {
  const qsizetype lastSlash = fileName.lastIndexOf(QLatin1Char('/'));
  if (lastSlash < 0) return QString();
  return lastSlash == 0 ? QStringLiteral("/") : fileName.left(lastSlash);
}

}  // namespace chordwright::app
