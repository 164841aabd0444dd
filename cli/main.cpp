// chordwright-convert: the command-line converter.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/options.h"
#include "cli/terminal_front_end.h"
#include "preview/preview_run.h"
#include "run/driver.h"
#include "run/segment_pipeline.h"

namespace {

using chordwright::cli::Job;
using chordwright::cli::Options;

// Exit statuses; of several files, the worst counts, in the order of kWorstFirst.
constexpr int kFinished = 0;
constexpr int kFailed = 1;
constexpr int kUnknownCodes = 3;
constexpr int kOutputExists = 4;
constexpr int kWorstFirst[] = {kFailed, kOutputExists, kUnknownCodes, kFinished};

int Worse(int a, int b) {
  for (int status : kWorstFirst)
    if (a == status || b == status) return status;
  return a;
}

// A file (or a link, even a dangling one) at `path`; a folder is told apart (IsFolder).
bool Exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat st {};
  return path != "-" && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The request's checks in the order the window makes them, the existing output last (it has
// a status of its own): the file names, the limits, the input, then a folder as OUTPUT.
// True when the request may go on to the output check.
bool PassesChecksBeforeOutput(chordwright::TerminalFrontEnd& frontEnd, chordwright::ConversionRequest request) {
  request.ReplaceOutput = true;  // an existing output is looked at last
  if (const std::optional<chordwright::RefusedRequest> refused = chordwright::CheckRequest(request)) {
    if (refused->Check == chordwright::RequestCheck::InputExists && IsFolder(request.InputPath)) {
      frontEnd.Say(request.InputPath + " is a folder");
      return false;
    }
    frontEnd.ShowWarning(refused->Message);
    // A refusal ends with the window's status, "Conversion Aborted": a message that does
    // not say it already is followed by a line of its own.
    const std::string_view aborted = chordwright::PhaseText(chordwright::RunPhase::Aborted);
    if (refused->Message.find(aborted) == std::string::npos) frontEnd.Say(aborted);
    return false;
  }
  if (IsFolder(request.OutputPath)) {
    frontEnd.Say(request.OutputPath + " is a folder");
    return false;
  }
  return true;
}

struct JobResult {
  int Status = kFinished;
  std::string Lines;  // what there is to say about it, whole lines
};

JobResult RunJob(const Options& options, const Job& job, std::FILE* progress) {
  chordwright::TerminalFrontEnd frontEnd(job.Input, progress, options.Verbose);
  JobResult result;
  // An existing output is no failure of the conversion: a batch run again says so for each
  // file it leaves alone, with a status of its own.
  chordwright::preview::PreviewOptions preview = options.Preview;
  preview.Replace = options.Request.ReplaceOutput;
  chordwright::ConversionRequest request = options.Request;
  request.InputPath = job.Input;
  request.OutputPath = job.Output;
  if (!preview.Only && !PassesChecksBeforeOutput(frontEnd, request)) {
    result.Status = kFailed;
    result.Lines = std::move(frontEnd.Lines);
    return result;
  }
  const bool programKept = !preview.Only && !preview.Replace && job.Output != "-" && Exists(job.Output);
  const bool pictureKept = !preview.File.empty() && !preview.Replace && Exists(preview.File);
  if (programKept || pictureKept) {
    frontEnd.Say((programKept ? job.Output : preview.File) + " exists; use --force to replace it");
    result.Status = kOutputExists;
    result.Lines = std::move(frontEnd.Lines);
    return result;
  }
  chordwright::RunOutcome outcome = chordwright::RunOutcome::Failed;
  bool previewWritten = true;
  if (preview.File.empty()) {
    outcome = chordwright::RunConversion(frontEnd, request);
  } else {
    // A failed run still draws what it read, its failing move marked.
    chordwright::preview::Toolpath path;
    outcome = chordwright::preview::RunWithPreview(frontEnd, request, preview, path);
    if (outcome != chordwright::RunOutcome::Aborted) previewWritten = chordwright::preview::WritePreview(path, preview);
  }
  frontEnd.Finish();
  if (!previewWritten) frontEnd.Say("cannot write the preview " + preview.File);
  switch (outcome) {
    case chordwright::RunOutcome::Finished:
      result.Status = kFinished;
      break;
    case chordwright::RunOutcome::UnknownCodes:
      result.Status = kUnknownCodes;
      break;
    default:
      result.Status = kFailed;
      break;
  }
  if (!previewWritten) result.Status = kFailed;
  result.Lines = std::move(frontEnd.Lines);
  return result;
}

void Print(const std::string& text, std::FILE* to) {
  std::fwrite(text.data(), 1, text.size(), to);
  std::fflush(to);
}

// Runs the jobs on `workers` threads; each job's lines are printed whole when it ends.
int RunJobs(const Options& options, const std::vector<Job>& jobs, unsigned workers) {
  std::FILE* progress = nullptr;
  if (jobs.size() == 1 && !options.Quiet && ::isatty(STDERR_FILENO)) progress = stderr;
  std::mutex printing;
  std::atomic<std::size_t> next{0};
  int worst = kFinished;
  auto work = [&] {
    for (std::size_t i = next++; i < jobs.size(); i = next++) {
      const JobResult result = RunJob(options, jobs[i], progress);
      const std::lock_guard<std::mutex> lock(printing);
      Print(result.Lines, stderr);
      worst = Worse(worst, result.Status);
    }
  };
  // When the system has no more threads to give, the threads there are take the rest.
  std::vector<std::thread> threads;
  try {
    for (unsigned t = 1; t < workers; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
  }
  work();
  for (std::thread& t : threads) t.join();
  return worst;
}

}  // namespace

int main(int argc, char** argv) {
  // A write past the file-size limit must fail with an error, not kill the converter.
  std::signal(SIGXFSZ, SIG_IGN);

  const chordwright::cli::ParsedCommandLine parsed = chordwright::cli::ParseCommandLine(argc, argv);
  if (!parsed.Run) {
    Print(parsed.Text, parsed.ToStandardOutput ? stdout : stderr);
    return parsed.ExitStatus;
  }
  const Options& options = *parsed.Run;
  const chordwright::cli::JobList list = chordwright::cli::JobsOf(options);
  if (!list.Problem.empty()) {
    Print(std::string(chordwright::cli::kProgramName) + ": " + chordwright::Escaped(list.Problem) + "\nTry '" +
              chordwright::cli::kProgramName + " --help' for more information.\n",
          stderr);
    return 2;
  }
  // A limit that is no positive number is refused before any file is touched.
  if (const std::optional<std::string> problem = chordwright::cli::LimitOptionsProblem(options.Request.Settings)) {
    Print(*problem, stderr);
    return 2;
  }
  const int processors = chordwright::UsableProcessors();
  unsigned workers = options.Jobs > 0 ? static_cast<unsigned>(options.Jobs) : static_cast<unsigned>(processors);
  workers = std::clamp(workers, 1u, static_cast<unsigned>(list.Jobs.size()));
  // Files converted at once share the processors, unless --threads says otherwise.
  Options shared = options;
  if (shared.Request.Threads == 0 && workers > 1)
    shared.Request.Threads = std::max(1, processors / static_cast<int>(workers));
  return RunJobs(shared, list.Jobs, workers);
}
