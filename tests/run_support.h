// Helpers for tests that run whole conversions: a scratch folder, a front end that records
// every call, and running the command-line converter.
#pragma once

#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "run/driver.h"
#include "test_support.h"

namespace chordwright::testing {

// A scratch folder of the test's own, removed afterwards.
class ScratchFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("cw-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::string Path(const std::string& name) const { return (dir / name).string(); }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::size_t FileCount() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
  }

  std::filesystem::path dir;
};

// Records every call, in order, as a short text: "status Finished", "paint window",
// "lock", "error <text>", "at <line> <source>", "cause <n>" (when there is one), "note <note>"
// (testing::Shown), ...
struct RecordingFrontEnd : FrontEnd {
  void SetStatus(std::string_view t) override { events.push_back("status " + std::string(t)); }
  void RepaintStatus() override { events.push_back("paint label"); }
  void RepaintWindow() override { events.push_back("paint window"); }
  void ShowWarning(std::string_view t) override { events.push_back("warning " + std::string(t)); }
  void ShowError(std::string_view t, const std::optional<ErrorPlace>& place, const ConversionError* error) override {
    const ErrorCause cause = error ? error->Cause : ErrorCause::None;
    events.push_back("error " + std::string(t));
    if (place) events.push_back("at " + std::to_string(place->LineNumber) + " " + place->SourceText);
    if (cause != ErrorCause::None) events.push_back("cause " + std::to_string(static_cast<int>(cause)));
  }
  void SetControlsEnabled(bool on) override { events.push_back(on ? "unlock" : "lock"); }
  void OpenFile(const std::string& path) override { events.push_back("open " + path); }
  void ShowNotes(const std::vector<Note>& notes) override {
    for (const Note& note : notes) events.push_back("note " + Shown(note));
  }
  std::vector<std::string> events;
};

// Lets the calling process start no more threads or processes (RLIMIT_NPROC, as a busy
// user's limit or a cgroup's pids limit leaves it): starting one then fails with EAGAIN.
// The limit does not bind root, so root becomes the user nobody first. False when either
// cannot be done; for a forked child only.
inline bool LimitProcesses() {
  if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) return false;
  // A sanitized build's leak checker starts a thread of its own at exit, which the limit
  // forbids: it would end the run with an error of its own.
  static char options[512];
  const char* given = std::getenv("ASAN_OPTIONS");
  std::snprintf(options, sizeof options, "%s%sdetect_leaks=0", given ? given : "", given && *given ? ":" : "");
  if (::setenv("ASAN_OPTIONS", options, 1) != 0) return false;
  const rlimit one{1, 1};
  return ::setrlimit(RLIMIT_NPROC, &one) == 0;
}

// Whether a process under LimitProcesses cannot start a thread here.
inline bool ProcessLimitHolds() {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!LimitProcesses()) ::_exit(2);
    try {
      std::thread([] {}).join();
    } catch (const std::system_error&) {
      ::_exit(0);
    }
    ::_exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs a program (argv[0], looked up on PATH) without a shell; returns its exit status, or
// 128 + the signal that ended it. Standard error goes to `errPath`, standard output to
// `outPath`. `inChild`, when given, runs in the child before the program starts; when it
// returns false the child ends with status 125.
inline int RunCommand(std::vector<std::string> argv, const std::string& errPath = "/dev/null",
                      const std::string& outPath = "/dev/null", bool (*inChild)() = nullptr) {
  std::vector<char*> raw;
  for (std::string& a : argv) raw.push_back(a.data());
  raw.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (!std::freopen(errPath.c_str(), "w", stderr) || !std::freopen(outPath.c_str(), "w", stdout)) ::_exit(126);
    if (inChild && !inChild()) ::_exit(125);
    ::execvp(raw[0], raw.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Runs the command-line converter with `args`.
inline int RunConverter(std::vector<std::string> args, const std::string& errPath = "/dev/null",
                        const std::string& outPath = "/dev/null", bool (*inChild)() = nullptr) {
  args.insert(args.begin(), CHORDWRIGHT_CONVERT);
  return RunCommand(std::move(args), errPath, outPath, inChild);
}

}  // namespace chordwright::testing
