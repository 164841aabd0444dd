// chordwright-convert: the command-line converter.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "cli/terminal_front_end.h"
#include "conversion/driver.h"
#include "preview/preview_run.h"

namespace {

using chordwright::kDefaultAttribution;
using chordwright::kDefaultMaxAngleText;
using chordwright::kDefaultMaxSegmentLengthText;

// The help text; the defaults are the engine's own.
std::string Usage() {
  std::string usage =
      "Usage: chordwright-convert [options] INPUT OUTPUT\n"
      "       chordwright-convert --preview-only --preview FILE [options] INPUT\n"
      "Turns every G2/G3 arc of a G-code program into straight G1 segments and writes the\n"
      "program normalised, in millimetres, with its estimated running time. OUTPUT must not\n"
      "exist yet.\n"
      "\n"
      "Options:\n"
      "  --max-segment-length TEXT  longest segment along an arc, in mm (default ";
  usage += kDefaultMaxSegmentLengthText;
  usage +=
      ")\n"
      "  --max-angle TEXT           widest segment angle at the arc's centre, in degrees\n"
      "                             (default ";
  usage += kDefaultMaxAngleText;
  usage +=
      ")\n"
      "  --attribution TEXT         text of the second header line\n"
      "                             (default \"";
  usage += kDefaultAttribution;
  usage +=
      "\")\n"
      "  --reading legacy|standard  how arcs are read (default legacy): standard reads them\n"
      "                             as RS274 controllers do (centres relative to the start,\n"
      "                             arcs in the radius form, XZ arcs seen from +Y, ends at\n"
      "                             the programmed point, spaces between letter and number)\n"
      "  --arc-centres absolute|incremental\n"
      "                             how I, J and K are read until G90.1 or G91.1\n"
      "                             (default: as the reading has it)\n"
      "  --preview FILE             draw the toolpath to FILE: SVG (.svg) or PNG (.png)\n"
      "  --preview-only             draw the preview without writing a program\n"
      "  --preview-size WxH         the preview's size in pixels (default 1600x1200)\n"
      "  --preview-plane xy|xz|yz   the preview's view: top (default), front or side\n"
      "  --quiet                    no progress texts (notes on the program's arcs are\n"
      "                             always shown)\n"
      "  --help                     show this help and exit\n"
      "  --version                  show the version and exit\n"
      "\n"
      "Exit status: 0 finished, 3 finished with unknown codes (check the output),\n"
      "1 the conversion failed or was refused, 2 bad command line.\n";
  return usage;
}

int UsageError(const std::string& problem) {
  std::fprintf(stderr, "chordwright-convert: %s\n\n%s", problem.c_str(), Usage().c_str());
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit must fail with an error, not kill the converter.
  std::signal(SIGXFSZ, SIG_IGN);

  chordwright::ConversionRequest request;
  bool quiet = false;
  chordwright::preview::PreviewOptions preview;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    auto value = [&](std::string& into) {
      if (i + 1 >= argc) return false;
      into = argv[++i];
      return true;
    };
    if (arg == "--help") {
      std::fputs(Usage().c_str(), stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("chordwright-convert %s\n", CHORDWRIGHT_VERSION);
      return 0;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg == "--max-segment-length") {
      if (!value(request.Settings.MaxSegmentLengthText)) return UsageError("--max-segment-length needs a value");
    } else if (arg == "--max-angle") {
      if (!value(request.Settings.MaxAngleText)) return UsageError("--max-angle needs a value");
    } else if (arg == "--attribution") {
      if (!value(request.Settings.Attribution)) return UsageError("--attribution needs a value");
    } else if (arg == "--reading") {
      std::string text;
      if (!value(text)) return UsageError("--reading needs a value");
      const auto reading = chordwright::ReadingFromText(text, chordwright::NameForm::CommandLine);
      if (!reading) return UsageError("--reading must be legacy or standard, not " + text);
      request.Settings.Reading = *reading;
    } else if (arg == "--arc-centres") {
      std::string text;
      if (!value(text)) return UsageError("--arc-centres needs a value");
      const auto centres = chordwright::ArcCentresFromText(text, chordwright::NameForm::CommandLine);
      if (!centres) return UsageError("--arc-centres must be absolute or incremental, not " + text);
      request.Settings.ArcCentres = *centres;
    } else if (arg == "--preview") {
      if (!value(preview.File)) return UsageError("--preview needs a file name");
      if (!chordwright::preview::PreviewFormatOf(preview.File))
        return UsageError("--preview needs a file name ending in .svg or .png, not " + preview.File);
    } else if (arg == "--preview-only") {
      preview.Only = true;
    } else if (arg == "--preview-size") {
      std::string text;
      if (!value(text)) return UsageError("--preview-size needs a value");
      const auto size = chordwright::preview::ParsePreviewSize(text);
      if (!size) return UsageError("--preview-size must be WIDTHxHEIGHT, 16 to 16384 pixels, not " + text);
      preview.Width = size->first;
      preview.Height = size->second;
    } else if (arg == "--preview-plane") {
      std::string text;
      if (!value(text)) return UsageError("--preview-plane needs a value");
      const auto plane = chordwright::preview::ParseViewPlane(text);
      if (!plane) return UsageError("--preview-plane must be xy, xz or yz, not " + text);
      preview.Plane = *plane;
    } else if (arg == "--") {
      for (++i; i < argc; ++i) files.emplace_back(argv[i]);
    } else if (arg.size() > 1 && arg[0] == '-') {
      return UsageError("unknown option " + std::string(arg));
    } else {
      files.emplace_back(arg);
    }
  }
  if (preview.Only && preview.File.empty()) return UsageError("--preview-only needs --preview FILE");
  if (preview.Only) {
    if (files.size() != 1) return UsageError("expected an input file name");
  } else if (files.size() != 2) {
    return UsageError("expected an input and an output file name");
  }
  request.InputPath = files[0];
  if (!preview.Only) request.OutputPath = files[1];

  chordwright::TerminalFrontEnd frontEnd(stderr, quiet, ::isatty(STDERR_FILENO) != 0);
  chordwright::RunOutcome outcome;
  if (preview.File.empty()) {
    outcome = chordwright::RunConversion(frontEnd, request);
  } else {
    chordwright::preview::Toolpath path;
    outcome = chordwright::preview::RunWithPreview(frontEnd, request, preview, path);
    if (outcome != chordwright::RunOutcome::Aborted && !chordwright::preview::WritePreview(path, preview)) {
      std::fprintf(stderr, "chordwright-convert: cannot write the preview %s\n", preview.File.c_str());
      return 1;
    }
  }
  switch (outcome) {
    case chordwright::RunOutcome::Finished:
      return 0;
    case chordwright::RunOutcome::UnknownCodes:
      return 3;
    default:
      return 1;
  }
}
