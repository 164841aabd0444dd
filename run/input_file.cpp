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

namespace chordwright {

namespace {

bool IsPaddingByte(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Counts the lines of the bytes given chunk by chunk, by the rules NextLine splits them
// by, up to the first zero byte.
struct LineCounter {
  std::int64_t breaks = 0;
  bool afterCr = false;  // the last byte counted was a CR
  bool partial = false;  // bytes after the last break

  void Count(std::string_view bytes) {
    if (bytes.empty()) return;
    if (std::memchr(bytes.data(), '\r', bytes.size()) == nullptr) {
      std::int64_t lf = std::count(bytes.begin(), bytes.end(), '\n');
      if (afterCr && bytes.front() == '\n') --lf;  // the LF of a CR LF already counted
      breaks += lf;
      afterCr = false;
      partial = bytes.back() != '\n';
      return;
    }
    for (const char c : bytes) {
      if (c == '\r') {
        ++breaks;
        afterCr = true;
        partial = false;
      } else if (c == '\n') {
        if (!afterCr) ++breaks;
        afterCr = false;
        partial = false;
      } else {
        afterCr = false;
        partial = true;
      }
    }
  }
  std::int64_t Lines() const { return breaks + (partial ? 1 : 0); }
  std::int64_t CurrentLine() const { return breaks + 1; }  // from 1
};

}  // namespace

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
  const auto startsWith = [&](std::string_view mark) { return std::string_view(buffer_).starts_with(mark); };
  if (startsWith("\xFF\xFE") || startsWith("\xFE\xFF"))
    Fail("The input file is UTF-16 text: save it as plain text (ASCII or UTF-8)");
  if (startsWith("\xEF\xBB\xBF")) pos_ = 3;
  if (!counted_) return;

  // A file is read once before its lines are given out: to count them, and to refuse it
  // before the run when it is not plain text. The bytes already read are counted from the
  // buffer; the rest is read beside it, leaving the reading position where it is.
  LineCounter counter;
  std::string chunk;
  std::string_view bytes = std::string_view(buffer_).substr(pos_);
  off_t offset = start + static_cast<off_t>(buffer_.size());
  bool zero = false;
  for (;;) {
    if (!zero) {
      const void* found = std::memchr(bytes.data(), '\0', bytes.size());
      const std::size_t text =
          found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data()) : bytes.size();
      counter.Count(bytes.substr(0, text));
      if (found) {
        zero = true;
        lineCount_ = counter.Lines();
        bytes.remove_prefix(text);
      }
    }
    if (zero && !std::all_of(bytes.begin(), bytes.end(), IsPaddingByte))
      Fail("The input file is not plain text (a zero byte on line " + std::to_string(counter.CurrentLine()) + ")");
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

void InputFile::CheckZeroPadding(std::int64_t zeroLine) {
  // What follows the zero byte must be padding: the rest of the buffer, then the rest of
  // the input, read beside it.
  const std::string_view rest = std::string_view(buffer_);
  const std::size_t zeroAt = rest.find('\0', pos_);
  bool padding = std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(zeroAt), rest.end(), IsPaddingByte);
  std::string chunk;
  while (padding && !eof_) {
    if (chunk.empty()) chunk.resize(kReadChunk);
    const ssize_t n = ::read(fd_, chunk.data(), chunk.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      Fail("Cannot open file " + path_, errno);
    }
    if (n == 0) eof_ = true;
    padding = std::all_of(chunk.begin(), chunk.begin() + n, IsPaddingByte);
  }
  if (!padding) Fail("The input file is not plain text (a zero byte on line " + std::to_string(zeroLine) + ")");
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
  std::size_t length = 0;  // of the line so far, known to hold no break and no zero byte
  for (;;) {
    const char* const data = buffer_.data();
    std::size_t i = pos_ + length;
    while (i < buffer_.size() && data[i] != '\n' && data[i] != '\r' && data[i] != '\0') ++i;
    length = i - pos_;
    if (i == buffer_.size()) {
      if (Fill()) continue;
      // The end of the input: a last line without a break.
      ended_ = true;
      CheckUnchanged();
      if (length == 0) return false;
      line = std::string_view(buffer_.data() + pos_, length);
      pos_ += length;
      ++linesSeen_;
      return true;
    }
    if (data[i] == '\0') {
      // A zero byte ends the text; the line it stands on counts when it has something
      // before the zero.
      CheckZeroPadding(linesSeen_ + 1);
      ended_ = true;
      CheckUnchanged();
      if (length == 0) return false;
      line = std::string_view(buffer_.data() + pos_, length);
      ++linesSeen_;
      return true;
    }
    std::size_t breakLength = 1;
    if (data[i] == '\r') {
      if (i + 1 == buffer_.size() && !eof_) {
        // Whether an LF follows is in the bytes not read yet.
        if (Fill()) continue;
      }
      if (i + 1 < buffer_.size() && buffer_[i + 1] == '\n') breakLength = 2;
    }
    line = std::string_view(buffer_.data() + pos_, length);
    pos_ += length + breakLength;
    ++linesSeen_;
    return true;
  }
}

}  // namespace chordwright
