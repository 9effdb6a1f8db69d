#include "engine/run_scheduler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/main_thread_queue.h"
#include "engine/memory_row_writer.h"
#include "engine/moving_writer.h"
#include "engine/optimiser_runners.h"
#include "launch/program_variant.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

// Records what a window would show, and runs hand-overs through a plain loop.
class RecordingFrontEnd : public RunFrontEnd {
 public:
  void RunOnMainThreadAndWait(const std::function<void()>& task) override {
    queue.RunAndWait(task);
  }
  void DiameterStarted(const DiameterEntry& entry) override {
    started.push_back(entry.d_main);
    max_blue = std::max(max_blue, ++blue);
  }
  void DiameterFinished(const DiameterEntry& entry) override {
    --blue;
    finished.push_back(entry.d_main);
  }
  void ShowDataError(int32_t d_main) override { data_errors.push_back(d_main); }
  void ShowWorkerError(int32_t d_main, const std::string& message) override {
    worker_errors.push_back(std::to_string(d_main) + ": " + message);
  }
  void StopForCombinationLimit(int32_t d_main) override { limit_stops.push_back(d_main); }
  void RunFinished() override { closed = true; }

  MainThreadQueue queue;
  std::vector<int32_t> started, finished, data_errors, limit_stops;
  std::vector<std::string> worker_errors;
  int blue = 0;
  int max_blue = 0;
  bool closed = false;
};

TaskContext ContextWithDiameters(int32_t first, int32_t last, int32_t processors) {
  TaskContext context;
  context.task.nn_task = 1;
  context.task.l = 4000;
  context.processor_count = processors;
  for (int32_t d = first; d <= last; d += 10)
    context.circ_rows.push_back({.d_main = d, .d_ext = d + 30});
  return context;
}

// One row per diameter, after a short pause so that workers overlap.
JobResult OneRowPerDiameter(const DiameterTask& task) {
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  JobResult result;
  result.Add(1, 2 * task.job.d_main, 0, 0, true, 0);
  return result;
}

// A writer that fails like a full disk after the first row of diameter 220.
class FailingOn220 : public RowWriter {
 public:
  explicit FailingOn220(RowWriter& inner) : inner_(inner) {}
  std::unique_ptr<OutputPhase> BeginOutput() override {
    return std::make_unique<Phase>(inner_.BeginOutput());
  }

 private:
  class Phase : public OutputPhase {
   public:
    explicit Phase(std::unique_ptr<OutputPhase> inner) : inner_(std::move(inner)) {}
    void WriteMovingRow(int32_t nn_mov, int32_t d_main, int32_t topx, int32_t leftx, bool turn,
                        int32_t vers) override {
      inner_->WriteMovingRow(nn_mov, d_main, topx, leftx, turn, vers);
      if (d_main == 440) throw std::runtime_error("disk full");
    }
    void Commit() override { inner_->Commit(); }

   private:
    std::unique_ptr<OutputPhase> inner_;
  };
  RowWriter& inner_;
};

// Runs a whole run as the command line does and returns what was shown.
struct RunResult {
  std::vector<int32_t> started, finished, data_errors;
  int max_blue = 0;
  bool closed = false;
  bool stalled = false;
};

RunResult RunAll(TaskContext& context, RowWriter& writer, JobRunner runner) {
  RecordingFrontEnd front;
  RunResult result;
  {
    RunScheduler scheduler(context, writer, std::move(runner), front);
    scheduler.BuildEntries(RunDiameters(context));
    scheduler.StartWaitingDiameters();
    front.queue.RunUntil([&] { return front.closed || scheduler.stalled(); });
    result.stalled = scheduler.stalled();
  }
  result.started = front.started;
  result.finished = front.finished;
  result.data_errors = front.data_errors;
  result.max_blue = front.max_blue;
  result.closed = front.closed;
  return result;
}

TEST(RunSchedulerTest, DiameterListsAndParallelism) {
  static const struct {
    const char* name;
    int32_t d_start, d_fin, processors;
    std::vector<int32_t> diameters;
    int max_running;
  } cases[] = {
      {"one diameter", 300, 300, 8, {300}, 1},
      {"finish between steps", 100, 125, 8, {100, 110, 120}, 3},
      {"more slots than diameters", 100, 120, 8, {100, 110, 120}, 3},
      {"two slots, five diameters", 100, 140, 2, {100, 110, 120, 130, 140}, 2},
      {"one processor runs strictly in turn", 100, 130, 1, {100, 110, 120, 130}, 1},
  };
  for (const auto& c : cases) {
    TaskContext context = ContextWithDiameters(100, 300, c.processors);
    context.d_start = c.d_start;
    context.d_fin = c.d_fin;
    MemoryRowWriter writer(1);
    const RunResult result = RunAll(context, writer, OneRowPerDiameter);
    EXPECT_TRUE(result.closed) << c.name;
    EXPECT_EQ(result.started, c.diameters) << c.name;
    EXPECT_EQ(result.finished.size(), c.diameters.size()) << c.name;
    EXPECT_LE(result.max_blue, c.max_running) << c.name;
    EXPECT_EQ(writer.rows().size(), c.diameters.size()) << c.name;
    EXPECT_EQ(context.label_diameter, c.d_start + 10 * static_cast<int32_t>(c.diameters.size()))
        << c.name;
  }
}

