#include "run/file_io.h"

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

namespace chordwright {

namespace {

// How much of the input is read at a time.
constexpr std::size_t kReadChunk = std::size_t{1} << 20;

ConversionError ErrorWithReason(const std::string& text, int error) {
  ConversionError e(text);
  if (error != 0) e.SystemReason = std::strerror(error);
  return e;
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Appends `size` bytes of `from` (read from its start) to `to`: in the kernel where it
// can, else through a buffer. On failure errno tells why.
bool CopyAll(int from, int to, unsigned long long size) {
  loff_t offset = 0;
  while (static_cast<unsigned long long>(offset) < size) {
    const ssize_t n = ::copy_file_range(from, &offset, to, nullptr, size - static_cast<unsigned long long>(offset), 0);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      errno = EIO;  // the scratch file is shorter than what was written to it
      return false;
    }
    if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL && errno != EBADF) return false;
    // No copy in the kernel between these files: go through a buffer.
    std::string buffer(kReadChunk, '\0');
    while (static_cast<unsigned long long>(offset) < size) {
      const ssize_t r = ::pread(from, buffer.data(), kReadChunk, offset);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) errno = EIO;
      if (r <= 0 || !WriteAll(to, std::string_view(buffer.data(), static_cast<std::size_t>(r)))) return false;
      offset += r;
    }
  }
  return true;
}

// The folder a new file at `path` is made in: "." for a bare name.
std::string FolderOfNewFile(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The process's umask, read without setting it where the system tells it: setting it, even
// back at once, would give a file that another thread creates meanwhile no mask at all.
mode_t CurrentUmask() {
  if (std::FILE* status = std::fopen("/proc/self/status", "re")) {
    char text[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(text, sizeof text, status)) found = std::sscanf(text, "Umask: %o", &mask) == 1;
    std::fclose(status);
    if (found) return static_cast<mode_t>(mask);
  }
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// A hidden name beside `path` for a temporary file: "." + name + "." + six characters,
// with the name cut short where that would pass the longest name a folder takes, so that
// every name that can be saved can be.
std::string HiddenNameBeside(const std::string& path) {
  return FolderOfNewFile(path) + "/." + NameOf(path).substr(0, NAME_MAX - 8) + ".XXXXXX";
}

// ---- Hidden temporary files removed when a signal ends the process ----
//
// The names live in fixed buffers that the handler reads without taking a lock or
// allocating: a slot is Free, Filling (its name being written) or Named.
enum SlotState : int { kFree, kFilling, kNamed };
struct TemporaryName {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};
constexpr std::size_t kTemporarySlots = 64;  // files being written at once, all runs together
std::array<TemporaryName, kTemporarySlots> temporaryNames;

constexpr std::array<int, 3> kEndingSignals = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTemporariesAndEnd(int signal) {
  for (TemporaryName& t : temporaryNames)
    if (t.state.load(std::memory_order_acquire) == kNamed) ::unlink(t.path);
  // The handler was installed to run once (SA_RESETHAND): the signal, blocked while it
  // runs, ends the process with the default action as soon as the handler returns.
  ::raise(signal);
}

// Takes over the signals that end a process by default; signals that are ignored or have a
// handler of their own are left as they are.
void InstallRemovalOnSignals() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (const int signal : kEndingSignals) {
      struct sigaction old {};
      if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO)) continue;
      struct sigaction action {};
      action.sa_handler = RemoveTemporariesAndEnd;
      sigemptyset(&action.sa_mask);
      for (const int other : kEndingSignals) sigaddset(&action.sa_mask, other);
      action.sa_flags = SA_RESETHAND;
      ::sigaction(signal, &action, nullptr);
    }
  });
}

// Makes `path` known to the handler; -1 when there is no room (the file is then only
// removed by its owner).
int RememberTemporary(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  InstallRemovalOnSignals();
  for (std::size_t i = 0; i < temporaryNames.size(); ++i) {
    int expected = kFree;
    if (!temporaryNames[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acq_rel)) continue;
    std::memcpy(temporaryNames[i].path, path.c_str(), path.size() + 1);
    temporaryNames[i].state.store(kNamed, std::memory_order_release);
    return static_cast<int>(i);
  }
  return -1;
}

void ForgetTemporary(int slot) {
  if (slot >= 0) temporaryNames[static_cast<std::size_t>(slot)].state.store(kFree, std::memory_order_release);
}

bool NamedTemporaryForced() {
  const char* forced = std::getenv("CHORDWRIGHT_TEST_NAMED_TEMPORARY");
  return forced != nullptr && std::strcmp(forced, "1") == 0;
}

