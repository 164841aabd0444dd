// A front end that asks to stop: the run ends at the next progress report as an error
// would, and leaves neither the output nor a scratch file behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "run/driver.h"
#include "run_support.h"

namespace chordwright {
namespace {

// Asks to stop at its `stopAt`-th question (counted from 1); 0: never.
struct StoppingFrontEnd : testing::RecordingFrontEnd {
  explicit StoppingFrontEnd(int stopAt) : StopAt(stopAt) {}
  bool StopRequested() override {
    ++Asked;
    events.push_back("asked");
    return Asked == StopAt;
  }
  int StopAt;
  int Asked = 0;
};

using StopRequest = testing::ScratchFolder;

TEST_F(StopRequest, EndsTheRunAtTheNextProgressReportAndSavesNothing) {
  std::string program = "G1 X10 F100\n";
  for (int i = 0; i < 2500; ++i) program += "G1 Y" + std::to_string(i % 7) + "\n";
  Write("in.nc", program);
  const struct {
    int StopAt;
    RunOutcome Outcome;
    const char* LastProgress;
  } cases[] = {
      {1, RunOutcome::Failed, "status Line 0 of 2501"},
      {3, RunOutcome::Failed, "status Line 2000 of 2501"},
      {0, RunOutcome::Finished, "status Line 2000 of 2501"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.StopAt);
    std::filesystem::remove(Path("out.nc"));
    ConversionRequest request;
    request.InputPath = Path("in.nc");
    request.OutputPath = Path("out.nc");
    StoppingFrontEnd frontEnd(c.StopAt);
    EXPECT_EQ(RunConversion(frontEnd, request), c.Outcome);

    const std::vector<std::string>& events = frontEnd.events;
    // Asked once after each progress report, never more.
    EXPECT_EQ(frontEnd.Asked, c.StopAt ? c.StopAt : 3);
    const auto lastProgress = std::find(events.rbegin(), events.rend(), c.LastProgress);
    ASSERT_NE(lastProgress, events.rend());
    if (c.Outcome == RunOutcome::Failed) {
      // The progress report, the question, then the end of a failed run.
      const std::vector<std::string> tail(lastProgress.base() - 1, events.end());
      const std::vector<std::string> expected = {c.LastProgress, "paint label",  "asked",
                                                 "unlock",       "paint window", "error Conversion stopped"};
      if (c.StopAt == 1) {
        EXPECT_EQ(tail[1], "paint window");  // the first report repaints the whole window
      }
      EXPECT_EQ(tail.size(), expected.size());
      EXPECT_EQ(tail[0], expected[0]);
      EXPECT_EQ(std::vector<std::string>(tail.begin() + 2, tail.end()),
                std::vector<std::string>(expected.begin() + 2, expected.end()));
      EXPECT_FALSE(std::filesystem::exists(Path("out.nc")));
    } else {
      EXPECT_TRUE(std::filesystem::exists(Path("out.nc")));
    }
    EXPECT_EQ(FileCount(), c.Outcome == RunOutcome::Failed ? 1u : 2u);  // no scratch file left
  }
}

}  // namespace
}  // namespace chordwright
