#include "run/segment_pipeline.h"

#include <sched.h>

#include <algorithm>
#include <system_error>
#include <utility>

#include "motion/motion.h"

namespace chordwright {

namespace {

// Blocks in flight are what the pipeline holds in memory: a few megabytes at most, as a
// block grows past kPipelineBlockBytes only with the front of a long line (about 1 MB).
// Enough of them that a thread seldom waits for another.
constexpr std::size_t kMostBlocksInFlight = 12;

}  // namespace

int UsableProcessors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

SegmentPipeline::SegmentPipeline(BodySink& sink, int threads, void (*beforeThreadStart)(int thread))
    : sink_(sink),
      maxInFlight_(std::min(2 * static_cast<std::size_t>(threads) + 4, kMostBlocksInFlight)),
      threads_(threads),
      beforeThreadStart_(beforeThreadStart) {}

// Called on the converting thread. It expands blocks itself whenever it would wait, so the
// run goes on with the workers there are when the system runs out of threads.
void SegmentPipeline::StartWorkers() {
  workersStarted_ = true;
  try {
    for (int t = 1; t < threads_; ++t) {
      if (beforeThreadStart_) beforeThreadStart_(t);
      workers_.emplace_back([this] { Work(); });
    }
  } catch (const std::system_error&) {
  }
}

SegmentPipeline::~SegmentPipeline() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
  }
  blockWaiting_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

std::string SegmentPipeline::Add(std::string text, std::vector<SegmentJob> jobs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (error_) std::rethrow_exception(error_);
  if (jobs.empty() && inFlight_ == 0) {
    // Every block before it is written, and no other thread writes until the next is
    // handed over.
    lock.unlock();
    sink_.Write(text);
    text.clear();
    return text;
  }
  if (!workersStarted_) StartWorkers();
  HelpUntil(lock, [this] { return inFlight_ < maxInFlight_; });
  waiting_.push_back({nextSequence_++, std::move(text), std::move(jobs)});
  ++inFlight_;
  std::string next = TakeSpare();
  lock.unlock();
  blockWaiting_.notify_one();
  return next;
}

void SegmentPipeline::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  HelpUntil(lock, [this] { return inFlight_ == 0; });
}

template <typename Done>
void SegmentPipeline::HelpUntil(std::unique_lock<std::mutex>& lock, Done done) {
  while (!error_ && !done()) {
    if (!waiting_.empty())
      ExpandOldest(lock);
    else
      blockPassed_.wait(lock);
  }
  if (error_) std::rethrow_exception(error_);
}

void SegmentPipeline::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    blockWaiting_.wait(lock, [this] { return ending_ || !waiting_.empty(); });
    if (ending_) return;
    ExpandOldest(lock);
  }
}

// Called with the lock held; expands without it.
void SegmentPipeline::ExpandOldest(std::unique_lock<std::mutex>& lock) {
  Block block = std::move(waiting_.front());
  waiting_.pop_front();
  // A block without jobs has no markers: its text is passed on as it is.
  std::string text = block.Jobs.empty() ? std::move(block.Text) : TakeSpare();
  lock.unlock();
  try {
    if (!block.Jobs.empty()) ExpandMarkers(block.Text, block.Jobs, AppendJobSegments, text);
  } catch (...) {
    lock.lock();
    Fail(std::current_exception());
    return;
  }
  block.Jobs = {};
  lock.lock();
  GiveBack(std::move(block.Text));
  expanded_.emplace(block.Sequence, std::move(text));
  PassOnInOrder(lock);
}

// Called with the lock held. One thread at a time passes blocks on, each in its turn, and
// writes without the lock; a block expanded meanwhile is passed on by the same loop.
void SegmentPipeline::PassOnInOrder(std::unique_lock<std::mutex>& lock) {
  if (passing_) return;
  passing_ = true;
  for (auto next = expanded_.find(nextToPass_); !ending_ && !error_ && next != expanded_.end();
       next = expanded_.find(nextToPass_)) {
    std::string text = std::move(next->second);
    expanded_.erase(next);
    lock.unlock();
    try {
      sink_.Write(text);
    } catch (...) {
      lock.lock();
      passing_ = false;
      Fail(std::current_exception());
      return;
    }
    lock.lock();
    GiveBack(std::move(text));
    ++nextToPass_;
    --inFlight_;
    blockPassed_.notify_all();
  }
  passing_ = false;
}

// Called with the lock held: the first error stops the pipeline.
void SegmentPipeline::Fail(std::exception_ptr error) {
  if (!error_) error_ = std::move(error);
  ending_ = true;
  blockWaiting_.notify_all();
  blockPassed_.notify_all();
}

// Called with the lock held.
std::string SegmentPipeline::TakeSpare() {
  if (spare_.empty()) return {};
  std::string text = std::move(spare_.back());
  spare_.pop_back();
  return text;
}

// Called with the lock held. Every block in flight holds at most two texts.
void SegmentPipeline::GiveBack(std::string text) {
  text.clear();
  if (text.capacity() > 0 && spare_.size() < 2 * maxInFlight_ + 1) spare_.push_back(std::move(text));
}

}  // namespace chordwright
