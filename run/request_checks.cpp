/*
 * Screens a conversion request and returns the first failed check with its message, or nothing
 * when it may go ahead. Checks on the request's own texts come first; the file system is consulted
 * only after they pass.
 */
#include "run/request_checks.h"

#include "conversion/word_reader.h"
#include "run/file_io.h"

namespace chordwright {

std::optional<RefusedRequest> CheckRequest(const ConversionRequest& request) {
  using enum RequestCheck;
  const ConversionSettings& s = request.Settings;
  const auto refused = [](RequestCheck check, std::string message) {
    return std::optional<RefusedRequest>(RefusedRequest{check, std::move(message)});
  };
  if (request.InputPath.empty() || request.OutputPath.empty())
    return refused(TwoNames, "Need two file names\n\nConversion Aborted.");
  // "-" for both names means two different streams, so equal names are no clash there.
  const bool bothStreams = IsStandardStream(request.InputPath) && IsStandardStream(request.OutputPath);
  // Letter case is ignored, so "Part.nc" and "part.NC" are refused as one name.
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
  // This is an early refusal only: a file can still appear during the run, and NewFile::Commit()
  // without replacement then fails, leaving that file untouched.
  if (!IsStandardStream(request.OutputPath) && !request.ReplaceOutput && FileExists(request.OutputPath))
    return refused(
        OutputFree,
        "An existing converted file will get overwritten.\n\nPlease delete file or change converted file name");
  return std::nullopt;
}

}  // namespace chordwright
