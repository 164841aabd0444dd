#include "cli/terminal_front_end.h"

namespace chordwright {

namespace {
bool IsFinalStatus(std::string_view text) {
  return text == "Finished" || text == "Unknown Codes encountered, please check file" || text == "Conversion Aborted";
}
}  // namespace

void TerminalFrontEnd::PrintLine(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), out);
  std::fputc('\n', out);
  std::fflush(out);
}

void TerminalFrontEnd::EndProgressLine() {
  if (!progressShown) return;
  std::fputs("\r\033[K", out);
  progressShown = false;
}

void TerminalFrontEnd::SetStatus(std::string_view text) {
  if (IsFinalStatus(text)) {
    EndProgressLine();
    PrintLine(text);
    return;
  }
  if (quiet) return;
  EndProgressLine();
  PrintLine(text);
}

void TerminalFrontEnd::ShowProgress(std::int64_t j, std::int64_t m) {
  if (quiet || !interactive) return;
  const std::string text = ProgressText(j, m);
  std::fputs("\r\033[K", out);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
  progressShown = true;
}

void TerminalFrontEnd::ShowWarning(std::string_view text) {
  EndProgressLine();
  PrintLine(text);
}

void TerminalFrontEnd::ShowDiagnostic(std::string_view line) {
  EndProgressLine();
  PrintLine(line);
}

std::string_view CommandLineRemedy(ErrorCause cause) {
  switch (cause) {
    case ErrorCause::ArcFitsIncrementalCentres:
      return "use --reading standard, or --arc-centres incremental";
    case ErrorCause::ArcFitsAbsoluteCentres:
      return "use --arc-centres absolute";
    case ErrorCause::None:
      break;
  }
  return {};
}

void TerminalFrontEnd::ShowError(std::string_view text, const std::optional<ErrorPlace>& place, ErrorCause cause) {
  EndProgressLine();
  PrintLine(text);
  if (const std::string_view remedy = CommandLineRemedy(cause); !remedy.empty()) PrintLine(remedy);
  if (place) {
    std::string where = "at line " + std::to_string(place->LineNumber) + ": ";
    where += place->SourceText;
    PrintLine(where);
  }
}

}  // namespace chordwright
