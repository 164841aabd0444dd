#include "run/driver.h"

#include <unistd.h>

#include <new>
#include <optional>

#include "conversion/checked_math.h"
#include "run/body_writer.h"
#include "run/file_io.h"

namespace chordwright {

namespace {

// Progress goes to the front end, which shows it (FrontEnd::ShowProgress) and may then ask
// to stop. The error is thrown between two lines, so no line is left half converted, and
// it ends the run as any other error would: the scratch file is removed, nothing is saved.
struct FrontEndProgress : ProgressSink {
  explicit FrontEndProgress(FrontEnd& frontEnd) : frontEnd(frontEnd) {}
  void Progress(std::int64_t j, std::int64_t m) override {
    frontEnd.ShowProgress(j, m);
    if (frontEnd.StopRequested()) throw ConversionError(std::string(kConversionStoppedText));
  }
  FrontEnd& frontEnd;
};

struct FileSink : BodySink {
  explicit FileSink(NewFile& file) : file(file) {}
  void Write(std::string_view piece) override { file.Write(piece); }
  NewFile& file;
};

void EnterPhase(FrontEnd& frontEnd, RunPhase phase) {
  frontEnd.ShowPhase(phase);
  frontEnd.RepaintWindow();
}

void SetControlsUnlocked(FrontEnd& frontEnd) {
  frontEnd.SetControlsEnabled(true);
  frontEnd.RepaintWindow();
}

// How a run that got past the checks ended.
struct RunEnd {
  RunOutcome Outcome = RunOutcome::Failed;
  std::optional<ConversionError> Error;  // a failed run's error
  std::vector<UnknownCodeUse> UnknownCodes;
  std::vector<PassedThroughUse> PassedThrough;
  std::vector<Note> Notes;
};

// Loading, conversion and saving, with the front end locked. Errors that end a run are
// caught here; any other error is let out.
RunEnd ConvertAndSave(FrontEnd& frontEnd, const ConversionRequest& request, MoveObserver* moves) {
  RunEnd end;
  try {
    EnterPhase(frontEnd, RunPhase::OpeningFile);
    // A file is read once here (to count its lines and check that it is text) and then
    // line by line as the run goes.
    InputFile input(request.InputPath);
    InputLines sourceLines(input);
    EnterPhase(frontEnd, RunPhase::CheckingFile);
    EnterPhase(frontEnd, RunPhase::RunningThroughFile);
    FrontEndProgress progress(frontEnd);
    // The body goes to a scratch file as it is made; saving puts the header in front of it.
    // For standard output, the scratch file is a temporary one and nothing is written out
    // before the run has succeeded.
    const bool toStandardOutput = IsStandardStream(request.OutputPath);
    NewFile body(toStandardOutput ? ScratchFolderPath() + "/chordwright-output.nc" : request.OutputPath);
    FileSink sink(body);
    const int threads = request.Threads > 0 ? request.Threads : UsableProcessors();
    ConvertedProgram program = ConvertLines(sourceLines, request.Settings,
                                            {.Progress = &progress, .Body = &sink, .Moves = moves, .Threads = threads});
    end.Notes = std::move(program.Notes);
    end.UnknownCodes = std::move(program.UnknownCodes);
    end.PassedThrough = std::move(program.PassedThrough);
    EnterPhase(frontEnd, RunPhase::SavingFile);
    if (toStandardOutput) {
      NewFile output(ScratchFolderPath() + "/chordwright-output.nc");
      output.Write(program.Header);
      output.CopyFrom(body);
      output.CopyTo(STDOUT_FILENO);
    } else {
      NewFile output(request.OutputPath, request.ReplaceOutput);
      output.Write(program.Header);
      output.CopyFrom(body);
      output.Commit();
    }
    EnterPhase(frontEnd, RunPhase::ClearingMemory);
    const bool unknownCodes = program.UnknownCodeSeen;
    const RunFigures figures = program.Figures;
    program = {};
    if (unknownCodes) {
      frontEnd.ShowPhase(RunPhase::UnknownCodes);
      frontEnd.OpenFile(request.OutputPath);
      end.Outcome = RunOutcome::UnknownCodes;
    } else {
      frontEnd.ShowFinished(figures);
      end.Outcome = RunOutcome::Finished;
    }
    frontEnd.RepaintWindow();
  } catch (const ConversionError& e) {
    end.Error = e;
    end.Notes.insert(end.Notes.end(), e.Notes.begin(), e.Notes.end());
  } catch (const std::bad_alloc&) {
    end.Error = ConversionError(kOutOfMemoryText);
  }
  return end;
}

}  // namespace

std::string_view PhaseText(RunPhase phase) {
  switch (phase) {
    case RunPhase::OpeningFile:
      return "Opening File";
    case RunPhase::CheckingFile:
      return "Checking the file";
    case RunPhase::RunningThroughFile:
      return "Running through the file";
    case RunPhase::SavingFile:
      return "Saving File";
    case RunPhase::ClearingMemory:
      return "Clearing Memory";
    case RunPhase::Finished:
      return "Finished";
    case RunPhase::UnknownCodes:
      return "Unknown Codes encountered, please check file";
    case RunPhase::Aborted:
      return "Conversion Aborted";
  }
  return {};
}

std::string ProgressText(std::int64_t j, std::int64_t m) {
  return "Line " + std::to_string(j) + " of " + std::to_string(m);
}

void FrontEnd::ShowProgress(std::int64_t j, std::int64_t m) {
  SetStatus(ProgressText(j, m));
  if (j % 10000 == 0)
    RepaintWindow();
  else
    RepaintStatus();
}

RunOutcome RunConversion(FrontEnd& frontEnd, const ConversionRequest& request, MoveObserver* moves) {
  if (const std::optional<RefusedRequest> refused = CheckRequest(request)) {
    frontEnd.ShowWarning(refused->Message);
    frontEnd.ShowPhase(RunPhase::Aborted);
    return RunOutcome::Aborted;
  }

  frontEnd.SetControlsEnabled(false);
  frontEnd.RepaintWindow();
  RunEnd end;
  try {
    end = ConvertAndSave(frontEnd, request, moves);
  } catch (...) {
    SetControlsUnlocked(frontEnd);
    throw;
  }
  SetControlsUnlocked(frontEnd);
  if (end.Outcome == RunOutcome::Failed && end.Error) {
    // The system's reason for a failed file operation follows the error's own text.
    std::string text = end.Error->what();
    if (!end.Error->SystemReason.empty()) text += ": " + end.Error->SystemReason;
    frontEnd.ShowError(text, end.Error->Place, &*end.Error);
  }
  if (!end.UnknownCodes.empty()) frontEnd.ShowUnknownCodes(end.UnknownCodes);
  if (!end.PassedThrough.empty()) frontEnd.ShowPassedThrough(end.PassedThrough);
  if (!end.Notes.empty()) frontEnd.ShowNotes(end.Notes);
  return end.Outcome;
}

}  // namespace chordwright
