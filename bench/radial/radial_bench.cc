// Whole diameters of the radial optimiser, the reference engine and the fast
// one side by side: every diameter of nine tasks (a small one, the demo task,
// the large one, the large one with diameters up to 600 mm and up to 700 mm,
// a ten-size task of narrow boards at 360 to 380 mm, and three big lists from
// 100 to 700 mm: sixty sizes of 19 to 50 mm x 75 to 225 mm x 3 to 6 m, four
// thicknesses of 19 to 50 mm x 100 to 200 mm x 4 and 6 m, and a generated
// list of sixty sizes from 16 mm), with and without a central row and with
// and without a core (a task core of 30 % of the diameter).
//
//   radial_bench --benchmark_filter='large600/centre/d:500/'
//   radial_bench --benchmark_filter='large700/(plain|centre)/d:(500|600|700)/fast'
//   radial_bench --benchmark_filter='large700/(plain|centre)/d:500/|large700/plain/d:600/'
//   radial_bench --benchmark_filter='(sixty|four|list17)/.*/d:[1-7]00/fast'
//
// The reference takes minutes from 600 mm with a central row (and from
// 700 mm without): leave it out there with a filter ending in /fast.
//
// Counters per run: the stored and added count vectors, the distinct stacks
// (fast engine), the pair checks, the accepted pairs, the branches the value
// bound left (fast engine), the evaluated board mixes, the layer fills
// computed (fast engine), the rows written, the
// memory of the optimiser's tables, the peak heap of one run (every
// allocation of the process is counted) and the process's peak resident size.
// After the runs a table gives, per diameter run with both engines, the mean
// processor time of each (the runs are single-threaded; processor time is
// steadier than wall time on a shared machine), their ratio, both heap peaks
// and whether the rows agree; a second table gives, per task and variant, the
// fast engine's time and heap peak at every 100 mm run and how its time grows
// per 100 mm; a third, per variant and diameter, the worst of the three big
// lists (processor seconds, heap peak, growth of the time per 100 mm).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <string>

#include "engine/memory_row_writer.h"
#include "launch/program_variant.h"
#include "radial/radial_job.h"
#include "tests/support/temp_database.h"

namespace {

// Heap in use and its peak since the last reset, counted by the replaced
// global allocation functions below.
std::atomic<int64_t> heap_in_use{0};
std::atomic<int64_t> heap_peak{0};

void* CountedAllocation(size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  const int64_t now = heap_in_use.fetch_add(static_cast<int64_t>(malloc_usable_size(block))) +
                      static_cast<int64_t>(malloc_usable_size(block));
  int64_t peak = heap_peak.load();
  while (now > peak && !heap_peak.compare_exchange_weak(peak, now)) {
  }
  return block;
}

void CountedRelease(void* block) {
  if (block == nullptr) return;
  heap_in_use.fetch_sub(static_cast<int64_t>(malloc_usable_size(block)));
  std::free(block);
}

}  // namespace