TEST(RunSchedulerTest, StartBelowSmallestDiameterComputesNothing) {
  TaskContext context = ContextWithDiameters(200, 240, 2);
  context.d_start = 190;
  context.d_fin = 240;
  MemoryRowWriter writer(1);
  const RunResult result = RunAll(context, writer, OneRowPerDiameter);
  EXPECT_EQ(result.data_errors, std::vector<int32_t>{190});
  EXPECT_TRUE(result.started.empty());
  EXPECT_TRUE(result.stalled);
  EXPECT_FALSE(result.closed);
  EXPECT_TRUE(writer.rows().empty());
}

TEST(RunSchedulerTest, MissingDiameterStallsAfterTheOthersAndRetriesOnEveryCompletion) {
  TaskContext context = ContextWithDiameters(200, 240, 2);
  context.circ_rows.erase(context.circ_rows.begin() + 2);  // no row for 220
  context.d_start = 200;
  context.d_fin = 240;
  MemoryRowWriter writer(1);
  const RunResult result = RunAll(context, writer, OneRowPerDiameter);
  EXPECT_EQ(result.started, (std::vector<int32_t>{200, 210}));
  EXPECT_EQ(result.data_errors, (std::vector<int32_t>{220, 220}));  // one per completion
  EXPECT_TRUE(result.stalled);
  EXPECT_FALSE(result.closed);
}

TEST(RunSchedulerTest, FailingWorkerRollsItsDiameterBackAndTheRunGoesOn) {
  testing::TempDatabase temp;
  temp.ImportTask(testing::SmallTaskJson(1));
  TaskContext context = testing::LoadRunContext(temp.path(), BandVariant(), 1);
  context.processor_count = 2;
  MovingTableWriter table_writer(context);
  table_writer.PrepareMoving();
  FailingOn220 writer(table_writer);
  RecordingFrontEnd front;
  {
    RunScheduler scheduler(context, writer, OneRowPerDiameter, front);
    scheduler.BuildEntries(RunDiameters(context));
    scheduler.StartWaitingDiameters();
    front.queue.RunUntil([&] { return front.closed || scheduler.stalled(); });
    EXPECT_EQ(scheduler.failed_count(), 1);
  }
  EXPECT_TRUE(front.closed);
  EXPECT_EQ(front.worker_errors, std::vector<std::string>{"220: disk full"});
  SQLite::Statement rows(temp.db(), "select d_main, nn from moving order by nn");
  std::vector<int> d_mains;
  int expected_nn = 1;
  while (rows.executeStep()) {
    d_mains.push_back(rows.getColumn(0).getInt());
    EXPECT_EQ(rows.getColumn(1).getInt(), expected_nn++);  // no gap where 220 was rolled back
  }
  std::sort(d_mains.begin(), d_mains.end());
  EXPECT_EQ(d_mains, (std::vector<int>{400, 420, 460, 480}));
}

TEST(RunSchedulerTest, CombinationLimitIsHandedToTheMainThread) {
  TaskContext context = ContextWithDiameters(200, 200, 1);
  context.d_start = context.d_fin = 200;
  MemoryRowWriter writer(1);
  RecordingFrontEnd front;
  RunScheduler scheduler(
      context, writer,
      [](const DiameterTask&) {
        return JobResult{JobOutcome::kCombinationLimit, {}};
      },
      front);
  scheduler.BuildEntries(RunDiameters(context));
  scheduler.StartWaitingDiameters();
  front.queue.RunUntil([&] { return !front.limit_stops.empty(); });
  EXPECT_EQ(front.limit_stops, std::vector<int32_t>{200});
  EXPECT_TRUE(writer.rows().empty());
}

// The task's rows of `moving` without their numbers `nn`, which follow the
// order in which the diameters finish.
using UnnumberedRow = std::tuple<int, int, int, int, int, int>;
std::multiset<UnnumberedRow> UnnumberedRows(SQLite::Database& db) {
  SQLite::Statement query(db, "select nn_mov, d_main, topx, leftx, turn, vers from moving");
  std::multiset<UnnumberedRow> rows;
  while (query.executeStep()) {
    rows.insert({query.getColumn(0).getInt(), query.getColumn(1).getInt(),
                 query.getColumn(2).getInt(), query.getColumn(3).getInt(),
                 query.getColumn(4).getInt(), query.getColumn(5).getInt()});
  }
  return rows;
}

// Whole runs of the demo task with the real optimisers and the `moving` writer,
// as `millplan run` does them; the sanitizer stage runs this under
// ThreadSanitizer. Two workers must write what one writes.
TEST(RunSchedulerTest, TwoWorkersWriteTheRowsOneWorkerWrites) {
  for (const ProgramVariant* variant : {&BandVariant(), &RadialVariant()}) {
    std::multiset<UnnumberedRow> rows_by_workers[2];
    for (const int32_t workers : {1, 2}) {
      testing::TaskFixture fixture(std::string(MILLPLAN_SOURCE_DIR) + "/demo/demo_task.json",
                                   *variant);
      TaskContext& context = fixture.context();
      context.d_start = 200;
      context.d_fin = 300;
      context.processor_count = workers;
      MovingTableWriter writer(context);
      writer.PrepareMoving();
      const RunResult result = RunAll(context, writer, RunnerFor(variant->method));
      ASSERT_TRUE(result.closed) << variant->program_name;
      EXPECT_EQ(result.finished.size(), 11u) << variant->program_name;
      rows_by_workers[workers - 1] = UnnumberedRows(fixture.database().db());
    }
    EXPECT_FALSE(rows_by_workers[0].empty()) << variant->program_name;
    EXPECT_EQ(rows_by_workers[0], rows_by_workers[1]) << variant->program_name;
  }
}

}  // namespace
}  // namespace millplan
