#include "engine/parallel_runner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/main_thread_queue.h"
#include "engine/memory_row_writer.h"
#include "engine/run_scheduler.h"

namespace millplan {
namespace {

TEST(ParallelRunnerTest, LargestDiametersFirstEachUnitFinishedOnTheCallingThread) {
  const std::vector<int32_t> d_mains{200, 300, 100, 300, 250};
  std::vector<std::size_t> worked;
  std::vector<std::size_t> finished;
  const std::thread::id caller = std::this_thread::get_id();
  RunLargestFirst(
      d_mains, 1,
      [&](std::size_t unit, int32_t slot) -> UnitFailure {
        EXPECT_EQ(slot, 0);
        EXPECT_NE(std::this_thread::get_id(), caller);
        worked.push_back(unit);
        return std::nullopt;
      },
      [&](std::size_t unit, const UnitFailure& failure) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        EXPECT_FALSE(failure);
        finished.push_back(unit);
      });
  // Ties keep the order given: the comparison's columns of one diameter.
  EXPECT_EQ(worked, (std::vector<std::size_t>{1, 3, 4, 0, 2}));
  EXPECT_EQ(finished, worked);
  RunLargestFirst({}, 4, [](std::size_t, int32_t) -> UnitFailure { return "never"; });
}

TEST(ParallelRunnerTest, WhatAUnitThrowsIsItsFailureAndTheOthersStillRun) {
  std::vector<int32_t> d_mains;
  for (int32_t d = 100; d <= 300; d += 10) d_mains.push_back(d);
  std::map<int32_t, std::string> failures;
  int finished = 0;
  std::mutex slots_guard;
  std::set<int32_t> slots;
  RunLargestFirst(
      d_mains, 3,
      [&](std::size_t unit, int32_t slot) -> UnitFailure {
        {
          std::lock_guard<std::mutex> lock(slots_guard);
          slots.insert(slot);
        }
        if (d_mains[unit] == 150) throw std::runtime_error("disk full");
        if (d_mains[unit] == 200) throw 7;  // no std::exception
        if (d_mains[unit] == 250) return "needs too many stacks";
        return std::nullopt;
      },
      [&](std::size_t unit, const UnitFailure& failure) {
        ++finished;
        if (failure) failures[d_mains[unit]] = *failure;
      });
  EXPECT_EQ(finished, static_cast<int>(d_mains.size()));
  EXPECT_EQ(failures,
            (std::map<int32_t, std::string>{
                {150, "disk full"}, {200, "unknown error"}, {250, "needs too many stacks"}}));
  for (const int32_t slot : slots) EXPECT_TRUE(slot >= 0 && slot < 3) << slot;
}

TEST(ParallelRunnerTest, WhatTheCallerThrowsComesOutOnceEveryWorkerHasEnded) {
  int worked = 0;
  std::mutex guard;
  EXPECT_THROW(
      RunLargestFirst(
          {100, 110, 120, 130}, 2,
          [&](std::size_t, int32_t) -> UnitFailure {
            std::lock_guard<std::mutex> lock(guard);
            ++worked;
            return std::nullopt;
          },
          [](std::size_t, const UnitFailure&) { throw std::runtime_error("no terminal"); }),
      std::runtime_error);
  EXPECT_EQ(worked, 4);
}

// A job runner that throws, as an optimiser does when memory runs out.
JobResult ThrowingRunner(const DiameterTask& task) {
  throw std::runtime_error("out of memory at " + std::to_string(task.job.d_main));
}

// Each kind of worker that throws ends its process as a front end ends it, with
// the message and an exit code; an exception let out of a worker thread would
// abort it instead.
TEST(ParallelRunnerDeathTest, ThrowingWorkersEndWithAMessageAndAnExitCode) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto in_memory = [] {
    TaskContext context;
    MemoryRowWriter writer(1);
    const std::vector<DiameterJob> jobs{{.d_main = 200}, {.d_main = 210}};
    int failed = 0;
    RunLargestFirst(
        {200, 210}, 2,
        [&](std::size_t unit, int32_t /*slot*/) {
          return RunJobInMemory(ThrowingRunner, context, jobs[unit], writer);
        },
        [&](std::size_t, const UnitFailure& failure) {
          if (failure) std::cerr << "failed: " << *failure << "\n";
          failed += failure ? 1 : 0;
        });
    std::exit(failed == 2 && writer.rows().empty() ? 1 : 0);
  };
  EXPECT_EXIT(in_memory(), ::testing::ExitedWithCode(1), "failed: out of memory at 210");

  class ExitingFrontEnd : public RunFrontEnd {
   public:
    void RunOnMainThreadAndWait(const std::function<void()>& task) override {
      queue.RunAndWait(task);
    }
    void DiameterStarted(const DiameterEntry&) override {}
    void DiameterFinished(const DiameterEntry&) override {}
    void ShowDataError(int32_t) override {}
    void ShowWorkerError(int32_t d_main, const std::string& message) override {
      std::cerr << "diameter " << d_main << " failed: " << message << "\n";
    }
    void StopForCombinationLimit(int32_t) override {}
    void RunFinished() override { finished = true; }
    MainThreadQueue queue;
    bool finished = false;
  };
  const auto scheduled = [] {
    TaskContext context;
    context.processor_count = 2;
    context.d_start = context.d_fin = 200;
    context.circ_rows.push_back({.d_main = 200, .d_ext = 230});
    MemoryRowWriter writer(1);
    ExitingFrontEnd front;
    int32_t failed = 0;
    {
      RunScheduler scheduler(context, writer, ThrowingRunner, front);
      scheduler.BuildEntries(RunDiameters(context));
      scheduler.StartWaitingDiameters();
      front.queue.RunUntil([&] { return front.finished; });
      failed = scheduler.failed_count();
    }  // the workers are joined
    std::exit(failed == 1 ? 1 : 0);
  };
  EXPECT_EXIT(scheduled(), ::testing::ExitedWithCode(1),
              "diameter 200 failed: out of memory at 200");
}

}  // namespace
}  // namespace millplan
