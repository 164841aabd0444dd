#include "run/convert_lines.h"

#include <cstring>
#include <new>
#include <optional>

#include "codes/codes.h"
#include "conversion/checked_math.h"
#include "conversion/move_observer.h"
#include "conversion/running_time.h"
#include "conversion/word_reader.h"
#include "run/body_writer.h"
#include "run/dispatch.h"
#include "run/failure_cause.h"
#include "run/file_io.h"
#include "run/header.h"
#include "run/segment_pipeline.h"

namespace chordwright {

namespace {

ConversionState StartState(const RunSettings& run) {
  ConversionState state;
  state.Run = run;
  state.IncrementalArcCentre = run.IncrementalArcCentresAtStart;
  return state;
}

// Where a line's block-delete slash stands: first after blanks, or after blanks, an N word and
// blanks; npos for a line without one.
std::size_t BlockDeleteSlash(std::string_view source) {
  std::size_t i = 0;
  while (i < source.size() && IsSpaceOrTab(source[i])) ++i;
  if (i < source.size() && (source[i] == 'N' || source[i] == 'n')) {
    ++i;
    while (i < source.size() && IsSpaceOrTab(source[i])) ++i;
    while (i < source.size() && source[i] >= '0' && source[i] <= '9') ++i;
    while (i < source.size() && IsSpaceOrTab(source[i])) ++i;
  }
  return i < source.size() && source[i] == '/' ? i : std::string_view::npos;
}

// Every line of `out` (an entry, its segment lines among them) starts with "/", where its text
// starts: the block-delete switch skips all of them, as it skips the line they come from.
void MarkBlockDeleted(std::string& out) {
  std::string marked;
  marked.reserve(out.size() + out.size() / 16 + 2);
  bool lineStart = true;
  for (const char c : out) {
    if (lineStart && !IsBlank(c)) {
      marked.push_back('/');
      lineStart = false;
    }
    marked.push_back(c);
    if (c == '\n') lineStart = true;
  }
  out.swap(marked);
}

}  // namespace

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
  if (state.Moves) state.Moves->OnRunStart(run);
  ConvertedProgram program;
  program.Header = HeaderLines(run, settings.Attribution);

  Line line(*run.Reading);
  BodyWriter body(program, sinks, line);
  if (sinks.Body) line.Spill = &body;  // else the body is held whole anyway
  if (sinks.Body) program.Body.reserve(kSinkPieceBytes + kSinkPieceBytes / 4);
  // Segment lines on other threads only for a body that goes to a sink and whose entries
  // need not be told apart.
  std::optional<SegmentPipeline> pipeline;
  if (sinks.Body && sinks.SegmentLinesUnwritten) {
    // Their markers go with the rest of the body, and their jobs are dropped unwritten.
    body.dropJobs = true;
    line.HeldBack.Jobs = &body.jobs;
  } else if (sinks.Body && !sinks.EntryEnds && sinks.Threads > 1) {
    pipeline.emplace(*sinks.Body, sinks.Threads, sinks.BeforeThreadStart);
    body.pipeline = &*pipeline;
    line.HeldBack.Jobs = &body.jobs;
  }

  const ReadingRules& reading = *run.Reading;
  // A program between % lines keeps them (in a reading that writes lines as they stand):
  // the first before the header, the others where they stand.
  bool codeSeen = false, betweenPercents = false;
  std::string opening;

