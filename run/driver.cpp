#include "run/driver.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "conversion/checked_math.h"
#include "conversion/move_observer.h"
#include "conversion/number_text.h"
#include "conversion/running_time.h"
#include "conversion/segment_job.h"
#include "conversion/word_reader.h"
#include "run/dispatch.h"
#include "run/file_io.h"
#include "run/segment_pipeline.h"

namespace chordwright {

namespace {

ConversionState StartState(const RunSettings& run) {
  ConversionState state;
  state.Run = run;
  state.IncrementalArcCentre = run.IncrementalArcCentresAtStart;
  return state;
}

void AppendLine(std::string& out, std::string_view text) {
  out.append(text);
  out.append("\r\n");
}

std::string HeaderLines(const RunSettings& run, std::string_view attribution) {
  std::string header;
  AppendLine(header, "(Arcs turned to lines by the Hollyfen Chordwright Program.)");
  AppendLine(header, AttributionLine(attribution));
  std::string length = "(Max Straight segment length = ";
  AppendFixedText(length, run.MaxSegmentLength, 4);
  length += "mm)";
  AppendLine(header, length);
  std::string angle = "(Max arc angle of segment around centre = ";
  AppendFixedText(angle, MaxAngleDegrees(run), 4);
  angle += "degrees)";
  AppendLine(header, angle);
  if (run.MaxDeviation > 0.0) {
    std::string deviation = "(Max deviation from the arc = ";
    AppendFixedText(deviation, run.MaxDeviation, 4);
    deviation += "mm)";
    AppendLine(header, deviation);
  }
  AppendLine(header, "(Note: All dimensions are converted to mm)");
  return header;
}

// Progress goes to the front end, which shows it (FrontEnd::ShowProgress) and may then ask
// to stop. The error is thrown between two lines, so no line is left half converted, and
// it ends the run as any other error would: the scratch file is removed, nothing is saved.
struct FrontEndProgress : ProgressSink {
  explicit FrontEndProgress(FrontEnd& frontEnd) : frontEnd(frontEnd) {}
  void Progress(std::int64_t j, std::int64_t m) override {
    frontEnd.ShowProgress(j, m);
    if (frontEnd.StopRequested()) throw ConversionError("Conversion stopped");
  }
  FrontEnd& frontEnd;
};

// `word` as the source line writes it (the word reader reads upper case): the first
// stretch of the line that matches it but for case, else the word as it is.
std::string AsWritten(std::string_view source, const std::string& word) {
  for (std::size_t at = 0; at + word.size() <= source.size(); ++at) {
    std::size_t i = 0;
    while (i < word.size() && UpperAscii(source[at + i]) == word[i]) ++i;
    if (i == word.size()) return std::string(source.substr(at, word.size()));
  }
  return word;
}

// A word of the line whose value text is not a number (it was read through the filtering
// of non-number characters, or as 0): the first, as written ("F#<_hal[...]>"), or empty.
// Read again only once a line has failed, so the word loop pays nothing for it.
std::string WordWithoutNumber(std::string_view source, ReadingMode reading) {
  Line line(reading);
  BeginSourceLine(line, source);
  while (!line.RestIsEmpty()) {
    if (!NextWord(line) || line.WordText.empty()) continue;
    const std::string_view text = line.WordText;
    bool plain = true;
    for (char c : text)
      if (!((c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-' || c == 'e' || c == 'E')) plain = false;
    if (plain && !std::isnan(NumberOrDefault(text, std::numeric_limits<double>::quiet_NaN()))) continue;
    return AsWritten(source, line.WordLetter + std::string(text));
  }
  return {};
}

// What the converter can tell of why a line failed, when the handler that threw did not
// say: a comment that cut an arc's words short, a value that is not a number, an arc in
// the radius form in the legacy reading.
void FindCause(ConversionError& e, const ConversionState& state, std::string_view source, std::int64_t lineNumber) {
  if (state.Run.Reading == ReadingMode::Legacy && !RadiusFormNote(e.what(), source).empty()) {
    e.Cause = ErrorCause::RadiusFormInLegacy;
    return;
  }
  if (e.Cause != ErrorCause::None && e.Cause != ErrorCause::ArcWithoutCentre) return;
  if (state.ArcWordsCutByComment == lineNumber && state.Run.Reading == ReadingMode::Legacy) {
    e.Cause = ErrorCause::CommentBetweenArcWords;
    return;
  }
  if (e.Cause != ErrorCause::None) return;
  std::string word;
  try {
    word = WordWithoutNumber(source, state.Run.Reading);
  } catch (const ConversionError&) {
    return;  // the line fails in reading itself (a number too large): the error says it all
  }
  if (!word.empty()) {
    e.Cause = ErrorCause::ValueNotANumber;
    e.CauseWord = std::move(word);
  }
}

// How much of the body is gathered before it goes to a sink.
constexpr std::size_t kSinkPieceBytes = std::size_t{1} << 20;

struct FileSink : BodySink {
  explicit FileSink(NewFile& file) : file(file) {}
  void Write(std::string_view piece) override { file.Write(piece); }
  NewFile& file;
};

void ShowPhase(FrontEnd& frontEnd, std::string_view text) {
  frontEnd.SetStatus(text);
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
  std::vector<std::string> Diagnostics;
};

bool IsStandardStream(const std::string& path) { return path == kStandardStream; }

// Loading, conversion and saving, with the front end locked. Errors that end a run are
// caught here; any other error is let out.
RunEnd ConvertAndSave(FrontEnd& frontEnd, const ConversionRequest& request, MoveObserver* moves) {
  RunEnd end;
  try {
    ShowPhase(frontEnd, "Opening File");
    // A file is read once here (to count its lines and check that it is text) and then
    // line by line as the run goes.
    InputFile input(request.InputPath);
    InputLines sourceLines(input);
    ShowPhase(frontEnd, "Checking the file");
    ShowPhase(frontEnd, "Running through the file");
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
    end.Diagnostics = std::move(program.Diagnostics);
    end.UnknownCodes = std::move(program.UnknownCodes);
    ShowPhase(frontEnd, "Saving File");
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
    ShowPhase(frontEnd, "Clearing Memory");
    const bool unknownCodes = program.UnknownCodeSeen;
    program = {};
    if (unknownCodes) {
      frontEnd.SetStatus("Unknown Codes encountered, please check file");
      frontEnd.OpenFile(request.OutputPath);
      end.Outcome = RunOutcome::UnknownCodes;
    } else {
      frontEnd.SetStatus("Finished");
      end.Outcome = RunOutcome::Finished;
    }
    frontEnd.RepaintWindow();
  } catch (const ConversionError& e) {
    end.Error = e;
    end.Diagnostics.insert(end.Diagnostics.end(), e.Diagnostics.begin(), e.Diagnostics.end());
  } catch (const std::bad_alloc&) {
    end.Error = ConversionError(kOutOfMemoryText);
  }
  return end;
}

}  // namespace

std::optional<RefusedRequest> CheckRequest(const ConversionRequest& request) {
  using enum RequestCheck;
  const ConversionSettings& s = request.Settings;
  const auto refused = [](RequestCheck check, std::string message) {
    return std::optional<RefusedRequest>(RefusedRequest{check, std::move(message)});
  };
  if (request.InputPath.empty() || request.OutputPath.empty())
    return refused(TwoNames, "Need two file names\n\nConversion Aborted.");
  const bool bothStreams = IsStandardStream(request.InputPath) && IsStandardStream(request.OutputPath);
  if (!bothStreams && LowerAscii(request.InputPath) == LowerAscii(request.OutputPath))
    return refused(DifferentNames, "Both file names the same\n\nConversion Aborted.");
  if (s.MaxSegmentLengthText.empty())
    return refused(SegmentLength,
                   "Please enter a maximum value for\nthe segment length of an arc\n\nConversion Aborted.");
  if (s.MaxAngleText.empty())
    return refused(
        MaxAngle,
        "Please enter a maximum value for\nthe angle subtended by a segment around an arc\n\nConversion Aborted.");
  if (std::optional<std::string> problem = LimitTextProblem(s)) return refused(LimitTexts, std::move(*problem));
  if (!IsStandardStream(request.InputPath) && !FileExists(request.InputPath))
    return refused(InputExists, "The input file does not exist.\n\nPlease check");
  if (!IsStandardStream(request.OutputPath) && !request.ReplaceOutput && FileExists(request.OutputPath))
    return refused(
        OutputFree,
        "An existing converted file will get overwritten.\n\nPlease delete file or change converted file name");
  return std::nullopt;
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

std::vector<std::string_view> SplitLines(std::string_view bytes) {
  std::vector<std::string_view> lines;
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  lines.reserve(bytes.size() / 24 + 1);
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  const char* lf = nullptr;  // the first LF at or after p, or end
  while (p < end && *p != '\0') {
    // The line runs to the first LF, CR or zero byte: find the LF, then look for the
    // other two before it (memchr is much faster than a loop over the characters). The
    // LF is searched for again only once it is passed, so that a file with CR line ends
    // is not searched to its end for every line.
    if (lf == nullptr || lf < p) {
      lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
      if (!lf) lf = end;
    }
    const char* lineEnd = lf;
    for (const char stop : {'\r', '\0'})
      if (const void* found = std::memchr(p, stop, static_cast<std::size_t>(lineEnd - p)))
        lineEnd = static_cast<const char*>(found);
    lines.emplace_back(p, static_cast<std::size_t>(lineEnd - p));
    if (lineEnd == end || *lineEnd == '\0') break;  // a zero byte ends the text
    p = lineEnd + 1;
    if (*lineEnd == '\r' && p < end && *p == '\n') ++p;
  }
  return lines;
}

std::string AttributionLine(std::string_view text) {
  std::string line = "(";
  for (char c : text)
    if (c != '(' && c != ')' && !(static_cast<unsigned char>(c) < 32 || c == 127)) line.push_back(c);
  line.push_back(')');
  return line;
}

bool ListedLines::NextLine(std::string_view& line) {
  if (Next == Lines.size()) return false;
  line = Lines[Next++];
  return true;
}

bool InputLines::NextLine(std::string_view& line) { return File.NextLine(line); }
std::int64_t InputLines::LineCount() const { return File.LineCount(); }

ConvertedProgram ConvertLines(const std::vector<std::string_view>& sourceLines, const ConversionSettings& settings,
                              const ConversionSinks& sinks) {
  ListedLines source(sourceLines);
  return ConvertLines(source, settings, sinks);
}

ConvertedProgram ConvertLines(LineSource& sourceLines, const ConversionSettings& settings,
                              const ConversionSinks& sinks) {
  const RunSettings run = RunSettingsFrom(settings);
  ConversionState state = StartState(run);
  state.Moves = sinks.Moves;
  ConvertedProgram program;
  program.Header = HeaderLines(run, settings.Attribution);

  // The body as it is made: each line's entry, and the front of a long entry while the
  // line is still being written; passed on to the sink about every megabyte. With a
  // pipeline (a block every quarter megabyte), arcs leave markers for their segment lines (conversion/segment_job.h),
  // and the body goes to the pipeline with the jobs of its markers.
  struct BodyWriter : OutLineSpill {
    BodyWriter(ConvertedProgram& program, const ConversionSinks& sinks, Line& line)
        : program(program), sinks(sinks), line(line) {}
    // The blanks an entry is trimmed of; a marker is none, and its segment lines neither
    // start nor end with a blank.
    bool Trimmed(char c) const { return IsBlank(c) && !(c == kSegmentMarker && line.SegmentJobs); }
    void Spill(std::string& outLine) override {
      // The entry is trimmed at both ends: the front only while nothing was taken, and
      // the blanks at the end stay until the line is done.
      std::size_t start = 0;
      if (!spilled)
        while (start < outLine.size() && Trimmed(outLine[start])) ++start;
      std::size_t end = outLine.size();
      while (end > start && Trimmed(outLine[end - 1])) --end;
      if (end > start) {
        program.Body.append(outLine, start, end - start);
        spilled = true;
      }
      outLine.erase(0, end);
      TakeHeldBack();
      PassOn();
    }
    void EndEntry(const std::string& outLine) {
      std::string_view rest = outLine;
      if (!spilled)
        while (!rest.empty() && Trimmed(rest.front())) rest.remove_prefix(1);
      while (!rest.empty() && Trimmed(rest.back())) rest.remove_suffix(1);
      AppendLine(program.Body, rest);
      spilled = false;
      TakeHeldBack();
      if (sinks.EntryEnds) sinks.EntryEnds->push_back(bytesPassedOn + program.Body.size());
      PassOn();
    }
    // OutLine's markers are in the body now.
    void TakeHeldBack() {
      heldBackBytes += line.HeldBackBytes;
      line.HeldBackBytes = 0;
    }
    void PassOn() {
      const std::size_t piece = pipeline ? kPipelineBlockBytes : kSinkPieceBytes;
      if (sinks.Body && program.Body.size() + heldBackBytes >= piece) HandOver();
    }
    void HandOver() {
      if (pipeline) {
        program.Body = pipeline->Add(std::move(program.Body), std::move(jobs));
        jobs = std::vector<SegmentJob>();
        heldBackBytes = 0;
      } else {
        sinks.Body->Write(program.Body);
        bytesPassedOn += program.Body.size();
        program.Body.clear();
      }
    }
    ConvertedProgram& program;
    const ConversionSinks& sinks;
    Line& line;
    SegmentPipeline* pipeline = nullptr;  // when the segment lines are written on other threads
    std::vector<SegmentJob> jobs;         // of the markers in the body and then in OutLine
    std::size_t heldBackBytes = 0;        // about how long the segment lines of the body's markers are
    std::size_t bytesPassedOn = 0;        // to the body sink
    bool spilled = false;                 // part of the current line's entry is in the body
  };

  Line line(run.Reading);
  BodyWriter body(program, sinks, line);
  if (sinks.Body) line.Spill = &body;  // else the body is held whole anyway
  if (sinks.Body) program.Body.reserve(kSinkPieceBytes + kSinkPieceBytes / 4);
  // Segment lines on other threads only for a body that goes to a sink and whose entries
  // need not be told apart.
  std::optional<SegmentPipeline> pipeline;
  if (sinks.Body && !sinks.EntryEnds && sinks.Threads > 1) {
    pipeline.emplace(*sinks.Body, sinks.Threads, sinks.BeforeThreadStart);
    body.pipeline = &*pipeline;
    line.SegmentJobs = &body.jobs;
  }

  std::string_view source;
  for (std::int64_t j = 0; sourceLines.NextLine(source); ++j) {
    if (sinks.Progress && j % 1000 == 0) sinks.Progress->Progress(j, sourceLines.LineCount());
    if (line.SegmentJobs && !source.empty() && std::memchr(source.data(), kSegmentMarker, source.size())) {
      // No loaded line holds a zero byte, but lines given otherwise might: the body is
      // passed on as it is from here on, without markers.
      body.HandOver();
      line.SegmentJobs = nullptr;
    }
    try {
      // Normalising is a pure function of the line, so it is done here, line by line,
      // rather than in a pass of its own over a second copy of the program.
      BeginSourceLine(line, source);
      line.SourceLine = j + 1;
      if (run.Reading == ReadingMode::Standard) OrderBlock(line, state);
      while (!line.RestIsEmpty()) {
        if (NextWord(line)) DispatchWord(line, state);
        SpillLongOutLine(line);
      }
    } catch (ConversionError& e) {
      e.Place = ErrorPlace{j + 1, std::string(source)};
      e.Diagnostics = NoteLines(state.Notes);
      FindCause(e, state, source, j + 1);
      throw;
    } catch (const std::bad_alloc&) {
      // No fault of the line, but the user is still told where the run stood.
      ConversionError e(kOutOfMemoryText);
      e.Place = ErrorPlace{j + 1, std::string(source)};
      throw e;
    }
    body.EndEntry(line.OutLine);
  }
  if (pipeline) {
    body.HandOver();
    pipeline->Finish();
  } else if (sinks.Body) {
    sinks.Body->Write(program.Body);
    program.Body.clear();
  }
  program.UnknownCodeSeen = state.UnknownCodeSeen;
  program.UnknownCodes = std::move(state.UnknownCodes);
  program.Diagnostics = NoteLines(state.Notes);
  AppendLine(program.Header, RunningTimeLine(state.TotalTime));
  if (state.Moves) state.Moves->OnRunEnd(state.TotalTime);
  return program;
}

RunOutcome RunConversion(FrontEnd& frontEnd, const ConversionRequest& request, MoveObserver* moves) {
  if (const std::optional<RefusedRequest> refused = CheckRequest(request)) {
    frontEnd.ShowWarning(refused->Message);
    frontEnd.SetStatus("Conversion Aborted");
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
  if (!end.UnknownCodes.empty()) frontEnd.ShowUnknownCodes(UnknownCodesText(end.UnknownCodes));
  for (const std::string& note : end.Diagnostics) frontEnd.ShowDiagnostic(note);
  return end.Outcome;
}

}  // namespace chordwright
