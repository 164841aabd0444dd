// What the user asks a run to do, and the checks made on it before anything is touched.
#pragma once

#include <optional>
#include <string>

#include "conversion/run_settings.h"

namespace chordwright {

struct ConversionRequest {
  std::string InputPath;   // Edit1; "-" reads standard input
  std::string OutputPath;  // Edit2; "-" writes standard output, only when the run succeeds
  ConversionSettings Settings;
  bool ReplaceOutput = false;  // OUTPUT may exist: replaced only when the run succeeds
  int Threads = 0;             // converting the program (ConversionSinks::Threads); 0: one per core
};

// The checks made before anything is touched, in the order they are made.
enum class RequestCheck { TwoNames, DifferentNames, SegmentLength, MaxAngle, LimitTexts, InputExists, OutputFree };
struct RefusedRequest {
  RequestCheck Check;
  std::string Message;  // the window's text
};
// The first check the request fails, or nothing. RunConversion shows its message; a front
// end with its own words for a check can make it first.
std::optional<RefusedRequest> CheckRequest(const ConversionRequest& request);

}  // namespace chordwright
