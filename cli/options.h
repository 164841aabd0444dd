// The command line of chordwright-convert, read the GNU way (getopt_long).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "preview/preview_run.h"
#include "run/driver.h"

namespace chordwright::cli {

inline constexpr const char* kProgramName = "chordwright-convert";

struct Options {
  ConversionRequest Request;             // the settings and --force; the file names are in Inputs
  bool Quiet = false;                    // no progress line
  bool Verbose = false;                  // the status texts of every phase
  std::optional<std::string> OutputDir;  // -o DIR: a folder that exists, for any number of inputs
  std::optional<std::string> Suffix;     // --suffix TEXT: outputs beside their inputs
  int Jobs = 0;                          // -j N; 0: the number of cores
  std::vector<std::string> Operands;     // INPUT OUTPUT, or the INPUTs
  preview::PreviewOptions Preview;       // --preview FILE and its options; File empty: none
};

// What reading the command line came to: options to run with, or a text to print and the
// exit status to end with.
struct ParsedCommandLine {
  std::optional<Options> Run;
  std::string Text;  // --help or --version on standard output; else the problem
  bool ToStandardOutput = false;
  int ExitStatus = 0;
};

ParsedCommandLine ParseCommandLine(int argc, char** argv);

std::string UsageText();

// A limit option whose text is not a positive number: the lines that say so, each ended
// with a line break ("Max Angle must be a positive number, such as 10"), and the separator
// to use when the text holds a comma; nothing when the limits are good.
std::optional<std::string> LimitOptionsProblem(const ConversionSettings& settings);

// One conversion of a batch: its input and the output it is written to.
struct Job {
  std::string Input;
  std::string Output;
};

// The conversions the operands ask for, or the problem with them.
struct JobList {
  std::vector<Job> Jobs;
  std::string Problem;
};
JobList JobsOf(const Options& options);

}  // namespace chordwright::cli
