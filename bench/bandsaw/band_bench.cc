// Whole diameters of four tasks, plain and lafet: the time one worker needs
// for one diameter job, rows included (written to memory), with the fast
// search and, on the large task, with the reference search.
//
//   build/bin/band_bench --benchmark_filter=demo_plain
//   build/bin/band_bench --benchmark_filter='large_plain(_reference)?/'
//
// Counters: rows written, and the process's peak resident set so far (MB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "launch/program_variant.h"
#include "tests/bandsaw/band_run.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

// One loaded task per file and mode, kept for the whole run.
testing::TaskFixture& Fixture(const std::string& file, bool lafet) {
  static std::map<std::pair<std::string, bool>, std::unique_ptr<testing::TaskFixture>> fixtures;
  auto& fixture = fixtures[{file, lafet}];
  if (!fixture) {
    fixture = std::make_unique<testing::TaskFixture>(std::string(MILLPLAN_SOURCE_DIR) + "/" + file,
                                                     BandVariant());
    if (lafet) testing::SwitchToLafet(fixture->context());
  }
  return *fixture;
}

double PeakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

void BandDiameter(benchmark::State& state, const char* file, bool lafet,
                  testing::BandJobRunner runner) {
  const TaskContext& context = Fixture(file, lafet).context();
  const int32_t d = static_cast<int32_t>(state.range(0));
  size_t rows = 0;
  for (auto _ : state) {
    rows = testing::RunBandDiameter(context, d, 0, runner).size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_mb"] = PeakRssMegabytes();
}

constexpr char kSmall[] = "bench/tasks/small_task.json";
constexpr char kDemo[] = "demo/demo_task.json";
constexpr char kLarge[] = "bench/tasks/large_task.json";
constexpr char kLarge600[] = "bench/tasks/large_task_600.json";

// The fast search, which the programs run.
BENCHMARK_CAPTURE(BandDiameter, small_plain, kSmall, false, RunBandJob)
    ->DenseRange(140, 400, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, small_lafet, kSmall, true, RunBandJob)
    ->DenseRange(140, 400, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, demo_plain, kDemo, false, RunBandJob)
    ->DenseRange(140, 400, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, demo_lafet, kDemo, true, RunBandJob)
    ->DenseRange(140, 400, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, large_plain, kLarge, false, RunBandJob)
    ->DenseRange(140, 400, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, large_lafet, kLarge, true, RunBandJob)
    ->DenseRange(140, 400, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, large600_plain, kLarge600, false, RunBandJob)
    ->DenseRange(300, 600, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, large600_lafet, kLarge600, true, RunBandJob)
    ->DenseRange(300, 600, 100)->Unit(benchmark::kMillisecond);

// The straightforward reference on the same diameters of the large task
// (band_sweep puts the two side by side with their ratio, up to 600 mm).
BENCHMARK_CAPTURE(BandDiameter, large_plain_reference, kLarge, false, RunBandJobReference)
    ->DenseRange(200, 400, 100)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, large_lafet_reference, kLarge, true, RunBandJobReference)
    ->DenseRange(200, 400, 100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace millplan

BENCHMARK_MAIN();