  const bool noZeroBytes = sourceLines.NoZeroBytes();
  std::string_view source;
  std::string unslashed;  // a block-deleted line without its slash
  std::int64_t j = 0;
  for (; sourceLines.NextLine(source); ++j) {
    if (sinks.Progress && j % 1000 == 0) sinks.Progress->Progress(j, sourceLines.LineCount());
    if (line.HeldBack.LeavesMarkers() && !noZeroBytes && HasMarkerByte(source)) {
      // No loaded line holds a zero byte, but lines given otherwise might: the body is
      // passed on as it is from here on, without markers.
      body.HandOver();
      line.HeldBack.Jobs = nullptr;
    }
    if (reading.CommentsAsWritten && (!codeSeen || betweenPercents)) {
      const std::string_view text = TrimBlanks(source);
      if (!text.empty() && text.front() == '%') {
        if (!codeSeen) {
          opening.assign(text);
          opening.append(reading.Form->LineEnd);
          betweenPercents = true;
          codeSeen = true;
          body.EmptyEntry();
        } else {
          line.OutLine.assign(text);
          body.EndEntry(line.OutLine);
        }
        continue;
      }
      codeSeen = codeSeen || !text.empty();
    }
    // A line the block-delete switch skips is converted as if the slash were not there, and
    // each line written for it starts with one. Its text is held whole (no marker, no spill),
    // so that every line of it can be marked.
    std::string_view text = source;
    const std::size_t slash = BlockDeleteSlash(source);
    std::vector<SegmentJob>* const jobs = line.HeldBack.Jobs;
    OutLineSpill* const spill = line.Spill;
    if (slash != std::string_view::npos) {
      unslashed.assign(source.substr(0, slash));
      unslashed.append(source.substr(slash + 1));
      text = unslashed;
      line.HeldBack.Jobs = nullptr;
      line.Spill = nullptr;
    }
    try {
      // An M code without a handler takes the rest of its line, which is not read.
      PassedMCode passed;
      if (reading.PassThrough) passed = FindPassedMCode(text, reading);
      // Normalising is a pure function of the line, so it is done here, line by line,
      // rather than in a pass of its own over a second copy of the program.
      BeginSourceLine(line, text.substr(0, passed.At));
      line.PassedTail = passed.At < text.size() ? text.substr(passed.At) : std::string_view();
      line.PassedCode = passed.Code;
      line.SourceLine = j + 1;
      CheckPlainNumbers(line);
      CheckWordForms(line);
      if (reading.PassThrough || reading.BlockWordsAnywhere) PrepareBlock(line, state);
      if (reading.BlockOrder && !line.PassThrough) OrderBlock(line, state);
      const bool inchPassed = line.PassThrough && state.InchUnits;
      while (!line.RestIsEmpty()) {
        if (NextWord(line)) DispatchWord(line, state);
        SpillLongOutLine(line);
      }
      if (state.Cycle.Pending) WritePendingCycle(line, state);
      if (!line.PassedTail.empty()) WritePassedTail(line, state, passed.Code);
      if (inchPassed) {
        // Which words of a code without a handler are lengths is the controller's to know: in
        // an inch program its line is written as the program has it, read in inches.
        std::string& out = line.OutLine;
        out.assign("G20");
        out.append(reading.Form->LineEnd);
        out.append(TrimBlanks(text));
        out.append(reading.Form->LineEnd);
        out.append("G21");
      }
    } catch (ConversionError& e) {
      e.Place = ErrorPlace{j + 1, std::string(source)};
      e.Notes = NotesOf(state.Notes);
      FindCause(e, state, text, j + 1);
      throw;
    } catch (const std::bad_alloc&) {
      // No fault of the line, but the user is still told where the run stood.
      ConversionError e(kOutOfMemoryText);
      e.Place = ErrorPlace{j + 1, std::string(source)};
      throw e;
    }
    if (slash != std::string_view::npos) {
      MarkBlockDeleted(line.OutLine);
      line.HeldBack.Jobs = jobs;
      line.Spill = spill;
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
  program.PassedThrough = std::move(state.PassedThrough);
  program.Header.insert(0, opening);
  program.Notes = NotesOf(state.Notes);
  program.Figures = {
      .Lines = j, .Arcs = state.ArcsWritten, .Segments = state.SegmentsWritten, .RunningSeconds = state.TotalTime};
  AppendLine(program.Header, RunningTimeLine(state.TotalTime));
  if (state.Moves) state.Moves->OnRunEnd(state.TotalTime);
  return program;
}

}  // namespace chordwright
