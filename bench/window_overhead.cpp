// window_overhead: what the window's progress repaints add to a conversion run.
//
//   window_overhead [--runs N] [--warmup N] [--lines N] [--data DIR] [--breakdown N] [INPUT]
//
// Converts INPUT (or, without one, a program of --lines straight G1 moves, default
// 2,000,000, written to the data folder) N times (default 5) through a real TScaleForm
// shown on screen (Edit1..Edit4 set, ConvertButtonClick called; the seams that would open
// a modal box or a file only record) and N times through RunConversion with a front end
// that keeps the status text and does nothing on a repaint. The two kinds alternate in
// pairs whose order swaps each time (A B, B A, A B, ...), after --warmup untimed runs of
// each (default 1); the output is deleted before every run, outside the timing. A timed
// run is the call and then the processing of any events it left pending.
//
// Prints the Qt platform, the CPU, the wall-clock and process-CPU medians of each kind,
// the overhead (median window / median bare - 1) and the median of the per-pair
// overheads; then --breakdown more runs (default 3; 0 for none) through the window's own
// front end (QtFrontEnd over the same form) with the median time spent in each of its
// calls, and what of the overhead the calls do not account for. The exit status is 1 when a run does not
// finish or the overhead is over 2%.
//
// Run it on a real display server for real painting: bench/window-overhead.sh runs it
// under Xvfb with QT_QPA_PLATFORM=xcb (and once more on the offscreen platform).
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/error_report.h"
#include "app/qt_front_end.h"
#include "app/scale_form.h"
#include "app/seams.h"
#include "app/settings_file.h"
#include "run/driver.h"

using namespace chordwright;
using namespace chordwright::app;

namespace {

constexpr double kAllowedOverheadPercent = 2.0;
const char* const kMaxSegmentLength = kDefaultMaxSegmentLengthText;
const char* const kMaxAngle = kDefaultMaxAngleText;

[[noreturn]] void Usage() {
  std::fprintf(stderr,
               "usage: window_overhead [--runs N] [--warmup N] [--lines N] [--data DIR] "
               "[--breakdown N] [INPUT]\n");
  std::exit(2);
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "window_overhead: %s\n", what.c_str());
  std::exit(1);
}

