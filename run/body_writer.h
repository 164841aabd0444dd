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
  void Spill(std::string& outLine) override {
    // The entry is trimmed at both ends (a marker's segment lines neither start nor end
    // with a blank): the front only while nothing was taken, and the blanks at the end
    // stay until the line is done.
    const bool markers = line.HeldBack.LeavesMarkers();
    std::string_view rest = outLine;
    if (!spilled) rest = TrimEntryFront(rest, markers);
    const std::size_t start = outLine.size() - rest.size();
    const std::size_t end = start + TrimEntryEnd(rest, markers).size();
    if (end > start) {
      program.Body.append(outLine, start, end - start);
      spilled = true;
    }
    outLine.erase(0, end);
    TakeHeldBack();
    PassOn();
  }
  void EndEntry(const std::string& outLine) {
    const bool markers = line.HeldBack.LeavesMarkers();
    std::string_view rest = outLine;
    if (!spilled) rest = TrimEntryFront(rest, markers);
    AppendLine(program.Body, TrimEntryEnd(rest, markers));
    spilled = false;
    TakeHeldBack();
    if (sinks.EntryEnds) sinks.EntryEnds->push_back(bytesPassedOn + program.Body.size());
    PassOn();
  }
  // A source line that writes no line of its own (its text went elsewhere).
  void EmptyEntry() {
    if (sinks.EntryEnds) sinks.EntryEnds->push_back(bytesPassedOn + program.Body.size());
  }
  // OutLine's markers are in the body now.
  void TakeHeldBack() {
    heldBackBytes += line.HeldBack.Bytes;
    line.HeldBack.Bytes = 0;
  }
  void PassOn() {
    // Without segment lines to hand over, the body goes to the sink as on one thread.
    const std::size_t piece = pipeline && !jobs.empty() ? kPipelineBlockBytes : kSinkPieceBytes;
    if (sinks.Body && program.Body.size() + heldBackBytes >= piece) HandOver();
  }
  void HandOver() {
    if (pipeline) {
      program.Body = pipeline->Add(std::move(program.Body), std::move(jobs));
      jobs = std::vector<SegmentJob>();
      heldBackBytes = 0;
    } else {
      if (dropJobs) {
        jobs.clear();
        heldBackBytes = 0;
      }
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
  bool dropJobs = false;                // the segment lines are not wanted (SegmentLinesUnwritten)
  bool spilled = false;                 // part of the current line's entry is in the body
};

}  // namespace chordwright
