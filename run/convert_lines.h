// The engine without files, for the driver, tests, the fuzzer and benchmarks: source lines
// in, the header and the body out, with the sinks a run reports to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/arc_notes.h"
#include "conversion/error_causes.h"
#include "conversion/run_figures.h"
#include "conversion/run_settings.h"
#include "run/text_lines.h"  // SplitLines, for the lines of a text held whole

namespace chordwright {

struct MoveObserver;  // conversion/move_observer.h

// Called for every 1000th line (j = 0, 1000, ...) with M the number of lines.
struct ProgressSink {
  virtual ~ProgressSink() = default;
  virtual void Progress(std::int64_t j, std::int64_t m) = 0;
};

struct ConvertedProgram {
  std::string Header;  // the five header lines (six with a deviation limit) and the running-time line, each with
                       // CR LF; after a program's opening % line, when it has one that is kept
  std::string Body;    // one entry per source line, each ended with CR LF
  bool UnknownCodeSeen = false;
  std::vector<UnknownCodeUse> UnknownCodes;  // which were kept as comments, and where
  std::vector<PassedThroughUse> PassedThrough;  // which were written as the program has them, and where
  std::vector<Note> Notes;                   // notes on the program for the user (never output)
  RunFigures Figures;                        // what the run did: lines, arcs, segments, running time
};

// The header line 2 for an attribution text: "(" + text + ")" with every "(", ")" and
// control character removed from the text.
std::string AttributionLine(std::string_view text);

// Takes the body as it is produced, a megabyte or so at a time, so that the output of a
// long program need not be held in memory whole.
struct BodySink {
  virtual ~BodySink() = default;
  virtual void Write(std::string_view piece) = 0;
};

// Where ConvertLines reports besides its result; each may be left out.
struct ConversionSinks {
  ProgressSink* Progress = nullptr;
  // Takes the body; ConvertedProgram::Body is then left empty, and a long line's entry is
  // passed on in pieces while the line is written.
  BodySink* Body = nullptr;
  // The length of the body after each entry, its CR LF included: entry k is the body from
  // the end of entry k - 1 to its own end. Entries may hold line breaks of their own.
  std::vector<std::size_t>* EntryEnds = nullptr;
  // Told of every straight move and arc as it is converted (the preview). A line that
  // fails may report the move it failed on before the error.
  MoveObserver* Moves = nullptr;
  // With more than one, and a Body sink without EntryEnds: the segment lines of arcs are
  // written on Threads - 1 more threads besides the calling one. The body is the same
  // byte for byte, and every error of a line the same and on the same line.
  int Threads = 1;
  // Called before each of those threads is started (1 to Threads - 1). A test makes it
  // throw std::system_error, as starting a thread does when the system has no more; the
  // run then goes on with the threads it has.
  void (*BeforeThreadStart)(int thread) = nullptr;
  // The body is not wanted, only the moves (a preview): arcs whose segment lines cannot
  // fail leave none, and the rest of the body still goes to Body, which may throw it away.
  // Every error is raised as it is when the body is written whole.
  bool SegmentLinesUnwritten = false;
};

// The source lines of a run, given one at a time.
struct LineSource {
  virtual ~LineSource() = default;
  // The next line as loaded, valid until the next call; false after the last.
  virtual bool NextLine(std::string_view& line) = 0;
  // M of the progress texts: the number of lines (for a source read as it arrives, the
  // lines it has seen so far).
  virtual std::int64_t LineCount() const = 0;
  // True when no line it gives holds a zero byte (a loaded file's never do: a zero byte
  // ends its text), so that the lines need not be searched for one.
  virtual bool NoZeroBytes() const { return false; }
};

// The lines of a list, in order.
struct ListedLines : LineSource {
  explicit ListedLines(const std::vector<std::string_view>& lines) : Lines(lines) {}
  bool NextLine(std::string_view& line) override;
  std::int64_t LineCount() const override { return static_cast<std::int64_t>(Lines.size()); }
  const std::vector<std::string_view>& Lines;
  std::size_t Next = 0;
};

class InputFile;
// The lines of an input file as it is read (run/file_io.h).
struct InputLines : LineSource {
  explicit InputLines(InputFile& file) : File(file) {}
  bool NextLine(std::string_view& line) override;
  std::int64_t LineCount() const override;
  bool NoZeroBytes() const override { return true; }
  InputFile& File;
};

// Converts the source lines (as loaded). Throws ConversionError; one that arose while
// converting a line has its Place and Notes; one of the source's own has neither.
ConvertedProgram ConvertLines(LineSource& source, const ConversionSettings& settings,
                              const ConversionSinks& sinks = {});
ConvertedProgram ConvertLines(const std::vector<std::string_view>& sourceLines, const ConversionSettings& settings,
                              const ConversionSinks& sinks = {});

}  // namespace chordwright