// ---- Clocks ----

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds() {  // this process, user + system, all threads
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Timing {
  double Wall = 0;
  double Cpu = 0;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// ---- The program ----

// `lines` CAM-like straight moves: G1 with X Y Z, an F now and then, coordinates that
// wander on a 4-decimal grid. LF line ends.
void WriteStraightMoves(const std::string& path, std::int64_t lines) {
  std::ofstream out(path, std::ios::binary);
  if (!out) Fail("cannot write " + path);
  std::uint64_t state = 1;
  auto next = [&state] {  // SplitMix64
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  };
  auto fixed = [](char* at, std::int64_t tenThousandths) {  // "-12.3456"
    const bool negative = tenThousandths < 0;
    const std::uint64_t v = static_cast<std::uint64_t>(negative ? -tenThousandths : tenThousandths);
    return std::sprintf(at, "%s%llu.%04llu", negative ? "-" : "", static_cast<unsigned long long>(v / 10000),
                        static_cast<unsigned long long>(v % 10000));
  };
  std::int64_t x = 0, y = 0, z = -5000;
  std::string buffer;
  buffer.reserve(1 << 20);
  char line[128];
  for (std::int64_t i = 0; i < lines; ++i) {
    x = std::clamp<std::int64_t>(x + static_cast<std::int64_t>(next() % 20001) - 10000, -2000000, 2000000);
    y = std::clamp<std::int64_t>(y + static_cast<std::int64_t>(next() % 20001) - 10000, -2000000, 2000000);
    if (next() % 50 == 0) z = -static_cast<std::int64_t>(next() % 30000);
    int n = std::sprintf(line, "G1 X");
    n += fixed(line + n, x);
    n += std::sprintf(line + n, " Y");
    n += fixed(line + n, y);
    n += std::sprintf(line + n, " Z");
    n += fixed(line + n, z);
    if (i % 100 == 0) n += std::sprintf(line + n, " F%d", 600 + static_cast<int>(next() % 1400));
    line[n++] = '\n';
    buffer.append(line, static_cast<std::size_t>(n));
    if (buffer.size() >= (1u << 20) - 128) {
      out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      buffer.clear();
    }
  }
  out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
  if (!out.flush()) Fail("cannot write " + path);
}

std::int64_t CountLines(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail("cannot read " + path);
  std::int64_t n = 0;
  char buffer[1 << 16];
  char last = '\n';
  while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
    const std::streamsize got = in.gcount();
    n += std::count(buffer, buffer + got, '\n');
    last = buffer[got - 1];
  }
  return n + (last != '\n');
}

// ---- The two front ends ----

// The seams of a window that must never block: every box and every opened file is only
// counted (a box during a benchmark run means the run did not finish).
struct QuietSeams {
  int Messages = 0;
  int Opened = 0;
  std::string LastMessage;

  WindowSeams Seams() {
    return WindowSeams{[](QWidget*, const FileDialogSettings&) -> std::optional<QString> { return std::nullopt; },
                       [this](QWidget*, const Message& message) {
                         ++Messages;
                         LastMessage = (message.Caption + QStringLiteral(": ") + message.Text).toStdString();
                       },
                       [this](const QString&) { ++Opened; },
                       [](QWidget*, const Message&) { return false; }};
  }
};

// The bare run's front end: keeps the status text and counts the calls; repaints nothing.
struct RecordingFrontEnd final : FrontEnd {
  std::string Status;
  std::int64_t StatusRepaints = 0, WindowRepaints = 0, Boxes = 0;

  void SetStatus(std::string_view text) override { Status.assign(text); }
  void RepaintStatus() override { ++StatusRepaints; }
  void RepaintWindow() override { ++WindowRepaints; }
  void ShowWarning(std::string_view text) override {
    ++Boxes;
    Status.assign(text);
  }
  void ShowError(std::string_view text, const std::optional<ErrorPlace>&, const ConversionError*) override {
    ++Boxes;
    Status.assign(text);
  }
  void SetControlsEnabled(bool) override {}
  void OpenFile(const std::string&) override {}
};

// The window's own front end with the time spent in each call added up.
struct TimedFrontEnd final : FrontEnd {
  explicit TimedFrontEnd(FrontEnd& inner) : Inner(inner) {}

  struct Account {
    std::int64_t Calls = 0;
    double Seconds = 0;
  };
  template <typename Call>
  void Time(Account& account, Call&& call) {
    const double t0 = WallSeconds();
    call();
    account.Seconds += WallSeconds() - t0;
    ++account.Calls;
  }

  void SetStatus(std::string_view text) override {
    Time(SetStatusTime, [&] { Inner.SetStatus(text); });
  }
  void RepaintStatus() override {
    Time(RepaintStatusTime, [&] { Inner.RepaintStatus(); });
  }
  void RepaintWindow() override {
    Time(RepaintWindowTime, [&] { Inner.RepaintWindow(); });
  }
  void ShowWarning(std::string_view text) override { Inner.ShowWarning(text); }
  void ShowError(std::string_view text, const std::optional<ErrorPlace>& place, const ConversionError* error) override {
    Inner.ShowError(text, place, error);
  }
  void SetControlsEnabled(bool enabled) override {
    Time(LockTime, [&] { Inner.SetControlsEnabled(enabled); });
  }
  void OpenFile(const std::string& path) override { Inner.OpenFile(path); }

  FrontEnd& Inner;
  Account SetStatusTime, RepaintStatusTime, RepaintWindowTime, LockTime;
};

// ---- Runs ----

void FlushEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void RemoveOutput(const QString& output) {
  if (QFile::exists(output) && !QFile::remove(output)) Fail("cannot delete " + output.toStdString());
}

struct Bench {
  QString Input, Output;
  TScaleForm* Form = nullptr;
  QuietSeams* Quiet = nullptr;

  Timing WindowRun() {
    RemoveOutput(Output);
    Form->Edit1->setText(Input);
    Form->Edit2->setText(Output);
    Form->Edit3->setText(QLatin1String(kMaxSegmentLength));
    Form->Edit4->setText(QLatin1String(kMaxAngle));
    FlushEvents();  // the edits' own repaints are no part of the run
    const int boxesBefore = Quiet->Messages;
    const double w0 = WallSeconds(), c0 = CpuSeconds();
    Form->ConvertButtonClick();
    FlushEvents();
    const Timing t{WallSeconds() - w0, CpuSeconds() - c0};
    if (Quiet->Messages != boxesBefore) Fail("the window's run showed a box: " + Quiet->LastMessage);
    if (Form->Label3->text() != QLatin1String("Finished"))
      Fail("the window's run ended with the status \"" + Form->Label3->text().toStdString() + "\"");
    if (!QFile::exists(Output)) Fail("the window's run wrote no output");
    return t;
  }

  ConversionRequest Request() const {
    ConversionRequest request;
    request.InputPath = Input.toStdString();
    request.OutputPath = Output.toStdString();
    request.Settings.MaxSegmentLengthText = kMaxSegmentLength;
    request.Settings.MaxAngleText = kMaxAngle;
    return request;
  }

  RecordingFrontEnd LastBare;  // the last bare run's front end, for its counts

  Timing BareRun() {
    RemoveOutput(Output);
    const ConversionRequest request = Request();
    RecordingFrontEnd frontEnd;
    FlushEvents();
    const double w0 = WallSeconds(), c0 = CpuSeconds();
    const RunOutcome outcome = RunConversion(frontEnd, request);
    FlushEvents();
    const Timing t{WallSeconds() - w0, CpuSeconds() - c0};
    if (outcome != RunOutcome::Finished) Fail("the bare run ended with \"" + frontEnd.Status + "\"");
    LastBare = frontEnd;
    return t;
  }

  // `runs` runs through the window's own front end (QtFrontEnd over the same form) with
  // the time in each of its calls; medians of each.
  void Breakdown(int runs, double bareWall, double windowWall) {
    std::vector<double> walls, setStatus, repaintStatus, repaintWindow, lock, all;
    TimedFrontEnd::Account last[4];
    for (int i = 0; i < runs; ++i) {
      RemoveOutput(Output);
      Form->Edit1->setText(Input);
      Form->Edit2->setText(Output);
      FlushEvents();
      WindowSeams seams = Quiet->Seams();
      QtFrontEnd window(*Form, *Form->Label3, Form->LockedControls(), seams);
      TimedFrontEnd timed(window);
      const double w0 = WallSeconds();
      const RunOutcome outcome = RunConversion(timed, Request());
      FlushEvents();
      walls.push_back(WallSeconds() - w0);
      if (outcome != RunOutcome::Finished) Fail("a breakdown run did not finish");
      setStatus.push_back(timed.SetStatusTime.Seconds);
      repaintStatus.push_back(timed.RepaintStatusTime.Seconds);
      repaintWindow.push_back(timed.RepaintWindowTime.Seconds);
      lock.push_back(timed.LockTime.Seconds);
      all.push_back(timed.SetStatusTime.Seconds + timed.RepaintStatusTime.Seconds + timed.RepaintWindowTime.Seconds +
                    timed.LockTime.Seconds);
      last[0] = timed.SetStatusTime;
      last[1] = timed.RepaintStatusTime;
      last[2] = timed.RepaintWindowTime;
      last[3] = timed.LockTime;
    }
    const auto row = [&](const char* name, std::int64_t calls, double seconds) {
      std::printf("  %-20s %8lld calls %9.4f s  %8.1f us a call  %7.2f%% of the bare median\n", name,
                  static_cast<long long>(calls), seconds, calls ? seconds / static_cast<double>(calls) * 1e6 : 0.0,
                  100.0 * seconds / bareWall);
    };
    std::printf("\nWhere the window's time goes (medians of %d more runs, QtFrontEnd over the same form, %.4f s):\n",
                runs, Median(walls));
    row("SetStatus", last[0].Calls, Median(setStatus));
    row("RepaintStatus", last[1].Calls, Median(repaintStatus));
    row("RepaintWindow", last[2].Calls, Median(repaintWindow));
    row("SetControlsEnabled", last[3].Calls, Median(lock));
    const double inCalls = Median(all);
    std::printf("  %-20s %8s       %9.4f s  %17s  %7.2f%% of the bare median\n", "all the calls", "", inCalls, "",
                100.0 * inCalls / bareWall);
    // What the calls do not account for: the engine itself running slower between them
    // (caches and branch predictors refilled after each paint), and run-to-run noise.
    const double outside = windowWall - bareWall - inCalls;
    std::printf("  %-20s %8s       %9.4f s  %17s  %7.2f%% of the bare median\n", "outside the calls", "", outside, "",
                100.0 * outside / bareWall);
  }
};

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("model name", 0) == 0) {
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) return line.substr(line.find_first_not_of(" \t", colon + 1));
    }
  return "unknown";
}

