// The name of a converted program written beside its input: one rule for the window's New G
// Code File and the command line's --suffix.
#include <gtest/gtest.h>

#include "run/output_names.h"

namespace chordwright {
namespace {

TEST(OutputName, PutsTheTextBeforeTheExtensionItKeeps) {
  const struct {
    const char* Input;
    const char* Text;
    const char* Output;
  } cases[] = {
      {"/cnc/Part.tap", "Chordwright", "/cnc/Part Chordwright.tap"},
      {"part.gcode", "Chordwright", "part Chordwright.gcode"},             // printers list only .gcode
      {"/a/b.c.nc", "done", "/a/b.c done.nc"},                             // the last "." only
      {"/jobs.old/part", "Chordwright", "/jobs.old/part Chordwright.nc"},  // a "." before the last "/"
      {"plain", "done", "plain done.nc"},
      {"part.", "Chordwright", "part Chordwright.nc"},  // a bare "." is no extension
      {"/part.NGC", "Chordwright", "/part Chordwright.NGC"},
  };
  for (const auto& c : cases) EXPECT_EQ(NameBeside(c.Input, c.Text), c.Output) << c.Input;
  EXPECT_EQ(NameBeside("part.gcode"), "part Chordwright.gcode");
}

}  // namespace
}  // namespace chordwright
