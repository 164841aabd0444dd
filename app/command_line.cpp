/*
 * The arguments are read in two passes. AnswerWithoutWindow scans the raw argv for help and
 * version requests while no Qt object exists; ReadCommandLine then parses what Qt has left into
 * one struct. The second pass knows neither --help nor --version and would call them unrecognized,
 * so it relies on the first having run. It prints nothing: a bad command line comes back as
 * Problem, with the wording ready to show.
 */
#include "app/command_line.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <string_view>

namespace chordwright::app {

const char* ProgramVersion() { return CHORDWRIGHT_VERSION; }

std::string UsageText() {
  return "Usage: chordwright [FILE]\n"
         "  or:  chordwright --preview FILE\n"
         "Opens the Chordwright window, which converts the arcs (G2, G3) of a G-code program\n"
         "into short straight moves. FILE, when given, is the input, and the output name is\n"
         "derived from it (part.nc gives \"part Chordwright.nc\"), as Browse does.\n"
         "\n"
         "      --preview FILE  FILE is the input, and its toolpath preview opens at once\n"
         "  -h, --help          show this help and exit\n"
         "  -V, --version       show the version and exit\n"
         "\n"
         "The limits and the reading are kept in $XDG_CONFIG_HOME/chordwright/Data.ini\n"
         "(~/.config/chordwright/Data.ini), or in a Data.ini beside the program when one is\n"
         "there. To convert from a terminal or a script, use chordwright-convert.\n";
}

std::optional<int> AnswerWithoutWindow(int argc, char* const argv[], std::FILE* out) {
  for (int i = 1; i < argc; ++i) {
    // Each argument is looked at on its own, so "--preview --help" shows the help and does not
    // take "--help" as the file.
    const std::string_view arg = argv[i];
    if (arg == "--") break;
    if (arg == "--help" || arg == "-h") {
      std::fputs(UsageText().c_str(), out);
      return 0;
    }
    if (arg == "--version" || arg == "-V") {
      std::fprintf(out, "chordwright %s\n", ProgramVersion());
      return 0;
    }
  }
  return std::nullopt;
}

WindowCommandLine ReadCommandLine(const QStringList& arguments) {
  WindowCommandLine line;
  QStringList files;
  bool options = true;
  for (int i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    if (options && arg == QLatin1String("--")) {
      options = false;
    } else if (options && arg == QLatin1String("--preview")) {
      if (i + 1 == arguments.size()) {
        line.Problem = "option '--preview' requires an argument";
        return line;
      }
      line.Preview = true;
      // The next argument is taken whatever it looks like, even when it starts with a dash.
      files.push_back(arguments[++i]);
    } else if (options && arg.startsWith(QLatin1String("--preview="))) {
      line.Preview = true;
      // The prefix "--preview=" is 10 characters long, so "--preview=a.nc" gives "a.nc".
      files.push_back(arg.mid(10));
    } else if (options && arg.startsWith(QLatin1Char('-')) && arg != QLatin1String("-")) {
      line.Problem = "unrecognized option '" + arg.toStdString() + "'";
      return line;
    } else {
      // A lone "-" ends up here as a file name, and so does everything after "--".
      files.push_back(arg);
    }
  }
  if (files.size() > 1) {
    line.Problem = "one input file at most (" + std::to_string(files.size()) + " given)";
    return line;
  }
  if (files.size() == 1) {
    const QString& file = files.front();
    const QUrl url(file);
    const QString path = file.startsWith(QLatin1String("file:")) && url.isLocalFile() ? url.toLocalFile() : file;
    // Made absolute against the working folder and tidied: "../jobs/a.nc" started from /cnc/work
    // gives /cnc/jobs/a.nc.
    line.InputFile = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  }
  return line;
}

}  // namespace chordwright::app
