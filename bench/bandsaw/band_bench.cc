// Whole diameters of four tasks and of lumber lists, plain and lafet: the
// time one worker needs for one diameter job, rows included (written to
// memory), with the fast search and, on the large task and the field
// report's lumber list, with the reference search.
//
//   build/bin/band_bench --benchmark_filter=demo_plain
//   build/bin/band_bench --benchmark_filter='large_plain(_reference)?/'
//   build/bin/band_bench --benchmark_filter='lumber'
//
// Counters: rows written, and the process's peak resident set so far (MB).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "launch/program_variant.h"
#include "tests/bandsaw/band_run.h"
#include "tests/bandsaw/lumber_lists.h"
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

// The diameter of the benchmark's argument, run again and again, with its counters.
void RunDiameter(benchmark::State& state, const TaskContext& context,
                 testing::BandJobRunner runner) {
  const int32_t d = static_cast<int32_t>(state.range(0));
  size_t rows = 0;
  for (auto _ : state) {
    rows = testing::RunBandDiameter(context, d, 0, runner).size();
    benchmark::DoNotOptimize(rows);
  }
  state.counters["rows"] = static_cast<double>(rows);
  state.counters["peak_rss_mb"] = PeakRssMegabytes();
}

void BandDiameter(benchmark::State& state, const char* file, bool lafet,
                  testing::BandJobRunner runner) {
  RunDiameter(state, Fixture(file, lafet).context(), runner);
}

// A lumber list with circ rows every 10 mm from 100 to 700 mm, kept for the
// whole run: the field report's list for seed -1, else the generated one.
const TaskContext& LumberList(int64_t seed, bool lafet) {
  static std::map<std::pair<int64_t, bool>, TaskContext> lists;
  auto found = lists.find({seed, lafet});
  if (found == lists.end()) {
    std::vector<int32_t> diameters;
    for (int32_t d = 100; d <= 700; d += 10) diameters.push_back(d);
    TaskContext list =
        seed < 0 ? testing::FieldLumberList(diameters, lafet)
                 : testing::LumberListGenerator(static_cast<uint64_t>(seed)).List(diameters, lafet);
    found = lists.emplace(std::make_pair(seed, lafet), std::move(list)).first;
  }
  return found->second;
}

void LumberDiameter(benchmark::State& state, int64_t seed, bool lafet,
                    testing::BandJobRunner runner) {
  const TaskContext& context = LumberList(seed, lafet);
  RunDiameter(state, context, runner);
  state.counters["sizes"] = static_cast<double>(context.sizes.size());
}

constexpr char kSmall[] = "bench/tasks/small_task.json";
constexpr char kDemo[] = "demo/demo_task.json";
constexpr char kLarge[] = "bench/tasks/large_task.json";
constexpr char kLarge600[] = "bench/tasks/large_task_600.json";

// The fast search, which the programs run.
BENCHMARK_CAPTURE(BandDiameter, small_plain, kSmall, false, RunBandJob)
    ->DenseRange(140, 400, 10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, small_lafet, kSmall, true, RunBandJob)
    ->DenseRange(140, 400, 10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, demo_plain, kDemo, false, RunBandJob)
    ->DenseRange(140, 400, 10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, demo_lafet, kDemo, true, RunBandJob)
    ->DenseRange(140, 400, 10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, large_plain, kLarge, false, RunBandJob)
    ->DenseRange(140, 400, 10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, large_lafet, kLarge, true, RunBandJob)
    ->DenseRange(140, 400, 10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, large600_plain, kLarge600, false, RunBandJob)
    ->DenseRange(300, 600, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, large600_lafet, kLarge600, true, RunBandJob)
    ->DenseRange(300, 600, 100)
    ->Unit(benchmark::kMillisecond);

// The straightforward reference on the same diameters of the large task
// (band_sweep puts the two side by side with their ratio, up to 600 mm).
BENCHMARK_CAPTURE(BandDiameter, large_plain_reference, kLarge, false, RunBandJobReference)
    ->DenseRange(200, 400, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BandDiameter, large_lafet_reference, kLarge, true, RunBandJobReference)
    ->DenseRange(200, 400, 100)
    ->Unit(benchmark::kMillisecond);

// Lumber lists: the field report's 25 sizes of one thickness, and generated
// lists of up to 60 sizes in one to four thicknesses (band_sweep --field or
// --lumber SEED gives the growth per 100 mm and each search's own peak).
BENCHMARK_CAPTURE(LumberDiameter, lumber_field_plain, -1, false, RunBandJob)
    ->DenseRange(300, 700, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LumberDiameter, lumber_field_lafet, -1, true, RunBandJob)
    ->DenseRange(300, 700, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LumberDiameter, lumber_1_plain, 1, false, RunBandJob)
    ->DenseRange(300, 700, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LumberDiameter, lumber_1_lafet, 1, true, RunBandJob)
    ->DenseRange(300, 700, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LumberDiameter, lumber_2_plain, 2, false, RunBandJob)
    ->DenseRange(300, 700, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LumberDiameter, lumber_2_lafet, 2, true, RunBandJob)
    ->DenseRange(300, 700, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LumberDiameter, lumber_field_plain_reference, -1, false, RunBandJobReference)
    ->DenseRange(300, 400, 100)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LumberDiameter, lumber_field_lafet_reference, -1, true, RunBandJobReference)
    ->DenseRange(300, 400, 100)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace millplan

BENCHMARK_MAIN();
