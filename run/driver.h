// The conversion driver: one conversion from the user's request to the saved file and the
// final status, talking to its front end (window, command line, tests) only through
// FrontEnd.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/conversion_error.h"
#include "conversion/error_causes.h"
#include "conversion/run_settings.h"

namespace chordwright {

struct MoveObserver;  // conversion/move_observer.h

// What the driver asks of its front end.
struct FrontEnd {
  virtual ~FrontEnd() = default;
  virtual void SetStatus(std::string_view text) = 0;    // the status label (Label3)
  virtual void RepaintStatus() = 0;                     // repaint the status label only
  virtual void RepaintWindow() = 0;                     // repaint the whole window
  virtual void ShowWarning(std::string_view text) = 0;  // modal: caption "Warning", stop icon
  // The error that ended a run: its text, the source line it arose on (when it arose on
  // one) and the error itself when the engine raised one (null otherwise, such as running
  // out of memory), whose Cause and CauseWord tell what the converter knows of its cause,
  // for the front end's cause and remedy texts (conversion/error_causes.h).
  virtual void ShowError(std::string_view text, const std::optional<ErrorPlace>& place,
                         const ConversionError* error) = 0;
  virtual void SetControlsEnabled(bool enabled) = 0;   // the input controls, in order
  virtual void OpenFile(const std::string& path) = 0;  // open with the associated program
  // Progress at every 1000th line j (from 0) of m: the status text ProgressText(j, m), then
  // the whole window repainted every 10000 lines and the status label otherwise. A front
  // end whose painting costs more than converting a thousand lines may show it less often;
  // one without a status label may show it its own way.
  virtual void ShowProgress(std::int64_t j, std::int64_t m);
  // One line of notes on the program (ConvertedProgram::Diagnostics), after the outcome of
  // the run is shown, also when it failed. A front end may leave them out.
  virtual void ShowDiagnostic(std::string_view /*line*/) {}
  // Asked right after each progress report (every 1000th line): true ends the run with
  // the error "Conversion stopped", which, like any error, saves nothing. A window uses it
  // to let the user stop a long run.
  virtual bool StopRequested() { return false; }
  // After the outcome of a run that kept unknown codes as comments, before the notes: the
  // summary line UnknownCodesText. A front end may leave it out.
  virtual void ShowUnknownCodes(std::string_view /*summary*/) {}
};

// "Line j of m"
std::string ProgressText(std::int64_t j, std::int64_t m);

struct ConversionRequest {
  std::string InputPath;   // Edit1; "-" reads standard input
  std::string OutputPath;  // Edit2; "-" writes standard output, only when the run succeeds
  ConversionSettings Settings;
  bool ReplaceOutput = false;  // OUTPUT may exist: replaced only when the run succeeds
  int Threads = 0;             // converting the program (ConversionSinks::Threads); 0: one per core
};

// The checks made before anything is touched, in the order they are made.
enum class RequestCheck { TwoNames, DifferentNames, SegmentLength, MaxAngle, LimitTexts, InputExists, OutputFree };
struct RefusedRequest {
  RequestCheck Check;
  std::string Message;  // the window's text
};
// The first check the request fails, or nothing. RunConversion shows its message; a front
// end with its own words for a check can make it first.
std::optional<RefusedRequest> CheckRequest(const ConversionRequest& request);

enum class RunOutcome { Aborted, Finished, UnknownCodes, Failed };

// The whole run: checks, locking, loading, conversion, saving, unlocking, outcome. The
// controls are unlocked again whatever ends the run, also an error let out to the caller.
// `moves`, when given, is told of every move as it is converted (the preview).
RunOutcome RunConversion(FrontEnd& frontEnd, const ConversionRequest& request, MoveObserver* moves = nullptr);

// ---- The engine without files, for the driver, tests, the fuzzer and benchmarks ----

// Splits loaded bytes into lines at CR LF, lone CR and lone LF, as InputFile does. A final
// break adds no line; a zero byte ends the text; a UTF-8 byte-order mark at the start is
// skipped.
std::vector<std::string_view> SplitLines(std::string_view bytes);

// Called for every 1000th line (j = 0, 1000, ...) with M the number of lines.
struct ProgressSink {
  virtual ~ProgressSink() = default;
  virtual void Progress(std::int64_t j, std::int64_t m) = 0;
};

struct ConvertedProgram {
  std::string Header;  // the five header lines (six with a deviation limit) and the running-time line, each with CR LF
  std::string Body;    // one entry per source line, each ended with CR LF
  bool UnknownCodeSeen = false;
  std::vector<UnknownCodeUse> UnknownCodes;  // which were kept as comments, and where
  std::vector<std::string> Diagnostics;      // notes on the program for the user (never output)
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
};

// The source lines of a run, given one at a time.
struct LineSource {
  virtual ~LineSource() = default;
  // The next line as loaded, valid until the next call; false after the last.
  virtual bool NextLine(std::string_view& line) = 0;
  // M of the progress texts: the number of lines (for a source read as it arrives, the
  // lines it has seen so far).
  virtual std::int64_t LineCount() const = 0;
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
  InputFile& File;
};

// Converts the source lines (as loaded). Throws ConversionError; one that arose while
// converting a line has its Place and Diagnostics; one of the source's own has neither.
ConvertedProgram ConvertLines(LineSource& source, const ConversionSettings& settings,
                              const ConversionSinks& sinks = {});
ConvertedProgram ConvertLines(const std::vector<std::string_view>& sourceLines, const ConversionSettings& settings,
                              const ConversionSinks& sinks = {});

}  // namespace chordwright
