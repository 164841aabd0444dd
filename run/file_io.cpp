/*
 * Small POSIX helpers for the run: turning an errno value into an error, testing for a file and
 * choosing the scratch folder.
 */
#include "run/file_io.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace chordwright {

ConversionError ErrorWithReason(const std::string& text, int error) {
  ConversionError e(text);
  if (error != 0) e.SystemReason = std::strerror(error);
  return e;
}

bool FileExists(const std::string& path) {
  struct stat st;
  // stat follows symbolic links, so a link whose target is gone counts as absent.
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ScratchFolderPath() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && tmp[0] != '\0') return tmp;
  return "/tmp";
}

}  // namespace chordwright