void ShowExposed(QWidget& window) {
  window.show();
  QDeadlineTimer deadline(10000);
  while (!(window.windowHandle() && window.windowHandle()->isExposed()) && !deadline.hasExpired())
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  if (!window.windowHandle() || !window.windowHandle()->isExposed()) Fail("the window was never exposed");
  FlushEvents();
}

}  // namespace

int main(int argc, char* argv[]) {
  int runs = 5, warmup = 1;
  std::int64_t lines = 2000000;
  int breakdownRuns = 3;
  std::string input, dataDir;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
      if (runs < 1) Usage();
    } else if (arg == "--warmup" && i + 1 < argc) {
      warmup = std::atoi(argv[++i]);
      if (warmup < 0) Usage();
    } else if (arg == "--lines" && i + 1 < argc) {
      lines = std::atoll(argv[++i]);
      if (lines < 1) Usage();
    } else if (arg == "--data" && i + 1 < argc) {
      dataDir = argv[++i];
    } else if (arg == "--breakdown" && i + 1 < argc) {
      breakdownRuns = std::atoi(argv[++i]);
      if (breakdownRuns < 0) Usage();
    } else if (arg == "-h" || arg == "--help" || (!arg.empty() && arg[0] == '-')) {
      Usage();
    } else {
      input = arg;
    }
  }

  QApplication application(argc, argv);
  QApplication::setApplicationName(QLatin1String(kApplicationTitle));

  // The scratch folder: the settings file the window reads and writes, the generated
  // program (when no INPUT is given) and the output.
  QTemporaryDir scratch(dataDir.empty() ? QDir::tempPath() + QStringLiteral("/chordwright-window-XXXXXX")
                                        : QString::fromStdString(dataDir) + QStringLiteral("/window-XXXXXX"));
  if (!scratch.isValid()) Fail("cannot make a scratch folder");
  QDir(scratch.path()).mkpath(QStringLiteral("bin"));

  Bench bench;
  if (input.empty()) {
    input = scratch.filePath(QStringLiteral("straight.nc")).toStdString();
    WriteStraightMoves(input, lines);
  }
  bench.Input = QString::fromStdString(input);
  bench.Output = scratch.filePath(QStringLiteral("converted.nc"));
  const std::int64_t sourceLines = CountLines(input);
  const qint64 inputBytes = QFileInfo(bench.Input).size();

  QuietSeams quiet;
  {
    TScaleForm form(quiet.Seams(), SettingsFile(scratch.filePath(QStringLiteral("bin/Data.ini")),
                                                scratch.filePath(QStringLiteral("config/Data.ini"))));
    form.CentreOnScreen();
    ShowExposed(form);
    bench.Form = &form;
    bench.Quiet = &quiet;

    std::printf("Qt %s, platform \"%s\"%s; window %dx%d at device pixel ratio %.2f\n", qVersion(),
                qPrintable(QGuiApplication::platformName()),
                QGuiApplication::platformName() == QLatin1String("offscreen") ? " (no real display)" : "", form.width(),
                form.height(), form.devicePixelRatioF());
    std::printf("CPU: %s\n", CpuModel().c_str());
    std::printf("Input: %s, %lld lines, %.1f MB; limits %s mm, %s degrees\n", input.c_str(),
                static_cast<long long>(sourceLines), static_cast<double>(inputBytes) / 1e6, kMaxSegmentLength,
                kMaxAngle);
    std::printf("%d runs of each (alternating, order swapped every pair) after %d untimed of each\n\n", runs, warmup);
    std::fflush(stdout);

    for (int i = 0; i < warmup; ++i) {
      bench.WindowRun();
      bench.BareRun();
    }

    std::vector<Timing> window, bare;
    for (int i = 0; i < runs; ++i) {
      Timing a, b;
      if (i % 2 == 0) {
        a = bench.WindowRun();
        b = bench.BareRun();
      } else {
        b = bench.BareRun();
        a = bench.WindowRun();
      }
      window.push_back(a);
      bare.push_back(b);
      std::printf("  pair %d: window %.4f s (cpu %.4f)  bare %.4f s (cpu %.4f)  %+.2f%%\n", i + 1, a.Wall, a.Cpu,
                  b.Wall, b.Cpu, 100.0 * (a.Wall / b.Wall - 1));
      std::fflush(stdout);
    }

    auto walls = [](const std::vector<Timing>& ts) {
      std::vector<double> v;
      for (const Timing& t : ts) v.push_back(t.Wall);
      return v;
    };
    auto cpus = [](const std::vector<Timing>& ts) {
      std::vector<double> v;
      for (const Timing& t : ts) v.push_back(t.Cpu);
      return v;
    };
    std::vector<double> pairOverheads;
    for (int i = 0; i < runs; ++i) pairOverheads.push_back(100.0 * (window[i].Wall / bare[i].Wall - 1));

    const double windowWall = Median(walls(window)), bareWall = Median(walls(bare));
    const double windowCpu = Median(cpus(window)), bareCpu = Median(cpus(bare));
    const double overhead = 100.0 * (windowWall / bareWall - 1);
    const double pairOverhead = Median(pairOverheads);
    const double cpuOverhead = 100.0 * (windowCpu / bareCpu - 1);

    std::printf("\nRepaints a run: %lld of the status label, %lld of the whole window\n",
                static_cast<long long>(bench.LastBare.StatusRepaints),
                static_cast<long long>(bench.LastBare.WindowRepaints));
    std::printf("Median wall: window %.4f s, bare %.4f s (%.0f source lines/s bare)\n", windowWall, bareWall,
                static_cast<double>(sourceLines) / bareWall);
    std::printf("Median cpu:  window %.4f s, bare %.4f s (this process only)\n", windowCpu, bareCpu);
    std::printf("Overhead: %+.2f%% of the medians (wall), %+.2f%% median of the pairs, %+.2f%% cpu; allowed %.1f%%\n",
                overhead, pairOverhead, cpuOverhead, kAllowedOverheadPercent);

    if (breakdownRuns > 0) bench.Breakdown(breakdownRuns, bareWall, windowWall);
    RemoveOutput(bench.Output);

    const bool within = overhead <= kAllowedOverheadPercent;
    std::printf("\n%s: the window's repaints cost %+.2f%% of a run\n", within ? "met" : "MISS", overhead);
    std::fflush(stdout);
    if (!within) return 1;
  }  // the form writes its settings into the scratch folder as it goes
  return 0;
}
