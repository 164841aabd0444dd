// The command line's front end: status texts, warnings and errors on standard error.
#pragma once

#include <cstdio>

#include "conversion/driver.h"

namespace chordwright {

// What the user can do about an error's cause, in the command line's words; empty when
// there is nothing to add.
std::string_view CommandLineRemedy(ErrorCause cause);

struct TerminalFrontEnd : FrontEnd {
  TerminalFrontEnd(std::FILE* out, bool quiet, bool interactive) : out(out), quiet(quiet), interactive(interactive) {}

  void SetStatus(std::string_view text) override;
  void RepaintStatus() override {}
  void RepaintWindow() override {}
  void ShowWarning(std::string_view text) override;
  // The error, the remedy for its cause on the next line, then where it arose.
  void ShowError(std::string_view text, const std::optional<ErrorPlace>& place, ErrorCause cause) override;
  void SetControlsEnabled(bool) override {}
  void OpenFile(const std::string&) override {}  // the command line never opens a file
  void ShowDiagnostic(std::string_view line) override;  // shown also when quiet
  // One line updated in place, and only on a terminal.
  void ShowProgress(std::int64_t j, std::int64_t m) override;

  std::FILE* out;
  bool quiet;
  bool interactive;     // a terminal: progress updates one line in place
  bool progressShown = false;

 private:
  void EndProgressLine();
  void PrintLine(std::string_view text);
};

}  // namespace chordwright
