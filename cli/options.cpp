/*
 * Turns the words of the command line into conversions to run, in two steps. ParseCommandLine
 * walks argv with getopt_long and fills an Options, or ends early with a text and an exit status
 * when it meets a problem or a request for the help or the version. JobsOf then pairs the operands
 * kept in that Options into inputs and outputs. The limit texts are stored unjudged on the way,
 * and LimitOptionsProblem checks them in a call of its own. getopt_long keeps its place in global
 * variables, so two scans must not run at once.
 */
#include "cli/options.h"

#include <getopt.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "preview/preview_options.h"
#include "run/output_names.h"

namespace chordwright::cli {

namespace {

// The long options without a one-letter form.
enum LongOnly : int {
  // Starts above the char values, so a code from getopt_long is either a letter or one of these,
  // and one switch can serve both. The rest count up from here: kMaxAngle is 257.
  kMaxSegmentLength = 256,
  kMaxAngle,
  kMaxDeviation,
  kAttribution,
  kReading,
  kArcCentres,
  kQuiet,
  kVerbose,
  kSuffix,
  kPreview,
  kPreviewOnly,
  kPreviewSize,
  kPreviewPlane,
  kThreads,
};

// The third field is null in each entry, which makes getopt_long return the fourth as its code.
// The entry of zeros tells getopt_long where the table ends and must stay last; the loops below
// run over it too, so they test the name for null first.
constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"force", no_argument, nullptr, 'f'},
    {"output", required_argument, nullptr, 'o'},
    {"jobs", required_argument, nullptr, 'j'},
    {"max-segment-length", required_argument, nullptr, kMaxSegmentLength},
    {"max-angle", required_argument, nullptr, kMaxAngle},
    {"max-deviation", required_argument, nullptr, kMaxDeviation},
    {"attribution", required_argument, nullptr, kAttribution},
    {"reading", required_argument, nullptr, kReading},
    {"arc-centres", required_argument, nullptr, kArcCentres},
    {"quiet", no_argument, nullptr, kQuiet},
    {"verbose", no_argument, nullptr, kVerbose},
    {"suffix", required_argument, nullptr, kSuffix},
    {"preview", required_argument, nullptr, kPreview},
    {"preview-only", no_argument, nullptr, kPreviewOnly},
    {"preview-size", required_argument, nullptr, kPreviewSize},
    {"preview-plane", required_argument, nullptr, kPreviewPlane},
    {"threads", required_argument, nullptr, kThreads},
    {nullptr, 0, nullptr, 0},
};

// ':' first: a missing value is told apart from an unknown option.
constexpr const char* kShortOptions = ":hVfo:j:";

// The option's name as the user wrote it, for a message: "--max-angle" or "-j".
std::string OptionName(int code) {
  // The table is searched first, so 'j' comes back as "--jobs", and an abbreviated "--max-a" as
  // "--max-angle". ParseCommandLine therefore calls this just for a word that began with "--" and
  // builds the one-letter form itself.
  for (const option& o : kLongOptions)
    if (o.name && o.val == code) return std::string("--") + o.name;
  return std::string("-") + static_cast<char>(code);
}

// Run stays empty, which tells the caller that there is nothing to convert, and 2 is the status
// UsageText gives for a bad command line. The prefix, the line breaks and the pointer to --help
// are added here, so callers pass the bare sentence.
ParsedCommandLine Problem(const std::string& text) {
  ParsedCommandLine result;
  result.Text = std::string(kProgramName) + ": " + text + "\nTry '" + kProgramName + " --help' for more information.\n";
  result.ExitStatus = 2;
  return result;
}

