#include "cli/terminal_front_end.h"

#include "cli/options.h"

namespace chordwright {

namespace {

constexpr std::string_view kUnknownCodesStatus = "Unknown Codes encountered, please check file";

// "line 12: arc ends ..." -> 12, with `rest` the text after ": "; 0 when not so.
std::int64_t NoteLineNumber(std::string_view note, std::string_view& rest) {
  if (!note.starts_with("line ")) return 0;
  std::size_t i = 5;
  std::int64_t n = 0;
  while (i < note.size() && note[i] >= '0' && note[i] <= '9' && n < 1000000000000) n = n * 10 + (note[i++] - '0');
  if (i == 5 || note.substr(i, 2) != ": ") return 0;
  rest = note.substr(i + 2);
  return n;
}

}  // namespace

std::string Escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 32 && u != 127) {
      out.push_back(c);
      continue;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out.push_back(kHex[u >> 4]);
    out.push_back(kHex[u & 15]);
  }
  return out;
}

void TerminalFrontEnd::Say(std::string_view text, std::int64_t lineNumber) {
  Lines += cli::kProgramName;
  Lines += ": ";
  Lines += Escaped(inputName);
  if (lineNumber > 0) Lines += ":" + std::to_string(lineNumber);
  Lines += ": ";
  Lines += Escaped(text);
  Lines += '\n';
}

void TerminalFrontEnd::EndProgressLine() {
  if (!progressShown) return;
  std::fputs("\r\033[K", progress);
  std::fflush(progress);
  progressShown = false;
}

void TerminalFrontEnd::SetStatus(std::string_view text) {
  if (verbose) {
    Say(text);
  } else if (text == kUnknownCodesStatus) {
    unknownCodesStatus = true;
  }
}

void TerminalFrontEnd::ShowProgress(std::int64_t j, std::int64_t m) {
  if (!progress) return;
  std::string text = cli::kProgramName;
  text += ": " + Escaped(inputName) + ": " + ProgressText(j, m);
  std::fputs("\r\033[K", progress);
  std::fwrite(text.data(), 1, text.size(), progress);
  std::fflush(progress);
  progressShown = true;
}

// The check messages are laid out for a message box: one line here.
void TerminalFrontEnd::ShowWarning(std::string_view text) {
  std::string line;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) {
      if (!line.empty()) line += ' ';
      line.append(text.substr(start, end - start));
    }
    start = end + 1;
  }
  Say(line);
}

void TerminalFrontEnd::ShowError(std::string_view text, const std::optional<ErrorPlace>& place,
                                 const ConversionError* error) {
  errorLine = place ? place->LineNumber : 0;
  Say(text, errorLine);
  if (place) Say("the line reads: " + place->SourceText, errorLine);
  if (!error) return;
  const std::string cause = CauseText(*error);
  const std::string remedy = RemedyText(*error, NameForm::CommandLine);
  if (!cause.empty()) Say(cause, errorLine);
  if (!remedy.empty()) Say(remedy, errorLine);
}

void TerminalFrontEnd::ShowUnknownCodes(std::string_view summary) {
  Say(summary);
  unknownCodesSummary = true;
}

void TerminalFrontEnd::ShowDiagnostic(std::string_view line) {
  std::string_view rest;
  if (const std::int64_t n = NoteLineNumber(line, rest)) {
    Say(rest, n);
  } else {
    Say(line);
  }
}

void TerminalFrontEnd::Finish() {
  EndProgressLine();
  if (unknownCodesStatus && !unknownCodesSummary) Say(kUnknownCodesStatus);
}

}  // namespace chordwright
