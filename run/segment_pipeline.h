// The body written on several threads: the converting thread hands over blocks of the body
// in which arcs left markers for their segment lines (conversion/segment_job.h); worker
// threads, and the converting thread whenever it is ahead, write the segment lines in
// place of the markers, and the blocks go to the sink strictly in the order handed over.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "conversion/segment_job.h"
#include "run/driver.h"

namespace chordwright {

// The processors this process may run on (its CPU affinity), at least 1: the default
// number of threads of a run.
int UsableProcessors();

// About how much expanded body one block holds: small enough that a block's text is still
// in the cache when it is written.
inline constexpr std::size_t kPipelineBlockBytes = std::size_t{1} << 18;

class SegmentPipeline {
 public:
  // `threads` in all, the converting thread included (at least 2 to be of use). The
  // workers start with the first block that has segment lines to write: a program without
  // arcs runs on the converting thread alone. `beforeThreadStart`, when given, is called
  // before each worker is started (ConversionSinks::BeforeThreadStart).
  SegmentPipeline(BodySink& sink, int threads, void (*beforeThreadStart)(int thread) = nullptr);
  // Stops the workers and waits for them. What was not passed on by then never is.
  ~SegmentPipeline();
  SegmentPipeline(const SegmentPipeline&) = delete;
  SegmentPipeline& operator=(const SegmentPipeline&) = delete;

  // Hands over the next block, and returns an empty text to make the next one in (a
  // buffer used before, so that memory is not asked for again and again). A block without
  // jobs, while none is in flight, goes to the sink at once: nothing is gained by handing
  // it over. While too many blocks are in flight, expands waiting ones itself or waits.
  // Rethrows the first error of the pipeline (a write of the sink that failed).
  std::string Add(std::string text, std::vector<SegmentJob> jobs);
  // Returns once every block is passed on to the sink; rethrows the first error.
  void Finish();

 private:
  struct Block {
    std::uint64_t Sequence = 0;
    std::string Text;
    std::vector<SegmentJob> Jobs;
  };

  void StartWorkers();
  void Work();
  void ExpandOldest(std::unique_lock<std::mutex>& lock);
  void PassOnInOrder(std::unique_lock<std::mutex>& lock);
  void Fail(std::exception_ptr error);
  std::string TakeSpare();
  void GiveBack(std::string text);
  // Expands waiting blocks or waits until `done`, or an error; rethrows the error.
  template <typename Done>
  void HelpUntil(std::unique_lock<std::mutex>& lock, Done done);

  BodySink& sink_;
  const std::size_t maxInFlight_;  // blocks handed over and not yet passed on
  const int threads_;
  void (*const beforeThreadStart_)(int thread);
  bool workersStarted_ = false;  // (or tried to: the system may give fewer)

  std::mutex mutex_;
  std::condition_variable blockWaiting_;           // for the workers: a block to expand, or the end
  std::condition_variable blockPassed_;            // for the converting thread: room, or an error
  std::deque<Block> waiting_;                      // handed over, not taken yet
  std::map<std::uint64_t, std::string> expanded_;  // expanded, waiting for their turn
  std::uint64_t nextSequence_ = 0;
  std::uint64_t nextToPass_ = 0;
  std::size_t inFlight_ = 0;
  bool passing_ = false;  // a thread is passing blocks on to the sink
  bool ending_ = false;
  std::exception_ptr error_;
  std::vector<std::string> spare_;  // emptied texts, for blocks and their expansions
  std::vector<std::thread> workers_;
};

}  // namespace chordwright
