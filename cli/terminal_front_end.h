// The command line's front end. Everything it says about a run is gathered as whole lines
// in the GNU form ("chordwright-convert: part.nc:23: ...") and printed by the caller in one
// piece, so that the lines of runs made at once never interleave. Only the progress line
// goes straight to the terminal.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "run/driver.h"

namespace chordwright {

struct TerminalFrontEnd : FrontEnd {
  // `inputName` as the user gave it; `progress` is the terminal for the progress line, or
  // null for none.
  TerminalFrontEnd(std::string inputName, std::FILE* progress, bool verbose)
      : inputName(std::move(inputName)), progress(progress), verbose(verbose) {}

  void SetStatus(std::string_view) override {}  // the phases are said (verbose) by ShowPhase
  void ShowPhase(RunPhase phase) override;
  // With --verbose, what the run did (FinishedText).
  void ShowFinished(const RunFigures& figures) override;
  void RepaintStatus() override {}
  void RepaintWindow() override {}
  void ShowWarning(std::string_view text) override;
  // The error, the line as loaded, then its cause and the remedy, in the options' terms,
  // where the converter can tell.
  void ShowError(std::string_view text, const std::optional<ErrorPlace>& place, const ConversionError* error) override;
  void SetControlsEnabled(bool) override {}
  void OpenFile(const std::string&) override {}  // the command line never opens a file
  // One line a kind of note (NoteLinesOf): a single note on the line it names ("part.nc:12:
  // arc ends 0.0050 mm off its circle"), several with their lines ("part.nc: 37 arcs end up
  // to 0.0021 mm off their circle: lines 12-418").
  void ShowNotes(const std::vector<Note>& notes) override;
  void ShowUnknownCodes(const std::vector<UnknownCodeUse>& codes) override;
  void ShowPassedThrough(const std::vector<PassedThroughUse>& uses) override;
  // One line updated in place, on the progress terminal.
  void ShowProgress(std::int64_t j, std::int64_t m) override;

  // After the run: clears the progress line and adds what is still to say.
  void Finish();
  // A line about this input, with the prefix.
  void Say(std::string_view text, std::int64_t lineNumber = 0);

  std::string inputName;
  std::FILE* progress;
  bool verbose;
  std::string Lines;  // what there is to print, whole lines

 private:
  void EndProgressLine();
  bool progressShown = false;
  bool unknownCodesStatus = false;
  bool unknownCodesSummary = false;
  std::int64_t errorLine = 0;
};

// The text with every control character (and DEL) written as \xHH, so that nothing of an
// input or a file name reaches the terminal raw.
std::string Escaped(std::string_view text);

}  // namespace chordwright
