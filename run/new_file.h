// Saving the output so that nothing the user had is replaced unasked and no half-written
// file is ever left.
#pragma once

#include <string>
#include <string_view>

namespace chordwright {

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

}  // namespace chordwright