// "--max" matches more than one long option: the names it could be.
std::string LongOptionProblem(const char* word) {
  // Repeats the prefix matching of getopt_long, which answers '?' for an unknown and an ambiguous
  // name alike. The word must begin with "--". For "--max=5" the name is "max", which fits three
  // entries, so the answer lists --max-segment-length, --max-angle and --max-deviation.
  std::string text(word);
  const std::size_t eq = text.find('=');
  // The count leaves out the two dashes: in "--max=5" the '=' stands at 5, so 3 characters are
  // taken from position 2.
  const std::string name = text.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
  std::string matches;
  int count = 0;
  for (const option& o : kLongOptions) {
    if (!o.name || std::strncmp(o.name, name.c_str(), name.size()) != 0) continue;
    matches += (count++ ? ", --" : "--") + std::string(o.name);
  }
  if (count > 1) return "option '--" + name + "' is ambiguous; possibilities: " + matches;
  // With one match, matches is that full name with its dashes, so the abbreviated "--qui=1" is
  // answered with '--quiet'.
  if (count == 1 && eq != std::string::npos) return "option '" + matches + "' doesn't allow an argument";
  // Without '=' eq is npos and substr keeps the whole word; "--foo=3" is reported as '--foo'.
  return "unrecognized option '" + text.substr(0, eq) + "'";
}

// A whole positive decimal number that fits an int.
std::optional<int> PositiveCount(const char* text) {
  if (!*text) return std::nullopt;
  // strtol by itself would also take " 4", "+4" and "4x"; after this loop the text is known to be
  // digits to its end.
  for (const char* p = text; *p; ++p)
    if (*p < '0' || *p > '9') return std::nullopt;
  // strtol sets errno when the number does not fit a long but does not clear it on success, so a
  // value left by an earlier call would look like an overflow.
  errno = 0;
  const long n = std::strtol(text, nullptr, 10);
  // Where long has 64 bits, 3000000000 passes strtol, and the INT_MAX test is what keeps the cast
  // from changing it. "0" stops at n < 1, while "007" gives 7.
  if (errno != 0 || n < 1 || n > INT_MAX) return std::nullopt;
  return static_cast<int>(n);
}

