/*
 * Derives an output path from the input path by text alone, without looking at the file system.
 */
#include "run/output_names.h"

namespace chordwright {

std::string NameBeside(std::string_view input, std::string_view text) {
  const std::size_t lastSlash = input.find_last_of('/');
  const std::size_t lastDot = input.find_last_of('.');
  // A dot in front of the last slash belongs to a folder name, so cutting there would change the
  // folder.
  const bool hasDot = lastDot != std::string_view::npos && (lastSlash == std::string_view::npos || lastDot > lastSlash);
  const std::string_view stem = hasDot ? input.substr(0, lastDot) : input;
  std::string_view extension = hasDot ? input.substr(lastDot) : std::string_view();
  if (extension.size() < 2) extension = ".nc";
  std::string name;
  name.reserve(stem.size() + 1 + text.size() + extension.size());
  name.append(stem).append(" ").append(text).append(extension);
  return name;
}

}  // namespace chordwright
