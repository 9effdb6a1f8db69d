// The reference and the fast band-saw search side by side on one task.
//
//   build/bin/band_sweep TASK.json [--lafet] [--from D] [--to D] [--step S] [--limit SECONDS]
//                        [--fast-only]
//       per diameter (every S mm, 10 unless given): wall and CPU seconds of each
//       search with their ratios, whether the rows are the same, the peak
//       resident set of each (every search runs in a child process of its own,
//       so one cannot inflate the other's figure), how many times the fast
//       search's CPU time grew over the last 100 mm, and a hash of its rows (to
//       hold against another build's). A search that needs more than the limit
//       of CPU seconds (60 unless given) is stopped: the reference is then
//       shown as "-", as with --fast-only.
//   build/bin/band_sweep --field | --lumber SEED [--thin] ...
//       the same on a lumber list instead of a task file: the 25 sizes of the
//       field report, or the generated list of a seed (thin: 16 to 32 mm only),
//       kerf and taper as the list says, diameters every 10 mm from 100 to 700
//   build/bin/band_sweep TASK.json [--lafet] [--from D] [--to D] --whole ENGINE --threads N
//       the whole range with N workers taking diameters in turn, ENGINE being
//       fast or reference: wall seconds and peak resident set
//
// The diameters run from the task's d_start to d_fin unless --from / --to say otherwise.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bandsaw/band_job.h"
#include "engine/memory_row_writer.h"
#include "job/diameter_job.h"
#include "launch/program_variant.h"
#include "tests/bandsaw/band_run.h"
#include "tests/bandsaw/lumber_lists.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

struct Options {
  std::string task;
  bool lafet = false;
  int32_t from = 0;
  int32_t to = 0;
  int32_t step = 10;
  std::string whole;  // empty: the side-by-side table
  int32_t threads = 1;
  double limit = 60;    // CPU seconds a search may take in the side-by-side table
  bool field = false;   // the field report's lumber list instead of a task file
  int64_t lumber = -1;  // the seed of a generated lumber list, or -1
  bool thin = false;
  bool fast_only = false;
};

// What a child reports about one diameter run.
struct Measure {
  double seconds = 0;
  double cpu_seconds = 0;  // of the child alone: steadier than wall time on a busy machine
  double peak_mb = 0;
  uint64_t rows_hash = 0;
  uint64_t rows = 0;
};

double PeakRssMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uint64_t HashRows(const std::vector<MovingRow>& rows) {
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](int64_t v) {
    for (int i = 0; i < 8; ++i) {
      hash ^= static_cast<uint64_t>(v >> (8 * i)) & 0xff;
      hash *= 1099511628211ull;
    }
  };
  for (const MovingRow& row : rows) {
    for (int64_t v : {row.nn, row.nn_task, row.nn_mov, row.d_main, row.topx, row.leftx,
                      int32_t{row.turn}, row.vers}) {
      mix(v);
    }
  }
  return hash;
}

// Runs one diameter with one search in a child process and reads back its
// figures; none when the child ran out of its CPU seconds.
std::optional<Measure> MeasureInChild(testing::BandJobRunner runner, const TaskContext& context,
                                      const DiameterJob& job, double limit) {
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) std::abort();
  const pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    const rlim_t seconds = static_cast<rlim_t>(std::ceil(limit));
    const rlimit cpu{seconds, seconds + 1};  // SIGXCPU at the soft limit ends the child
    setrlimit(RLIMIT_CPU, &cpu);
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = CpuSeconds();
    MemoryRowWriter writer(context.task.nn_task);
    WriteJobRows(runner(MakeDiameterTask(context, job)), writer);
    Measure measure;
    measure.seconds = SecondsSince(start);
    measure.cpu_seconds = CpuSeconds() - cpu_start;
    measure.peak_mb = PeakRssMegabytes();
    measure.rows_hash = HashRows(writer.rows());
    measure.rows = writer.rows().size();
    const ssize_t written = write(pipe_ends[1], &measure, sizeof measure);
    _exit(written == sizeof measure ? 0 : 1);
  }
  close(pipe_ends[1]);
  Measure measure;
  const bool finished = read(pipe_ends[0], &measure, sizeof measure) == sizeof measure;
  close(pipe_ends[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!finished) return std::nullopt;
  return measure;
}

