/*
 * Lets an arc's segment lines be written after the text around them. Leave puts a marker in the
 * line and the job in the list; ExpandMarkers later walks both in step and writes each job's lines
 * where its marker stood. Only their order ties markers to jobs, so trimming an entry must not
 * lose a marker while some are left.
 */
#include "conversion/segment_job.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "conversion/word_reader.h"

namespace chordwright {

namespace {

bool IsEntryBlank(char c, bool markersLeft) { return IsBlank(c) && !(markersLeft && c == kSegmentMarker); }

}  // namespace

bool CanHoldBack(const SegmentJob& job) {
  constexpr double kLimit = 1e290;
  double largest = std::max({std::fabs(job.Radius), std::fabs(job.CentreFirst), std::fabs(job.CentreSecond),
                             std::fabs(job.Angle), std::fabs(job.Plan.AngleStep), std::fabs(job.Plan.NormalStep)});
  // The E values reach the lines only with WithE, so without it their size does not matter.
  if (job.WithE) largest = std::max({largest, std::fabs(job.Extrusion.Start), std::fabs(job.Extrusion.Word)});
  for (int i = 0; i < 3; ++i)
    largest = std::max({largest, std::fabs(job.Start[i]), std::fabs(job.End[i]), std::fabs(job.StartRotary[i]),
                        std::fabs(job.Plan.RotaryStep[i])});
  return largest < kLimit;
}

void HeldBackSegments::Leave(std::string& outLine, const SegmentJob& job) {
  outLine.push_back(kSegmentMarker);
  Bytes += static_cast<std::size_t>(job.EndSegment - job.FirstSegment) * kSegmentLineBytes + sizeof job;
  Jobs->push_back(job);
}

bool HasMarkerByte(std::string_view text) {
  // An empty view may hold a null pointer, which memchr must not be given even for a length of
  // zero.
  return !text.empty() && std::memchr(text.data(), kSegmentMarker, text.size()) != nullptr;
}

void ExpandMarkers(std::string_view text, const std::vector<SegmentJob>& jobs, SegmentLineWriter writeLines,
                   std::string& out) {
  std::size_t lineBytes = 0;
  for (const SegmentJob& job : jobs)
    lineBytes += static_cast<std::size_t>(job.EndSegment - job.FirstSegment) * kSegmentLineBytes;
  // Room for all the text at once, with a quarter over because the bytes a line are an estimate:
  // 100 segments reserve 3200 + 800.
  out.reserve(out.size() + text.size() + lineBytes + lineBytes / 4);
  const char* from = text.data();
  const char* const end = from + text.size();
  for (const SegmentJob& job : jobs) {
    const char* marker =
        static_cast<const char*>(std::memchr(from, kSegmentMarker, static_cast<std::size_t>(end - from)));
    if (!marker) break;  // never: a marker stands for every job
    out.append(from, marker);
    writeLines(out, job);
    from = marker + 1;
  }
  // The text after the last marker, or the whole text when there are no jobs.
  out.append(from, end);
}

std::string_view TrimEntryFront(std::string_view entry, bool markersLeft) {
  while (!entry.empty() && IsEntryBlank(entry.front(), markersLeft)) entry.remove_prefix(1);
  return entry;
}

std::string_view TrimEntryEnd(std::string_view entry, bool markersLeft) {
  while (!entry.empty() && IsEntryBlank(entry.back(), markersLeft)) entry.remove_suffix(1);
  return entry;
}

}  // namespace chordwright
