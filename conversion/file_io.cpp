#include "conversion/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "conversion/checked_math.h"

namespace chordwright {

namespace {

[[noreturn]] void CannotOpen(const std::string& path) {
  ConversionError e("Cannot open file " + path);
  e.SystemReason = std::strerror(errno);
  throw e;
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
// can, else through a buffer.
bool CopyAll(int from, int to, unsigned long long size) {
  loff_t offset = 0;
  while (static_cast<unsigned long long>(offset) < size) {
    const ssize_t n = ::copy_file_range(from, &offset, to, nullptr, size - static_cast<unsigned long long>(offset), 0);
    if (n > 0) continue;
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL)) return false;
    // No copy in the kernel between these files: go through a buffer.
    static constexpr std::size_t kChunk = 1 << 20;
    std::string buffer(kChunk, '\0');
    while (static_cast<unsigned long long>(offset) < size) {
      const ssize_t r = ::pread(from, buffer.data(), kChunk, offset);
      if (r < 0 && errno == EINTR) continue;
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

}  // namespace

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

InputFile::InputFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) CannotOpen(path);
  // Read, never mapped: a mapped input that another program cuts short during the run
  // kills the converter with SIGBUS on the next read of a line.
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) read_.reserve(static_cast<std::size_t>(st.st_size));
  char chunk[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      CannotOpen(path);
    }
    if (n == 0) break;
    read_.append(chunk, static_cast<std::size_t>(n));
  }
  ::close(fd);
  bytes_ = read_;
}

InputFile::~InputFile() = default;

NewFile::NewFile(std::string path) : path_(std::move(path)) {
  // Best, a file with no name at all until Commit() links it in: whatever ends the run,
  // even a kill, leaves nothing behind. It needs O_TMPFILE and /proc to name it by.
  if (::access("/proc/self/fd", X_OK) == 0) {
    fd_ = ::open(FolderOfNewFile(path_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
  }
  // Else a hidden temporary name: "." + name + ".XXXXXX", with the name cut short where
  // that would pass the longest name a folder takes, so that every name that can be saved
  // can be.
  const std::string name = NameOf(path_).substr(0, NAME_MAX - 8);
  temp_ = FolderOfNewFile(path_) + "/." + name + ".XXXXXX";
  fd_ = ::mkstemp(temp_.data());
  if (fd_ < 0) {
    failed_ = true;
    error_ = errno;
    temp_.clear();
  }
}

NewFile::~NewFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!temp_.empty()) ::unlink(temp_.c_str());
}

void NewFile::Write(std::string_view data) {
  if (failed_) return;
  failed_ = !WriteAll(fd_, data);
  if (failed_) error_ = errno;
  size_ += data.size();
}

void NewFile::CopyFrom(const NewFile& other) {
  if (failed_) return;
  failed_ = other.failed_ || !CopyAll(other.fd_, fd_, other.size_);
  if (failed_) error_ = other.failed_ ? other.error_ : errno;
  size_ += other.size_;
}

void NewFile::Commit() {
  // Neither link() nor a no-replace rename ever replaces: if someone created the output
  // meanwhile, it stays untouched.
  bool placed = false;
  if (!failed_ && temp_.empty()) {
    // The file without a name (made with the permissions any new file gets).
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    placed = ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path_.c_str(), AT_SYMLINK_FOLLOW) == 0;
    if (!placed) error_ = errno;
    if (::close(fd_) != 0 && placed) {
      error_ = errno;
      placed = false;
    }
  } else if (!failed_) {
    // mkstemp makes the file private: give it the permissions any new file would get. A
    // folder that keeps no permissions (a FAT memory stick) may refuse; that is no fault.
    (void)::fchmod(fd_, 0666 & ~CurrentUmask());
    if (::close(fd_) != 0) error_ = errno;
    if (error_ == 0) {
      // The rename serves file systems without hard links; the destructor removes the
      // temporary name after a link.
      placed = ::link(temp_.c_str(), path_.c_str()) == 0;
      if (!placed) error_ = errno;
      if (!placed && error_ != EEXIST) {
        if (::renameat2(AT_FDCWD, temp_.c_str(), AT_FDCWD, path_.c_str(), RENAME_NOREPLACE) == 0) {
          temp_.clear();
          placed = true;
        } else {
          error_ = errno;
        }
      }
    }
  } else {
    ::close(fd_);
  }
  fd_ = -1;
  if (placed) return;
  failed_ = true;
  ConversionError e("Cannot create file " + path_);
  if (error_ != 0) e.SystemReason = std::strerror(error_);
  throw e;
}

}  // namespace chordwright
