#include "run/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>

#include "conversion/checked_math.h"
#include "run/file_io.h"
#include "run/text_lines.h"

namespace chordwright {

// ---- InputFile ----

InputFile::InputFile(const std::string& path) : path_(path) {
  if (path == kStandardStream) {
    fd_ = STDIN_FILENO;
  } else {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) Fail("Cannot open file " + path, errno);
    ownFd_ = true;
  }
  // Read, never mapped: a mapped input that another program cuts short kills the
  // converter with SIGBUS on the next read of a line.
  struct stat st;
  if (::fstat(fd_, &st) != 0) Fail("Cannot open file " + path, errno);
  const off_t start = S_ISREG(st.st_mode) ? ::lseek(fd_, 0, SEEK_CUR) : -1;
  if (start >= 0) {
    counted_ = true;
    openedSize_ = static_cast<long long>(st.st_size);
    openedMtime_ = st.st_mtim;
  }

  // The marks of the text's encoding, at the very start.
  while (buffer_.size() < 3 && Fill()) {
  }
  pos_ = TextStart(buffer_);
  if (!counted_) return;

  // A file is read once before its lines are given out: to count them, and to refuse it
  // before the run when it is not plain text. The bytes already read are counted from the
  // buffer; the rest is read beside it, leaving the reading position where it is.
  LineCutter counter;
  std::string chunk;
  std::string_view bytes = std::string_view(buffer_).substr(pos_);
  off_t offset = start + static_cast<off_t>(buffer_.size());
  bool zero = false;
  for (;;) {
    if (!zero && !counter.Count(bytes)) {
      zero = true;
      lineCount_ = counter.Lines();
    }
    if (zero) counter.CheckAfterZero(bytes);
    if (eof_) break;
    if (chunk.empty()) chunk.resize(kReadChunk);
    const ssize_t n = ::pread(fd_, chunk.data(), chunk.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot open file " + path_, errno);
    }
    if (n == 0) break;
    offset += n;
    bytes = std::string_view(chunk.data(), static_cast<std::size_t>(n));
  }
  if (!zero) lineCount_ = counter.Lines();
}

InputFile::~InputFile() {
  if (ownFd_) ::close(fd_);
}

void InputFile::Fail(const std::string& text, int error) { throw ErrorWithReason(text, error); }

bool InputFile::Fill() {
  if (eof_) return false;
  if (pos_ > 0) {
    buffer_.erase(0, pos_);
    pos_ = 0;
  }
  const std::size_t old = buffer_.size();
  // Grown by a quarter at a time, so that a long line costs little more than its length.
  if (buffer_.capacity() < old + kReadChunk) {
    std::string grown;
    grown.reserve(old + kReadChunk + old / 4);
    grown.append(buffer_);
    buffer_.swap(grown);
  }
  buffer_.resize(old + kReadChunk);
  ssize_t n;
  do {
    n = ::read(fd_, buffer_.data() + old, kReadChunk);
  } while (n < 0 && errno == EINTR);
  const int error = errno;
  buffer_.resize(old + static_cast<std::size_t>(n > 0 ? n : 0));
  if (n < 0) Fail("Cannot open file " + path_, error);
  if (n == 0) eof_ = true;
  return n > 0;
}

void InputFile::CheckAfterZero(std::string_view fromZero) {
  // What follows the zero byte must be padding: the rest of the buffer, then the rest of
  // the input, read beside it.
  cutter_.CheckAfterZero(fromZero);
  std::string chunk;
  while (!eof_) {
    if (chunk.empty()) chunk.resize(kReadChunk);
    const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot open file " + path_, errno);
    }
    if (n == 0) eof_ = true;
    cutter_.CheckAfterZero(std::string_view(chunk.data(), static_cast<std::size_t>(n > 0 ? n : 0)));
  }
}

void InputFile::CheckUnchanged() {
  if (!counted_) return;
  struct stat st;
  if (::fstat(fd_, &st) != 0) Fail("Cannot open file " + path_, errno);
  if (static_cast<long long>(st.st_size) != openedSize_ || st.st_mtim.tv_sec != openedMtime_.tv_sec ||
      st.st_mtim.tv_nsec != openedMtime_.tv_nsec)
    Fail("The input file changed while it was read");
}

bool InputFile::NextLine(std::string_view& line) {
  if (ended_) return false;
  for (;;) {
    std::string_view rest(buffer_.data() + pos_, buffer_.size() - pos_);
    const LineCutter::Cut cut = cutter_.Next(rest, line, eof_);
    pos_ = buffer_.size() - rest.size();
    if (cut == LineCutter::Cut::Line) return true;
    if (cut == LineCutter::Cut::More) {
      Fill();
      continue;
    }
    if (cut == LineCutter::Cut::Zero) CheckAfterZero(rest);
    ended_ = true;
    CheckUnchanged();
    return !line.empty();
  }
}

}  // namespace chordwright
