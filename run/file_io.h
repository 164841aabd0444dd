// Files of a run: the existence test, reading the input line by line, and saving the
// output so that nothing the user had is replaced unasked and no half-written file is ever
// left.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace chordwright {

// The name that stands for standard input (as the input) or standard output (as the output).
inline constexpr std::string_view kStandardStream = "-";

// True for anything at `path` that is not a folder (a folder counts as absent).
bool FileExists(const std::string& path);

// The input program, read as the conversion asks for its lines, so that only a chunk and
// the longest line are ever held. A regular file is read once first, to count its lines
// and to check that it is plain text; a pipe or a device is read once, as its bytes
// arrive. Lines end at CR LF, a lone CR or a lone LF (a final break adds no line); a
// UTF-8 byte-order mark at the very start is skipped; a zero byte ends the text when only
// zeros, spaces, tabs and line breaks follow it.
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
  std::int64_t LineCount() const { return counted_ ? lineCount_ : linesSeen_; }

 private:
  bool Fill();  // reads more into buffer_; false at the end of the input
  [[noreturn]] void Fail(const std::string& text, int error = 0);
  void CheckUnchanged();
  void CheckZeroPadding(std::int64_t zeroLine);

  std::string path_;
  int fd_ = -1;
  bool ownFd_ = false;
  bool counted_ = false;  // a regular file, counted in a first pass
  std::int64_t lineCount_ = 0, linesSeen_ = 0;
  struct ::timespec openedMtime_ = {};
  long long openedSize_ = -1;

  std::string buffer_;  // bytes read and not yet given out start at pos_
  std::size_t pos_ = 0;
  bool eof_ = false, ended_ = false;
};

// A file being written under a temporary name in the folder of `path`. Commit() gives it
// the name `path`: only if that name is still free, or, when `replace`, in place of the
// file there, in one step. Until then, and whenever anything fails, only the temporary
// file exists, and the destructor removes it. Failures to create or write are kept and
// reported by Commit().
//
// Where unnamed temporary files cannot be made, the temporary file has a hidden name
// beside the output; a run ended by SIGINT, SIGTERM or SIGHUP removes it before it exits.
// For tests only: the environment variable CHORDWRIGHT_TEST_NAMED_TEMPORARY=1 forces that
// path.
class NewFile {
 public:
  explicit NewFile(std::string path, bool replace = false);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  void Write(std::string_view data);
  // Appends everything written to `other` so far.
  void CopyFrom(const NewFile& other);
  // Throws ConversionError "Cannot create file <path>" with the system's reason.
  void Commit();
  // Writes everything written so far to the descriptor `fd` (standard output) instead.
  // Throws ConversionError "Cannot write to standard output" with the system's reason.
  void CopyTo(int fd);

 private:
  void Failed(int error);

  std::string path_;
  std::string temp_;
  int slot_ = -1;  // where temp_ is known to the signal handler
  int fd_ = -1;
  bool replace_ = false;
  bool failed_ = false;
  int error_ = 0;  // errno of the first failure, for the user
  unsigned long long size_ = 0;
};

// A scratch file for the body of an output that goes to standard output: in $TMPDIR (or
// /tmp), never given a name.
std::string ScratchFolderPath();

}  // namespace chordwright