// stat follows symbolic links, so a link to a folder counts as a folder. A path that is missing or
// cannot be examined gives false, just as a plain file does.
bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "in/a/part.nc" gives "part.nc"; a path without a slash comes back whole.
std::string FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// The help text; the defaults are the engine's own. The manual page says the same.
std::string UsageText() {
  // Built in pieces so that the segment length, the angle and the attribution come from constants.
  // The other defaults, such as 1600x1200, and the exit statuses are typed into the text and have
  // to be kept in step with the code by hand.
  std::string usage =
      "Usage: chordwright-convert [options] INPUT OUTPUT\n"
      "  or:  chordwright-convert [options] -o DIR INPUT...\n"
      "  or:  chordwright-convert [options] [--suffix TEXT] INPUT...\n"
      "  or:  chordwright-convert [options] --preview-only --preview FILE INPUT\n"
      "Turns every G2/G3 arc of a G-code program into straight G1 segments and writes\n"
      "the program normalised, in millimetres, with its estimated running time.\n"
      "INPUT - is standard input, OUTPUT - standard output.\n"
      "\n"
      "Options:\n"
      "      --max-segment-length TEXT  longest segment along an arc, in mm\n"
      "                                 (default ";
  usage += kDefaultMaxSegmentLengthText;
  usage +=
      ")\n"
      "      --max-angle TEXT           widest segment angle at the arc's centre, in\n"
      "                                 degrees (default ";
  usage += kDefaultMaxAngleText;
  usage +=
      ")\n"
      "      --max-deviation TEXT       farthest a segment may lie from its arc, in mm\n"
      "                                 (default: no such limit)\n"
      "      --attribution TEXT         text of the second header line\n"
      "                                 (default \"";
  usage += kDefaultAttribution;
  usage +=
      "\")\n"
      "      --reading standard|legacy  how the program is read (default standard):\n"
      "                                 standard reads it as RS274 controllers do (centres\n"
      "                                 relative to the start, arcs in the radius form,\n"
      "                                 XZ arcs seen from +Y, ends at the programmed\n"
      "                                 point) and passes codes it does not handle\n"
      "                                 through as written; legacy is the converter's\n"
      "                                 first reading, for programs made for it\n"
      "      --arc-centres absolute|incremental\n"
      "                                 how I, J and K are read until G90.1 or G91.1\n"
      "                                 (default: as the reading has it)\n"
      "  -f, --force                    let OUTPUT (and the preview FILE) exist: it is\n"
      "                                 replaced only when the run succeeds\n"
      "  -o, --output DIR               write each INPUT into DIR, a folder that\n"
      "                                 exists, under its own file name\n"
      "      --suffix TEXT              write each INPUT beside it, its extension kept:\n"
      "                                 \"part.gcode\" becomes \"part TEXT.gcode\" (.nc\n"
      "                                 when it has none); a lone INPUT without OUTPUT\n"
      "                                 becomes \"part Chordwright.gcode\", as the\n"
      "                                 window names it\n"
      "  -j, --jobs N                   convert N files at once (default: one per\n"
      "                                 processor)\n"
      "      --preview FILE             draw the toolpath of the one INPUT to FILE: SVG\n"
      "                                 (.svg) or PNG (.png)\n"
      "      --preview-only             draw the preview without writing a program\n"
      "      --preview-size WxH         the preview's size in pixels (default 1600x1200)\n"
      "      --preview-plane xy|xz|yz   the preview's view: top (default), front or side\n"
      "      --threads N                convert each file on N threads (default: one\n"
      "                                 per processor, shared among the files\n"
      "                                 converted at once); the output is the same\n"
      "                                 for every N, and 1 uses no other thread\n"
      "      --quiet                    no progress line\n"
      "      --verbose                  the status text of every phase, and at the\n"
      "                                 end what was done (\"Finished: 1,434 lines,\n"
      "                                 212 arcs into 5,318 segments, running time\n"
      "                                 12:01\")\n"
      "  -h, --help                     show this help and exit\n"
      "  -V, --version                  show the version and exit\n"
      "\n"
      "The progress line is shown only when standard error is a terminal. A run that\n"
      "finishes prints nothing unless it has something to say: notes on the program's\n"
      "arcs, the unknown codes it kept as comments, or why it failed. Each such line\n"
      "starts with \"chordwright-convert: \", the input file and, where there is one,\n"
      "its line. Of several files, each that fails leaves no output and does not stop\n"
      "the others.\n"
      "\n"
      "Exit status: 0 finished; 3 finished with unknown codes (check the output);\n"
      "4 OUTPUT existed and was left as it was; 1 the conversion failed or was\n"
      "refused; 2 bad command line. Of several files, the worst counts: 1, then 4,\n"
      "then 3, then 0.\n";
  return usage;
}

