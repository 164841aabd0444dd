#include "run/convert_lines.h"

#include <cstring>
#include <new>
#include <optional>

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

}  // namespace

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

  Line line(run.Reading);
  BodyWriter body(program, sinks, line);
  if (sinks.Body) line.Spill = &body;  // else the body is held whole anyway
  if (sinks.Body) program.Body.reserve(kSinkPieceBytes + kSinkPieceBytes / 4);
  // Segment lines on other threads only for a body that goes to a sink and whose entries
  // need not be told apart.
  std::optional<SegmentPipeline> pipeline;
  if (sinks.Body && !sinks.EntryEnds && sinks.Threads > 1) {
    pipeline.emplace(*sinks.Body, sinks.Threads);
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
      CheckPlainNumbers(line);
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

}  // namespace chordwright
