// The header of a converted program: the lines in front of its body.
#pragma once

#include <string>
#include <string_view>

#include "conversion/run_settings.h"

namespace chordwright {

// The five header lines (six with a deviation limit), each with CR LF; the running-time
// line follows them once the run is done.
std::string HeaderLines(const RunSettings& run, std::string_view attribution);

// CR LF after `text`.
void AppendLine(std::string& out, std::string_view text);

}  // namespace chordwright
