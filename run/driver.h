// The conversion driver: one conversion from the user's request to the saved file and the
// final status, talking to its front end (window, command line, tests) only through
// FrontEnd.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_error.h"
#include "conversion/error_causes.h"
#include "conversion/run_figures.h"
#include "conversion/run_settings.h"
#include "run/convert_lines.h"
#include "run/request_checks.h"

namespace chordwright {

struct MoveObserver;  // conversion/move_observer.h

// Where a run stands, or how it ended.
enum class RunPhase : std::uint8_t {
  OpeningFile,
  CheckingFile,
  RunningThroughFile,
  SavingFile,
  ClearingMemory,
  Finished,
  UnknownCodes,  // finished, with unknown codes kept as comments
  Aborted,       // refused by the checks
};

// The status label's text for a phase: "Opening File", ..., "Finished", "Unknown Codes
// encountered, please check file", "Conversion Aborted".
std::string_view PhaseText(RunPhase phase);

// What the driver asks of its front end.
struct FrontEnd {
  virtual ~FrontEnd() = default;
  virtual void SetStatus(std::string_view text) = 0;  // the status label (Label3)
  // Where the run stands: by default the phase's PhaseText in the status label.
  virtual void ShowPhase(RunPhase phase) { SetStatus(PhaseText(phase)); }
  // The end of a run converted and saved without unknown codes, in place of the Finished
  // phase: by default what the run did (FinishedText) in the status label.
  virtual void ShowFinished(const RunFigures& figures) { SetStatus(FinishedText(figures)); }
  virtual void RepaintStatus() = 0;                     // repaint the status label only
  virtual void RepaintWindow() = 0;                     // repaint the whole window
  virtual void ShowWarning(std::string_view text) = 0;  // modal: caption "Warning", stop icon
  // The error that ended a run: its text, the source line it arose on (when it arose on
  // one) and the error itself when the engine raised one (null otherwise, such as running
  // out of memory), whose Cause and CauseWord tell what the converter knows of its cause,
  // for the front end's cause and remedy (CauseText, RemedyFor: conversion/error_causes.h).
  virtual void ShowError(std::string_view text, const std::optional<ErrorPlace>& place,
                         const ConversionError* error) = 0;
  virtual void SetControlsEnabled(bool enabled) = 0;   // the input controls, in order
  virtual void OpenFile(const std::string& path) = 0;  // open with the associated program
  // Progress at every 1000th line j (from 0) of m: the status text ProgressText(j, m), then
  // the whole window repainted every 10000 lines and the status label otherwise. A front
  // end whose painting costs more than converting a thousand lines may show it less often;
  // one without a status label may show it its own way.
  virtual void ShowProgress(std::int64_t j, std::int64_t m);
  // The notes on the program (ConvertedProgram::Notes), in the order they arose, after the
  // outcome of the run is shown, also when it failed; not called when there are none. Each
  // front end words them its own way, or leaves them out.
  virtual void ShowNotes(const std::vector<Note>& /*notes*/) {}
  // Asked right after each progress report (every 1000th line): true ends the run with
  // the error "Conversion stopped", which, like any error, saves nothing. A window uses it
  // to let the user stop a long run.
  virtual bool StopRequested() { return false; }
  // After the outcome of a run that kept unknown codes as comments, before the notes: which
  // codes, and where (worded by UnknownCodesText). A front end may leave them out.
  virtual void ShowUnknownCodes(const std::vector<UnknownCodeUse>& /*codes*/) {}
  // After the outcome of a run that wrote codes without a handler as the program has them
  // (the standard reading), before the notes: which codes, and where (worded by
  // PassedThroughText). A front end may leave them out.
  virtual void ShowPassedThrough(const std::vector<PassedThroughUse>& /*uses*/) {}
};

// The error of a run the front end asked to stop (FrontEnd::StopRequested).
inline constexpr std::string_view kConversionStoppedText = "Conversion stopped";

// "Line j of m"
std::string ProgressText(std::int64_t j, std::int64_t m);

enum class RunOutcome { Aborted, Finished, UnknownCodes, Failed };

// The whole run: checks, locking, loading, conversion, saving, unlocking, outcome. The
// controls are unlocked again whatever ends the run, also an error let out to the caller.
// `moves`, when given, is told of every move as it is converted (the preview).
RunOutcome RunConversion(FrontEnd& frontEnd, const ConversionRequest& request, MoveObserver* moves = nullptr);

}  // namespace chordwright
