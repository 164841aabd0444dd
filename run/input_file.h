// Reading the input program line by line.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "run/text_lines.h"

namespace chordwright {

// The input program, read as the conversion asks for its lines, so that only a chunk and
// the longest line are ever held. A regular file is read once first, to count its lines
// and to check that it is plain text; a pipe or a device is read once, as its bytes
// arrive. Its lines are cut by the rules of run/text_lines.h.
//
// Throws ConversionError (the system's reason in SystemReason where there is one):
//   "Cannot open file <path>"
//   "The input file is UTF-16 text: save it as plain text (ASCII or UTF-8)"
//   "The input file is not plain text (a zero byte on line N)"
//   "The input file changed while it was read" (a file's size or modification time differs
//     at the end of the text from what it was when it was opened)
class InputFile {
 public:
  // `path` "-" reads standard input.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The next line, without its break, valid until the next call; false after the last.
  bool NextLine(std::string_view& line);
  // The number of lines of a file; for a pipe or a device, the lines seen so far.
  std::int64_t LineCount() const { return counted_ ? lineCount_ : cutter_.Lines(); }

 private:
  bool Fill();  // reads more into buffer_; false at the end of the input
  [[noreturn]] void Fail(const std::string& text, int error = 0);
  void CheckUnchanged();
  void CheckAfterZero(std::string_view fromZero);

  std::string path_;
  int fd_ = -1;
  bool ownFd_ = false;
  bool counted_ = false;  // a regular file, counted in a first pass
  std::int64_t lineCount_ = 0;
  struct ::timespec openedMtime_ = {};
  long long openedSize_ = -1;

  std::string buffer_;  // bytes read and not yet given out start at pos_
  std::size_t pos_ = 0;
  bool eof_ = false, ended_ = false;
  LineCutter cutter_;
};

}  // namespace chordwright
