// The body of a run as it is made, passed on to its sink a piece at a time.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/segment_job.h"
#include "conversion/word_reader.h"
#include "run/convert_lines.h"
#include "run/header.h"
#include "run/segment_pipeline.h"

namespace chordwright {

// How much of the body is gathered before it goes to a sink.
inline constexpr std::size_t kSinkPieceBytes = std::size_t{1} << 20;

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

}  // namespace chordwright
