// The window's command line: `chordwright [FILE]`, where FILE becomes the input as if
// chosen with Browse, `chordwright --preview FILE`, which also opens its preview, and
// --help and --version, which are answered before Qt starts so
// that they need no display.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>
#include <string>

namespace chordwright::app {

const char* ProgramVersion();  // "1.0.0"

// The text of --help.
std::string UsageText();

// --help (-h) or --version (-V) among the arguments before any "--": writes the usage or
// "chordwright <version>" to `out` and gives the exit status 0. Anything else is left for
// ReadCommandLine, after Qt has taken its own options.
std::optional<int> AnswerWithoutWindow(int argc, char* const argv[], std::FILE* out);

struct WindowCommandLine {
  QString InputFile;  // absolute; empty when none was given
  bool Preview = false;  // --preview FILE: the window opens with FILE's preview
  std::string Problem;  // empty when the command line is good
};

// The arguments after the program's name, Qt's own options taken out. A FILE may be a
// path (relative to the working folder) or a file:// URL.
WindowCommandLine ReadCommandLine(const QStringList& arguments);

}  // namespace chordwright::app
