#include "preview/preview_run.h"

#include <QByteArray>
#include <QGuiApplication>

#include <chrono>
#include <memory>
#include <new>

#include "conversion/checked_math.h"
#include "conversion/error_causes.h"
#include "conversion/number_text.h"
#include "conversion/running_time.h"
#include "conversion/word_reader.h"
#include "preview/png_file.h"
#include "preview/qt_canvas.h"
#include "preview/svg_canvas.h"
#include "run/file_io.h"
#include "run/segment_pipeline.h"

namespace chordwright::preview {

namespace {

// The limits a run that ended before its lines were read would have used; a run that
// starts tells its recorder of its own.
void FillLimits(Summary& totals, const ConversionSettings& settings) {
  RecordLimits(totals, RunSettingsFrom(settings));
}

void MarkRun(Toolpath& path, const RecordedRun& run) {
  for (const Note& note : run.Notes)
    if (note.Line > 0) AddNotedLine(path, note.Line);
  if (run.Outcome == RunOutcome::Failed && run.Place) MarkError(path, run.Place->LineNumber, run.ErrorText);
}

// The toolpath, and the running time of a run converted to the end in the legend.
struct TimedRecorder : ToolpathRecorder {
  using ToolpathRecorder::ToolpathRecorder;
  void OnRunEnd(double runningSeconds) override { Seconds = runningSeconds; }
  std::optional<double> Seconds;
};

struct DiscardedBody : BodySink {
  void Write(std::string_view) override {}
};

struct FrontEndProgress : ProgressSink {
  explicit FrontEndProgress(FrontEnd& frontEnd) : frontEnd(frontEnd) {}
  void Progress(std::int64_t j, std::int64_t m) override { frontEnd.ShowProgress(j, m); }
  FrontEnd& frontEnd;
};

// Passes everything on to the command line's front end and keeps the error's place and the
// notes for the picture.
struct RecordingFrontEnd : FrontEnd {
  explicit RecordingFrontEnd(FrontEnd& inner) : Inner(inner) {}
  void SetStatus(std::string_view text) override { Inner.SetStatus(text); }
  void ShowPhase(RunPhase phase) override { Inner.ShowPhase(phase); }
  void ShowFinished(const RunFigures& figures) override { Inner.ShowFinished(figures); }
  void RepaintStatus() override { Inner.RepaintStatus(); }
  void RepaintWindow() override { Inner.RepaintWindow(); }
  void ShowWarning(std::string_view text) override { Inner.ShowWarning(text); }
  void ShowError(std::string_view text, const std::optional<ErrorPlace>& place, const ConversionError* error) override {
    Run.ErrorText = text;
    Run.Place = place;
    Inner.ShowError(text, place, error);
  }
  void SetControlsEnabled(bool enabled) override { Inner.SetControlsEnabled(enabled); }
  void OpenFile(const std::string& file) override { Inner.OpenFile(file); }
  void ShowProgress(std::int64_t j, std::int64_t m) override {
    if (Lines == 0 && Path) ReserveMoves(*Path, m);
    Lines = m;
    Inner.ShowProgress(j, m);
  }
  void ShowNotes(const std::vector<Note>& notes) override {
    Run.Notes = notes;
    Inner.ShowNotes(notes);
  }
  bool StopRequested() override { return Inner.StopRequested(); }
  void ShowUnknownCodes(const std::vector<UnknownCodeUse>& codes) override { Inner.ShowUnknownCodes(codes); }
  void ShowPassedThrough(const std::vector<PassedThroughUse>& uses) override { Inner.ShowPassedThrough(uses); }
  FrontEnd& Inner;
  RecordedRun Run;
  std::int64_t Lines = 0;    // the program's lines, as the progress counts them
  Toolpath* Path = nullptr;  // room is made in it for the lines when they are first counted
};

// The picture as a PNG file's bytes; empty when it cannot be made.
std::string EncodePng(const Toolpath& path, const DrawOptions& draw) { return PngFileBytes(PreviewImage(path, draw)); }

// The same where the program may have no QGuiApplication (the converter).
std::string PngBytes(const Toolpath& path, const DrawOptions& draw) {
  if (QGuiApplication::instance()) return EncodePng(path, draw);
  // The converter never needs a display: the painter's fonts come from the offscreen
  // platform. Qt's own warnings (a missing runtime folder and the like) are not the
  // user's concern: a failure to write is reported by the caller.
  qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen"));
  const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  int argc = 1;
  char name[] = "chordwright-convert";
  char* argv[] = {name, nullptr};
  std::string png;
  {
    QGuiApplication application(argc, argv);
    png = EncodePng(path, draw);
  }
  qInstallMessageHandler(previous);
  return png;
}

}  // namespace

std::optional<PreviewFormat> PreviewFormatOf(std::string_view fileName) {
  const std::string lower = LowerAscii(fileName);
  if (lower.ends_with(".svg")) return PreviewFormat::Svg;
  if (lower.ends_with(".png")) return PreviewFormat::Png;
  return std::nullopt;
}

RecordedRun RecordLines(const std::vector<std::string_view>& sourceLines, const ConversionSettings& settings,
                        Toolpath& path, ProgressSink* progress) {
  ListedLines source(sourceLines);
  return RecordLines(source, settings, path, progress);
}

RecordedRun RecordLines(LineSource& source, const ConversionSettings& settings, Toolpath& path,
                        ProgressSink* progress) {
  RecordedRun run;
  // Counted however the run ends: a source read as it arrives knows its lines only as it goes.
  struct CountLines {
    ~CountLines() { Totals.Lines = Source.LineCount(); }
    Summary& Totals;
    LineSource& Source;
  } count{path.Totals, source};
  ReserveMoves(path, source.LineCount());
  try {
    TimedRecorder recorder(path);
    DiscardedBody body;  // the program itself is not kept, nor are its segment lines written
    const ConvertedProgram program = ConvertLines(
        source, settings, {.Progress = progress, .Body = &body, .Moves = &recorder, .SegmentLinesUnwritten = true});
    run.Outcome = program.UnknownCodeSeen ? RunOutcome::UnknownCodes : RunOutcome::Finished;
    run.UnknownCodes = program.UnknownCodes;
    run.PassedThrough = program.PassedThrough;
    run.Notes = program.Notes;
    run.Figures = program.Figures;
    if (recorder.Seconds) path.Totals.RunningTimeText = RunningTimeText(*recorder.Seconds);
  } catch (const ConversionError& e) {
    run.Outcome = RunOutcome::Failed;
    run.ErrorText = e.what();
    run.Place = e.Place;
    run.Error = e;
    run.Notes = e.Notes;
  } catch (const std::bad_alloc&) {
    run.Outcome = RunOutcome::Failed;
    run.ErrorText = kOutOfMemoryText;
  }
  MarkRun(path, run);
  return run;
}

RecordedRun RecordProgram(const std::string& inputPath, const ConversionSettings& settings, Toolpath& path,
                          ProgressSink* progress) {
  try {
    InputFile input(inputPath);
    InputLines source(input);
    return RecordLines(source, settings, path, progress);
  } catch (const ConversionError& e) {  // loading
    FillLimits(path.Totals, settings);
    RecordedRun run;
    run.ErrorText = e.what();
    if (!e.SystemReason.empty()) run.ErrorText += ": " + e.SystemReason;
    run.Error = e;
    return run;
  } catch (const std::bad_alloc&) {
    RecordedRun run;
    run.ErrorText = kOutOfMemoryText;
    return run;
  }
}

RunOutcome RunWithPreview(FrontEnd& frontEnd, const ConversionRequest& request, const PreviewOptions& options,
                          Toolpath& path) {
  if (options.Only) {
    frontEnd.ShowPhase(RunPhase::RunningThroughFile);
    FrontEndProgress progress(frontEnd);
    const RecordedRun run = RecordProgram(request.InputPath, request.Settings, path, &progress);
    if (run.Outcome == RunOutcome::Failed)
      frontEnd.ShowError(run.ErrorText, run.Place, run.Error ? &*run.Error : nullptr);
    else if (run.Outcome == RunOutcome::UnknownCodes)
      frontEnd.ShowPhase(RunPhase::UnknownCodes);
    else
      frontEnd.ShowFinished(run.Figures);
    if (!run.UnknownCodes.empty()) frontEnd.ShowUnknownCodes(run.UnknownCodes);
    if (!run.PassedThrough.empty()) frontEnd.ShowPassedThrough(run.PassedThrough);
    if (!run.Notes.empty()) frontEnd.ShowNotes(run.Notes);
    return run.Outcome;
  }

  RecordingFrontEnd recording(frontEnd);
  recording.Path = &path;
  TimedRecorder recorder(path);
  RecordedRun& run = recording.Run;
  run.Outcome = RunConversion(recording, request, &recorder);
  if (!recorder.RunStarted) FillLimits(path.Totals, request.Settings);
  if ((run.Outcome == RunOutcome::Finished || run.Outcome == RunOutcome::UnknownCodes) && recorder.Seconds)
    path.Totals.RunningTimeText = RunningTimeText(*recorder.Seconds);
  path.Totals.Lines = recording.Lines;
  MarkRun(path, run);
  return run.Outcome;
}

bool WritePreview(const Toolpath& path, const PreviewOptions& options) {
  const std::optional<PreviewFormat> format = PreviewFormatOf(options.File);
  if (!format) return false;
  DrawOptions draw;
  draw.Width = options.Width;
  draw.Height = options.Height;
  draw.Plane = options.Plane;
  // Written under a temporary name and then given its own, so that an existing file is
  // never lost to a picture that could not be made or written.
  const std::string bytes = *format == PreviewFormat::Png ? PngBytes(path, draw) : PreviewSvg(path, draw);
  if (bytes.empty()) return false;
  try {
    NewFile file(options.File, options.Replace);
    file.Write(bytes);
    file.Commit();
  } catch (const ConversionError&) {
    return false;
  }
  return true;
}

}  // namespace chordwright::preview
