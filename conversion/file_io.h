// Files of a run: the existence test, loading the input whole, and saving the output so
// that nothing the user had is ever replaced and no half-written file is ever left.
#pragma once

#include <string>
#include <string_view>

namespace chordwright {

// True for anything at `path` that is not a folder (a folder counts as absent).
bool FileExists(const std::string& path);

// An input file's bytes, read whole.
class InputFile {
 public:
  // Throws ConversionError "Cannot open file <path>".
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  std::string_view Bytes() const { return bytes_; }

 private:
  std::string read_;
  std::string_view bytes_;
};

// A file being written under a temporary name in the folder of `path`. Commit() gives it
// the name `path`, but only if that name is still free: nothing is ever replaced. Until
// then, and whenever anything fails, only the temporary file exists, and the destructor
// removes it. Failures to create or write are kept and reported by Commit().
class NewFile {
 public:
  explicit NewFile(std::string path);
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  void Write(std::string_view data);
  // Appends everything written to `other` so far.
  void CopyFrom(const NewFile& other);
  // Throws ConversionError "Cannot create file <path>".
  void Commit();

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  bool failed_ = false;
  int error_ = 0;  // errno of the first failure, for the user
  unsigned long long size_ = 0;
};

}  // namespace chordwright