void* operator new(size_t size) { return CountedAllocation(size); }
void* operator new[](size_t size) { return CountedAllocation(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocation(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
  try {
    return CountedAllocation(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* block) noexcept { CountedRelease(block); }
void operator delete[](void* block) noexcept { CountedRelease(block); }
void operator delete(void* block, size_t) noexcept { CountedRelease(block); }
void operator delete[](void* block, size_t) noexcept { CountedRelease(block); }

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
    {"large600", "bench/tasks/large_task_600.json"},
    {"large700", "bench/tasks/large_task_700.json"},
    {"small10", "bench/tasks/radial_small_10_task.json"},
    {"sixty", "bench/tasks/radial_sixty_task.json"},
    {"four", "bench/tasks/radial_four_task.json"},
    {"list17", "bench/tasks/radial_list_17_task.json"},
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

struct Engine {
  const char* name;
  RadialEngine engine;
};

constexpr Engine kEngines[] = {
    {"reference", RadialEngine::kReference},
    {"fast", RadialEngine::kFast},
};

// What one engine did on one diameter, for the closing table.
struct EngineResult {
  double mean_ms = 0.0;
  int64_t heap_peak = 0;
  std::vector<MovingRow> rows;
  bool stopped = false;
};

struct DiameterResults {
  std::map<std::string, EngineResult> by_engine;
};

std::map<std::string, DiameterResults>& Results() {
  static std::map<std::string, DiameterResults> results;
  return results;
}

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

double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

double PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

void RunDiameter(benchmark::State& state, const TaskContext* context, DiameterJob job,
                 Engine engine, std::string diameter) {
  RadialCounters counters;
  EngineResult result;
  double total_ms = 0.0;
  int64_t runs = 0;
  const DiameterTask task = MakeDiameterTask(*context, job);
  for (auto _ : state) {
    MemoryRowWriter writer;
    const int64_t heap_before = heap_in_use.load();
    heap_peak.store(heap_before);
    const double start = ThreadMilliseconds();
    const JobOutcome outcome =
        WriteJobRows(RunRadialJobCounted(engine.engine, task, counters), writer);
    total_ms += ThreadMilliseconds() - start;
    ++runs;
    result.heap_peak = heap_peak.load() - heap_before;
    result.stopped = outcome == JobOutcome::kCombinationLimit;
    result.rows = writer.rows();
    benchmark::DoNotOptimize(result.rows.data());
  }
  result.mean_ms = runs > 0 ? total_ms / static_cast<double>(runs) : 0.0;
  state.counters["stored"] = static_cast<double>(counters.stored_vectors);
  state.counters["added"] = static_cast<double>(counters.added_vectors);
  state.counters["distinct"] = static_cast<double>(counters.distinct_stacks);
  state.counters["pair_checks"] = static_cast<double>(counters.pair_checks);
  state.counters["accepted"] = static_cast<double>(counters.accepted_pairs);
  state.counters["cut"] = static_cast<double>(counters.branches_cut);
  state.counters["mixes"] = static_cast<double>(counters.layer_evaluations);
  state.counters["fills"] = static_cast<double>(counters.layer_fills);
  state.counters["rows"] = static_cast<double>(result.rows.size());
  state.counters["stopped"] = result.stopped ? 1.0 : 0.0;
  state.counters["table_bytes"] =
      benchmark::Counter(static_cast<double>(counters.table_bytes), benchmark::Counter::kDefaults,
                         benchmark::Counter::kIs1024);
  state.counters["heap_peak"] =
      benchmark::Counter(static_cast<double>(result.heap_peak), benchmark::Counter::kDefaults,
                         benchmark::Counter::kIs1024);
  state.counters["peak_rss"] = benchmark::Counter(
      PeakResidentBytes(), benchmark::Counter::kDefaults, benchmark::Counter::kIs1024);
  Results()[diameter].by_engine[engine.name] = std::move(result);
}

void RegisterDiameters() {
  for (const BenchTask& task : kTasks) {
    for (const Variant& variant : kVariants) {
      const TaskContext& context = ContextFor(task, variant);
      for (const CircRow& circ : context.circ_rows) {
        const std::optional<DiameterJob> job = MakeDiameterJob(context, circ.d_main);
        if (!job) continue;
        const std::string diameter =
            std::string(task.name) + "/" + variant.name + "/d:" + std::to_string(circ.d_main);
        for (const Engine& engine : kEngines) {
          const std::string name = "Radial/" + diameter + "/" + engine.name;
          benchmark::RegisterBenchmark(name.c_str(), RunDiameter, &context, *job, engine, diameter)
              ->Unit(benchmark::kMillisecond);
        }
      }
    }
  }
}

// Rows agree when every column but the running numbers is the same.
bool SameRows(const std::vector<MovingRow>& a, const std::vector<MovingRow>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].nn_mov != b[i].nn_mov || a[i].d_main != b[i].d_main || a[i].topx != b[i].topx ||
        a[i].leftx != b[i].leftx || a[i].turn != b[i].turn || a[i].vers != b[i].vers) {
      return false;
    }
  }
  return true;
}

void PrintRatios() {
  bool header = false;
  for (const auto& [diameter, results] : Results()) {
    const auto reference = results.by_engine.find("reference");
    const auto fast = results.by_engine.find("fast");
    if (reference == results.by_engine.end() || fast == results.by_engine.end()) continue;
    if (!header) {
      std::printf("\n%-28s %12s %10s %9s %12s %12s %5s\n", "diameter (cpu time)", "reference ms",
                  "fast ms", "ratio", "ref heap MB", "fast heap MB", "rows");
      header = true;
    }
    const EngineResult& r = reference->second;
    const EngineResult& f = fast->second;
    const bool same = SameRows(r.rows, f.rows) && r.stopped == f.stopped;
    std::printf("%-28s %12.2f %10.3f %9.1f %12.2f %12.2f %5s%s\n", diameter.c_str(), r.mean_ms,
                f.mean_ms, f.mean_ms > 0.0 ? r.mean_ms / f.mean_ms : 0.0,
                static_cast<double>(r.heap_peak) / (1024.0 * 1024.0),
                static_cast<double>(f.heap_peak) / (1024.0 * 1024.0), same ? "same" : "DIFF",
                r.stopped ? " (limit)" : "");
  }
}

// Per task and variant, the fast engine at the whole hundreds of mm run.
void PrintGrowth() {
  std::map<std::string, std::map<int, const EngineResult*>> series;
  for (const auto& [diameter, results] : Results()) {
    const auto fast = results.by_engine.find("fast");
    const size_t at = diameter.rfind("/d:");
    if (fast == results.by_engine.end() || at == std::string::npos) continue;
    const int d = std::atoi(diameter.c_str() + at + 3);
    if (d % 100 == 0) series[diameter.substr(0, at)][d] = &fast->second;
  }
  bool header = false;
  for (const auto& [task, by_diameter] : series) {
    const EngineResult* previous = nullptr;
    int previous_d = 0;
    for (const auto& [d, result] : by_diameter) {
      if (!header) {
        std::printf("\n%-24s %5s %10s %12s %12s\n", "fast engine (cpu time)", "d", "ms", "heap MB",
                    "x per 100mm");
        header = true;
      }
      std::printf("%-24s %5d %10.2f %12.2f", task.c_str(), d, result->mean_ms,
                  static_cast<double>(result->heap_peak) / (1024.0 * 1024.0));
      if (previous != nullptr && d - previous_d == 100 && previous->mean_ms > 0.0) {
        std::printf(" %12.2f", result->mean_ms / previous->mean_ms);
      }
      std::printf("\n");
      previous = result;
      previous_d = d;
    }
  }
}

// Per variant and diameter, the worst of the three big lists for the fast
// engine: processor seconds, heap peak and how the worst time grows per 100 mm.
void PrintBigListsWorst() {
  struct Worst {
    double ms = 0.0;
    int64_t heap_peak = 0;
  };
  std::map<std::string, std::map<int, Worst>> worst;
  for (const auto& [diameter, results] : Results()) {
    const auto fast = results.by_engine.find("fast");
    const size_t task_end = diameter.find('/');
    const size_t at = diameter.rfind("/d:");
    if (fast == results.by_engine.end() || task_end == std::string::npos || at <= task_end) {
      continue;
    }
    const std::string task = diameter.substr(0, task_end);
    if (task != "sixty" && task != "four" && task != "list17") continue;
    const int d = std::atoi(diameter.c_str() + at + 3);
    if (d % 100 != 0) continue;
    Worst& entry = worst[diameter.substr(task_end + 1, at - task_end - 1)][d];
    entry.ms = std::max(entry.ms, fast->second.mean_ms);
    entry.heap_peak = std::max(entry.heap_peak, fast->second.heap_peak);
  }
  if (worst.empty()) return;
  std::printf("\n%-32s %5s %8s %9s %12s\n", "big lists, worst (fast, cpu time)", "d", "s",
              "heap MB", "x per 100mm");
  for (const auto& [variant, by_diameter] : worst) {
    const Worst* previous = nullptr;
    int previous_d = 0;
    for (const auto& [d, entry] : by_diameter) {
      std::printf("%-32s %5d %8.3f %9.2f", variant.c_str(), d, entry.ms / 1e3,
                  static_cast<double>(entry.heap_peak) / (1024.0 * 1024.0));
      if (previous != nullptr && d - previous_d == 100 && previous->ms > 0.0) {
        std::printf(" %12.2f", entry.ms / previous->ms);
      }
      std::printf("\n");
      previous = &entry;
      previous_d = d;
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
  millplan::PrintRatios();
  millplan::PrintGrowth();
  millplan::PrintBigListsWorst();
  return 0;
}
