// Files of a run: the existence test, the standard streams and what reading the input
// (run/input_file.h) and saving the output (run/new_file.h) share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/conversion_error.h"
#include "run/input_file.h"
#include "run/new_file.h"

namespace chordwright {

// The name that stands for standard input (as the input) or standard output (as the output).
inline constexpr std::string_view kStandardStream = "-";
inline bool IsStandardStream(std::string_view path) { return path == kStandardStream; }

// True for anything at `path` that is not a folder (a folder counts as absent).
bool FileExists(const std::string& path);

// How much of a file is read at a time.
inline constexpr std::size_t kReadChunk = std::size_t{1} << 20;

// The error `text` with the system's reason for `error` (errno; none for 0).
ConversionError ErrorWithReason(const std::string& text, int error);

// A scratch file for the body of an output that goes to standard output: in $TMPDIR (or
// /tmp), never given a name.
std::string ScratchFolderPath();

}  // namespace chordwright
