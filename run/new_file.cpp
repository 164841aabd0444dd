#include "run/new_file.h"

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

}  // namespace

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