void SideBySide(const TaskContext& context, const Options& options) {
  std::printf("%6s %11s %11s %9s %11s %11s %9s %6s %8s %8s %6s %8s %8s\n", "d", "ref_s", "fast_s",
              "ratio", "ref_cpu_s", "fast_cpu_s", "cpu_ratio", "same", "ref_mb", "fast_mb", "rows",
              "x100mm", "hash");
  std::map<int32_t, double> fast_cpu;  // by diameter, for the growth over 100 mm
  for (int32_t d = options.from; d <= options.to; d += options.step) {
    const std::optional<DiameterJob> job = MakeDiameterJob(context, d);
    if (!job) continue;
    const std::optional<Measure> fast = MeasureInChild(RunBandJob, context, *job, options.limit);
    if (!fast) {
      std::printf("%6d  the fast search took more than %.0f CPU s\n", d, options.limit);
      continue;
    }
    fast_cpu[d] = fast->cpu_seconds;
    std::optional<Measure> reference;
    if (!options.fast_only)
      reference = MeasureInChild(RunBandJobReference, context, *job, options.limit);
    std::string growth = "-";
    if (const auto below = fast_cpu.find(d - 100); below != fast_cpu.end()) {
      growth = std::to_string(fast->cpu_seconds / std::max(below->second, 1e-4)).substr(0, 6);
    }
    if (reference) {
      const bool same = reference->rows == fast->rows && reference->rows_hash == fast->rows_hash;
      std::printf("%6d %11.3f %11.4f %9.1f %11.3f %11.4f %9.1f %6s %8.1f %8.1f %6llu %8s %08x\n", d,
                  reference->seconds, fast->seconds, reference->seconds / fast->seconds,
                  reference->cpu_seconds, fast->cpu_seconds,
                  reference->cpu_seconds / std::max(fast->cpu_seconds, 1e-4), same ? "yes" : "NO",
                  reference->peak_mb, fast->peak_mb, static_cast<unsigned long long>(fast->rows),
                  growth.c_str(), static_cast<unsigned>(fast->rows_hash));
    } else {
      std::printf("%6d %11s %11.4f %9s %11s %11.4f %9s %6s %8s %8.1f %6llu %8s %08x\n", d, "-",
                  fast->seconds, "-", "-", fast->cpu_seconds, "-", "-", "-", fast->peak_mb,
                  static_cast<unsigned long long>(fast->rows), growth.c_str(),
                  static_cast<unsigned>(fast->rows_hash));
    }
    std::fflush(stdout);
  }
}

void Whole(const TaskContext& context, const Options& options) {
  const testing::BandJobRunner runner =
      options.whole == "reference" ? RunBandJobReference : RunBandJob;
  std::vector<DiameterJob> jobs;
  for (int32_t d = options.from; d <= options.to; d += 10) {
    if (const std::optional<DiameterJob> job = MakeDiameterJob(context, d)) jobs.push_back(*job);
  }
  MemoryRowWriter writer(context.task.nn_task);
  std::atomic<size_t> next{0};
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::thread> workers;
  for (int32_t t = 0; t < options.threads; ++t) {
    workers.emplace_back([&] {
      for (size_t i = next++; i < jobs.size(); i = next++) {
        WriteJobRows(runner(MakeDiameterTask(context, jobs[i])), writer);
      }
    });
  }
  for (std::thread& worker : workers) worker.join();
  std::printf("%s search, %zu diameters %d..%d, %d threads: %.2f s, %zu rows, peak RSS %.1f MB\n",
              options.whole.c_str(), jobs.size(), options.from, options.to, options.threads,
              SecondsSince(start), writer.rows().size(), PeakRssMegabytes());
}

Options ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&] {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "%s needs a value\n", arg.c_str());
        std::exit(2);
      }
      return std::string(argv[++i]);
    };
    if (arg == "--lafet") {
      options.lafet = true;
    } else if (arg == "--from") {
      options.from = std::stoi(value());
    } else if (arg == "--to") {
      options.to = std::stoi(value());
    } else if (arg == "--step") {
      options.step = std::stoi(value());
    } else if (arg == "--whole") {
      options.whole = value();
    } else if (arg == "--threads") {
      options.threads = std::stoi(value());
    } else if (arg == "--limit") {
      options.limit = std::stod(value());
    } else if (arg == "--field") {
      options.field = true;
    } else if (arg == "--lumber") {
      options.lumber = std::stoll(value());
    } else if (arg == "--fast-only") {
      options.fast_only = true;
    } else if (arg == "--thin") {
      options.thin = true;
    } else {
      options.task = arg;
    }
  }
  if (!options.task.empty() == (options.field || options.lumber >= 0)) {
    std::fprintf(stderr,
                 "usage: band_sweep TASK.json|--field|--lumber SEED [--thin] [--lafet] [--from D] "
                 "[--to D] [--step S] [--limit SECONDS] [--fast-only] [--whole fast|reference "
                 "--threads N]\n");
    std::exit(2);
  }
  return options;
}

}  // namespace
}  // namespace millplan

int main(int argc, char** argv) {
  using namespace millplan;
  Options options = ParseOptions(argc, argv);
  std::vector<int32_t> diameters;
  for (int32_t d = 100; d <= 700; d += 10) diameters.push_back(d);
  std::optional<testing::TaskFixture> fixture;
  TaskContext list;
  if (options.field) {
    list = testing::FieldLumberList(diameters, options.lafet);
  } else if (options.lumber >= 0) {
    list = testing::LumberListGenerator(static_cast<uint64_t>(options.lumber))
               .List(diameters, options.lafet, options.thin);
    std::printf("lumber list of seed %lld: %zu sizes, kerf %.1f, depth %d\n",
                static_cast<long long>(options.lumber), list.sizes.size(), list.w_cutt, list.depth);
  } else {
    fixture.emplace(options.task, BandVariant());
    if (options.lafet) testing::SwitchToLafet(fixture->context());
  }
  TaskContext& context = fixture ? fixture->context() : list;
  if (options.from == 0) options.from = context.d_start;
  if (options.to == 0) options.to = context.d_fin;
  if (options.whole.empty()) {
    SideBySide(context, options);
  } else {
    Whole(context, options);
  }
  return 0;
}