// Options are taken in the order written: a later use of the same option replaces the earlier
// value, and the first problem, --help or --version ends the scan. Rules that involve several
// options are checked after the loop, because their order on the command line is free.
ParsedCommandLine ParseCommandLine(int argc, char** argv) {
  Options options;
  options.Request.Settings.Reading = ReadingMode::Standard;  // the default of both front ends
  ::opterr = 0;
  ::optind = 0;  // a fresh scan, also when called again
  for (;;) {
    const int code = ::getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (code == -1) break;
    // Null for an option without a value, so it may be read just in the cases whose table entry
    // says required_argument.
    const char* value = ::optarg;
    switch (code) {
      case 'h':
        // Returns at once, so what follows on the line is not looked at, and neither a bad option
        // after --help nor a missing INPUT matters.
        return {.Run = std::nullopt, .Text = UsageText(), .ToStandardOutput = true, .ExitStatus = 0};
      case 'V':
        return {.Run = std::nullopt,
                .Text = std::string(kProgramName) + " " + CHORDWRIGHT_VERSION + "\n",
                .ToStandardOutput = true,
                .ExitStatus = 0};
      case 'f':
        options.Request.ReplaceOutput = true;
        break;
      case 'o':
        options.OutputDir = value;
        break;
      case 'j': {
        // 0 has to be refused, because Options::Jobs uses it for an option that was not given.
        const std::optional<int> jobs = PositiveCount(value);
        if (!jobs) return Problem(std::string("-j needs a whole number of at least 1, not '") + value + "'");
        options.Jobs = *jobs;
        break;
      }
      case kThreads: {
        const std::optional<int> threads = PositiveCount(value);
        if (!threads) return Problem(std::string("--threads needs a whole number of at least 1, not '") + value + "'");
        options.Request.Threads = *threads;
        break;
      }
      case kMaxSegmentLength:
        // The three limits are kept as text and not judged here; a bad one gets past this function
        // and is reported by LimitOptionsProblem.
        options.Request.Settings.MaxSegmentLengthText = value;
        break;
      case kMaxAngle:
        options.Request.Settings.MaxAngleText = value;
        break;
      case kMaxDeviation:
        options.Request.Settings.MaxDeviationText = value;
        break;
      case kAttribution:
        options.Request.Settings.Attribution = value;
        break;
      case kReading: {
        const auto reading = ReadingFromText(value, NameForm::CommandLine);
        if (!reading) return Problem(std::string("--reading must be legacy or standard, not '") + value + "'");
        options.Request.Settings.Reading = *reading;
        break;
      }
      case kArcCentres: {
        const auto centres = ArcCentresFromText(value, NameForm::CommandLine);
        if (!centres)
          return Problem(std::string("--arc-centres must be absolute or incremental, not '") + value + "'");
        options.Request.Settings.ArcCentres = *centres;
        break;
      }
      case kQuiet:
        options.Quiet = true;
        break;
      case kVerbose:
        options.Verbose = true;
        break;
      case kSuffix:
        options.Suffix = value;
        break;
      case kPreview:
        // The format follows from the file name, so an ending that is not known is refused here as
        // a bad command line, before a conversion starts.
        if (!preview::PreviewFormatOf(value))
          return Problem(std::string("--preview needs a file name ending in .svg or .png, not '") + value + "'");
        options.Preview.File = value;
        break;
      case kPreviewOnly:
        options.Preview.Only = true;
        break;
      case kPreviewSize: {
        const auto size = preview::ParsePreviewSize(value);
        if (!size)
          return Problem(std::string("--preview-size must be WIDTHxHEIGHT, 16 to 16384 pixels, not '") + value +
                         "'");
        options.Preview.Width = size->first;
        options.Preview.Height = size->second;
        break;
      }
      case kPreviewPlane: {
        const auto plane = preview::ParseViewPlane(value);
        if (!plane) return Problem(std::string("--preview-plane must be xy, xz or yz, not '") + value + "'");
        options.Preview.Plane = *plane;
        break;
      }
      case ':': {
        // A value can be missing just at the end of the line, and getopt_long has by then stepped
        // past the option, so optind - 1 is its word. For "-fj" that word has one dash and optopt
        // is 'j', which gives "-j"; for "--jobs" the same code gives "--jobs".
        const bool asLong = std::strncmp(argv[::optind - 1], "--", 2) == 0;
        return Problem("option '" + (asLong ? OptionName(::optopt) : std::string("-") + static_cast<char>(::optopt)) +
                       "' requires an argument");
      }
      default: {  // '?'
        const char* word = argv[::optind - 1];
        if (std::strncmp(word, "--", 2) == 0) return Problem(LongOptionProblem(word));
        return Problem(std::string("invalid option -- '") + static_cast<char>(::optopt) + "'");
      }
    }
  }
  // GNU getopt_long moves operands behind the options as it scans, so what is left from optind on
  // is all of them, in their order, even when options stood between them. A lone "-" counts as an
  // operand.
  for (int i = ::optind; i < argc; ++i) options.Operands.emplace_back(argv[i]);
  if (options.Operands.empty()) return Problem("no input file named");
  if (options.OutputDir && options.Suffix) return Problem("-o and --suffix cannot be used together");
  if (options.Preview.Only) {
    // These checks let JobsOf take the single operand as the input without pairing it with an
    // output.
    if (options.Preview.File.empty()) return Problem("--preview-only needs --preview FILE");
    if (options.OutputDir || options.Suffix || options.Operands.size() != 1)
      return Problem("--preview-only writes no program: name just one INPUT");
  }
  ParsedCommandLine result;
  result.Run = std::move(options);
  return result;
}

