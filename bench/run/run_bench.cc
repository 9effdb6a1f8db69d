// Whole runs of the demo task, as `millplan run` does them: every diameter on
// the run scheduler's worker threads, rows written to `moving` in a temporary
// database. Compare 1 and 2 threads to see the cores used.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/main_thread_queue.h"
#include "engine/memory_row_writer.h"
#include "engine/moving_writer.h"
#include "engine/optimiser_runners.h"
#include "engine/run_preparation.h"
#include "engine/run_scheduler.h"
#include "launch/program_variant.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

// Hands every completion to the benchmark's thread; shows nothing.
class QuietFrontEnd : public RunFrontEnd {
 public:
  void RunOnMainThreadAndWait(const std::function<void()>& task) override {
    queue.RunAndWait(task);
  }
  void DiameterStarted(const DiameterEntry&) override {}
  void DiameterFinished(const DiameterEntry&) override {}
  void ShowDataError(int32_t) override { failed = true; }
  void ShowWorkerError(int32_t, const std::string&) override { failed = true; }
  void StopForCombinationLimit(int32_t) override { failed = true; }
  void RunFinished() override { finished = true; }

  MainThreadQueue queue;
  bool finished = false;
  bool failed = false;
};

// to_database false: the rows are kept in memory, to tell the search's
// scaling apart from the cost of committing each diameter to the file.
void BM_DemoRun(benchmark::State& state, const ProgramVariant& variant, bool to_database) {
  const int32_t threads = static_cast<int32_t>(state.range(0));
  testing::TaskFixture fixture(std::string(MILLPLAN_SOURCE_DIR) + "/demo/demo_task.json", variant);
  TaskContext& context = fixture.context();
  context.processor_count = threads;
  PrepareRunContext(variant, context);
  int64_t rows = 0;
  for (auto _ : state) {
    MovingTableWriter table_writer(context);
    MemoryRowWriter memory_writer(context.task.nn_task);
    RowWriter& writer = to_database ? static_cast<RowWriter&>(table_writer) : memory_writer;
    if (to_database) table_writer.PrepareMoving();
    const int32_t first_nn = table_writer.last_nn();
    QuietFrontEnd front;
    {
      RunScheduler scheduler(context, writer, RunnerFor(variant.method), front);
      scheduler.BuildEntries(RunDiameters(context));
      scheduler.StartWaitingDiameters();
      front.queue.RunUntil([&] { return front.finished || front.failed || scheduler.stalled(); });
    }
    if (!front.finished) state.SkipWithError("the run did not finish");
    rows = to_database ? table_writer.last_nn() - first_nn
                       : static_cast<int64_t>(memory_writer.rows().size());
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["diameters"] = RunDiameterCount(context);
}

BENCHMARK_CAPTURE(BM_DemoRun, band, BandVariant(), true)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_DemoRun, radial, RadialVariant(), true)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_DemoRun, band_in_memory, BandVariant(), false)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_DemoRun, radial_in_memory, RadialVariant(), false)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace millplan

BENCHMARK_MAIN();
