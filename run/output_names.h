// The name of a converted program written beside its input, the one rule of both front
// ends: the window's New G Code File and the command line's --suffix.
#pragma once

#include <string>
#include <string_view>

namespace chordwright {

// The text the window, and the command line with one INPUT alone, put into the name.
inline constexpr const char* kOutputNameText = "Chordwright";

// The input's name with " TEXT" put before its extension, which it keeps: printers list
// only their own extension (.gcode) on their SD cards. The extension is the part from the
// last "." after the last "/"; a name without one (or ending in a bare ".") gets ".nc":
//   /cnc/Part.tap     -> /cnc/Part Chordwright.tap
//   part.gcode        -> part Chordwright.gcode
//   /a/b.c.nc         -> /a/b.c Chordwright.nc
//   /jobs.old/part    -> /jobs.old/part Chordwright.nc
//   part.             -> part Chordwright.nc
std::string NameBeside(std::string_view input, std::string_view text = kOutputNameText);

}  // namespace chordwright