// Gives the unnamed file `fd` the name `path` in place of the file there: linked in under
// a free hidden name first, then renamed over `path` in one step.
bool LinkReplacing(int fd, const std::string& path) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device device;
  std::mt19937 random(device());
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string hidden = HiddenNameBeside(path);
    for (std::size_t i = hidden.size() - 6; i < hidden.size(); ++i) hidden[i] = kLetters[random() % 62];
    const int slot = RememberTemporary(hidden);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      const bool placed = ::rename(hidden.c_str(), path.c_str()) == 0;
      const int error = errno;
      if (!placed) ::unlink(hidden.c_str());
      ForgetTemporary(slot);
      errno = error;
      return placed;
    }
    const int error = errno;
    ForgetTemporary(slot);
    if (error != EEXIST) {
      errno = error;
      return false;
    }
  }
  errno = EEXIST;
  return false;
}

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

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::string ScratchFolderPath() {
  const char* tmp = std::getenv("TMPDIR");
  if (tmp != nullptr && tmp[0] != '\0') return tmp;
  return "/tmp";
}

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

// ---- NewFile ----

NewFile::NewFile(std::string path, bool replace) : path_(std::move(path)), replace_(replace) {
  // Best, a file with no name at all until Commit() links it in: whatever ends the run,
  // even a kill, leaves nothing behind. It needs O_TMPFILE and /proc to name it by.
  if (!NamedTemporaryForced() && ::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::open(FolderOfNewFile(path_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
  }
  // Else a hidden temporary name beside the output, known to the signal handler from
  // before the file exists until after it is gone.
  temp_ = HiddenNameBeside(path_);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = temp_;
    // mkstemp's own letters, chosen before the name is remembered.
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device device;
    std::mt19937 random(device());
    for (std::size_t i = name.size() - 6; i < name.size(); ++i) name[i] = kLetters[random() % 62];
    slot_ = RememberTemporary(name);
    fd_ = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      temp_ = std::move(name);
      return;
    }
    const int error = errno;
    ForgetTemporary(slot_);
    slot_ = -1;
    if (error != EEXIST) {
      Failed(error);
      break;
    }
  }
  if (!failed_) Failed(EEXIST);
  temp_.clear();
}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
  ForgetTemporary(slot_);
}

void NewFile::Failed(int error) {
  if (!failed_) error_ = error;
  failed_ = true;
}

void NewFile::Write(std::string_view data) {
  if (failed_) return;
  if (!WriteAll(fd_, data)) Failed(errno);
  size_ += data.size();
}

void NewFile::CopyFrom(const NewFile& other) {
  if (failed_) return;
  if (other.failed_)
    Failed(other.error_);
  else if (!CopyAll(other.fd_, fd_, other.size_))
    Failed(errno);
  size_ += other.size_;
}

void NewFile::CopyTo(int fd) {
  if (failed_) throw ErrorWithReason("Cannot create file " + path_, error_);
  if (!CopyAll(fd_, fd, size_)) throw ErrorWithReason("Cannot write to standard output", errno);
}

void NewFile::Commit() {
  // Without `replace_`, neither link() nor a no-replace rename ever replaces: if someone
  // created the output meanwhile, it stays untouched. With it, rename() puts the new file
  // in place of the old one in one step.
  bool placed = false;
  if (!failed_ && temp_.empty()) {
    // The file without a name (made with the permissions any new file gets).
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    placed = replace_ ? LinkReplacing(fd_, path_)
                      : ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!placed) Failed(errno);
    if (::close(fd_) != 0 && placed) {
      Failed(errno);
      placed = false;
    }
  } else if (!failed_) {
    // The file was made private: give it the permissions any new file would get. A folder
    // that keeps no permissions (a FAT memory stick) may refuse; that is no fault.
    (void)::fchmod(fd_, 0666 & ~CurrentUmask());
    if (::close(fd_) != 0) {
      Failed(errno);
    } else if (replace_) {
      placed = ::rename(temp_.c_str(), path_.c_str()) == 0;
      if (placed)
        temp_.clear();
      else
        Failed(errno);
    } else {
      // The rename serves file systems without hard links; the destructor removes the
      // temporary name after a link.
      placed = ::link(temp_.c_str(), path_.c_str()) == 0;
      if (!placed) {
        const int linkError = errno;
        if (linkError != EEXIST &&
            ::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) {
          temp_.clear();
          placed = true;
        } else {
          Failed(linkError == EEXIST ? EEXIST : errno);
        }
      }
    }
  } else {
    ::close(fd_);
  }
  fd_ = -1;
  if (placed) return;
  throw ErrorWithReason("Cannot create file " + path_, error_);
}

}  // namespace chordwright
