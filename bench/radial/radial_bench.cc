// Whole diameters of the radial optimiser: every diameter of three tasks (a
// small one, the demo task, a large one), with and without a central row and
// with and without a core (a task core of 30 % of the diameter).
//
//   radial_bench --benchmark_filter='demo/centre/'
//
// Counters per diameter: the stored and added count vectors, the pair checks,
// the accepted pairs, the evaluated board mixes, the rows written and the
// memory of the optimiser's tables (all allocated by the end of the
// enumeration, so this is their peak), plus the process's peak resident size.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <memory>
#include <string>

#include "launch/program_variant.h"
#include "radial/radial_job.h"
#include "tests/support/temp_database.h"
#include "ui/memory_row_writer.h"

namespace millplan {
namespace {

struct BenchTask {
  const char* name;
  const char* path;  // relative to the source folder
};

constexpr BenchTask kTasks[] = {
    {"small", "bench/tasks/small_task.json"},
    {"demo", "demo/demo_task.json"},
    {"large", "bench/tasks/large_task.json"},
    {"large600", "bench/tasks/radial_large_600_task.json"},
};

struct Variant {
  const char* name;
  bool board_center;
  bool core;
};

constexpr Variant kVariants[] = {
    {"plain", false, false},
    {"centre", true, false},
    {"core", false, true},
    {"centre_core", true, true},
};

// One loaded task per variant, kept for the whole run.
const TaskContext& ContextFor(const BenchTask& task, const Variant& variant) {
  static std::map<std::string, std::unique_ptr<testing::TaskFixture>> fixtures;
  const std::string key = std::string(task.name) + "/" + variant.name;
  auto& fixture = fixtures[key];
  if (!fixture) {
    fixture = std::make_unique<testing::TaskFixture>(
        std::string(MILLPLAN_SOURCE_DIR) + "/" + task.path, RadialVariant());
    TaskContext& context = fixture->context();
    context.board_center = variant.board_center;
    if (variant.core) {
      context.task.checked_nuclear = true;
      context.task.percent_nuclear = 30;
    }
  }
  return fixture->context();
}

double PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void RunDiameter(benchmark::State& state, const TaskContext* context, DiameterJob job) {
  RadialCounters counters;
  size_t rows = 0;
  for (auto _ : state) {
    MemoryRowWriter writer;
    const JobOutcome outcome = RunRadialJobCounted(RadialEngine::kFast, *context, job, 0, writer, counters);
    if (outcome == JobOutcome::kCombinationLimit) state.SkipWithError("combination limit");
    rows = writer.rows().size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["stored"] = static_cast<double>(counters.stored_vectors);
  state.counters["added"] = static_cast<double>(counters.added_vectors);
  state.counters["pair_checks"] = static_cast<double>(counters.pair_checks);
  state.counters["accepted"] = static_cast<double>(counters.accepted_pairs);
  state.counters["mixes"] = static_cast<double>(counters.layer_evaluations);
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["table_bytes"] = benchmark::Counter(
      static_cast<double>(counters.table_bytes), benchmark::Counter::kDefaults,
      benchmark::Counter::kIs1024);
  state.counters["peak_rss"] = benchmark::Counter(
      PeakResidentBytes(), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
}

void RegisterDiameters() {
  for (const BenchTask& task : kTasks) {
    for (const Variant& variant : kVariants) {
      const TaskContext& context = ContextFor(task, variant);
      for (const CircRow& circ : context.circ_rows) {
        const std::optional<DiameterJob> job = MakeDiameterJob(context, circ.d_main);
        if (!job) continue;
        const std::string name = std::string("Radial/") + task.name + "/" + variant.name +
                                 "/d:" + std::to_string(circ.d_main);
        benchmark::RegisterBenchmark(name.c_str(), RunDiameter, &context, *job)
            ->Unit(benchmark::kMillisecond);
      }
    }
  }
}

}  // namespace
}  // namespace millplan

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  millplan::RegisterDiameters();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