// Works on the stored texts, so it can be called once the options are read. For "0,5" the result
// holds two lines, the problem and the hint about the separator, each with the program's prefix;
// unlike Problem it adds no pointer to --help.
std::optional<std::string> LimitOptionsProblem(const ConversionSettings& settings) {
  const std::optional<std::string> problem = LimitTextProblem(settings);
  if (!problem) return std::nullopt;
  const std::string prefix = std::string(kProgramName) + ": ";
  std::string text = prefix + *problem + "\n";
  // "0,5" as a locale with a decimal comma writes it.
  if (RefusedForDecimalComma(settings, *problem)) text += prefix + "use '.' as the decimal separator\n";
  return text;
}

namespace {

// Chooses the form of the command line: -o first, then --suffix or a lone operand, then the INPUT
// OUTPUT pair. When a "-" is refused inside a loop, the jobs before it are still in the list, so a
// caller must look at Problem before using Jobs.
JobList JobsOfOperands(const Options& options) {
  JobList list;
  const std::vector<std::string>& files = options.Operands;
  if (options.OutputDir) {
    // The folder is not created: a mistyped name ends in a problem instead of a new folder.
    if (!IsDirectory(*options.OutputDir)) {
      list.Problem = "'" + *options.OutputDir + "' is not a folder";
      return list;
    }
    std::string dir = *options.OutputDir;
    // "out" and "out/" both turn "in/part.nc" into "out/part.nc".
    if (!dir.ends_with('/')) dir += '/';
    for (const std::string& input : files) {
      if (input == "-") {
        list.Problem = "standard input (-) cannot be one of several inputs";
        return list;
      }
      list.Jobs.push_back({input, dir + FileNamePart(input)});
    }
    return list;
  }
  // With --suffix each operand is an input, so two names mean two conversions and not INPUT
  // OUTPUT. A lone operand without --suffix takes the same path with kOutputNameText as its text.
  if (options.Suffix || files.size() == 1) {
    const std::string text = options.Suffix.value_or(kOutputNameText);
    for (const std::string& input : files) {
      if (input == "-") {
        list.Problem = "standard input (-) has no name to put an output beside";
        return list;
      }
      list.Jobs.push_back({input, NameBeside(input, text)});
    }
    return list;
  }
  if (files.size() != 2) {
    list.Problem = "expected INPUT OUTPUT; to convert several files, use -o DIR or --suffix TEXT";
    return list;
  }
  // Both names go on as written, so this is the form in which "-" is accepted.
  list.Jobs.push_back({files[0], files[1]});
  return list;
}

}  // namespace

// The test for the preview alone has to come first: JobsOfOperands would give a lone INPUT an
// output name beside it and would refuse "-", which has none.
JobList JobsOf(const Options& options) {
  // The preview alone writes nothing: its one INPUT (checked when read) needs no OUTPUT.
  if (options.Preview.Only && options.Operands.size() == 1) return {.Jobs = {{options.Operands[0], ""}}, .Problem = {}};
  JobList list = JobsOfOperands(options);
  // A problem found with the operands is kept, being the earlier cause. Otherwise a preview FILE
  // with two inputs, as in "-o out a.nc b.nc", empties the list, since both drawings would go to
  // the one FILE.
  if (list.Problem.empty() && !options.Preview.File.empty() && list.Jobs.size() != 1) {
    list.Jobs.clear();
    list.Problem = "--preview draws one program: name one INPUT (and its OUTPUT)";
  }
  return list;
}

}  // namespace chordwright::cli
