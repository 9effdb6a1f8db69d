// The decision per shaped log: every option of three classes (the log's and
// its neighbours', five options each) at every turn (24: 15 degrees over a
// full turn) and shift (25: 5 mm steps, 10 mm either way), on one core; and
// 10,000 logs so decided on two threads. The options are laid as a band saw
// lays them: a cant of thick boards about the centre, the widest that fit,
// then thinner side boards above and below, 8 to 12 boards in all; the logs
// generated with the default distributions.
//
//   build/bench/shaped/shaped_bench   (per log: the time column, in ms; the yard: s)
#include <benchmark/benchmark.h>

#include <cmath>

#include "shaped/saw_run.h"
#include "shaped/virtual_logs.h"

namespace millplan::shaped {
namespace {

constexpr int32_t kLengthMm = 4000;
constexpr int32_t kClasses[] = {200, 210, 220};

std::vector<SizeItem> Sizes() {
  std::vector<SizeItem> sizes;
  int32_t nn = 1;
  for (const int32_t h : {22, 25, 32, 40, 50}) {
    for (const int32_t w : {75, 100, 125, 150, 200}) {
      for (const int32_t l : {3000, 4000}) {
        SizeItem size;
        size.nn = nn++;
        size.h = h;
        size.w = w;
        size.l = l;
        size.stoim = 1.0 + 0.004 * h + 0.001 * w + 0.00002 * l;
        sizes.push_back(size);
      }
    }
  }
  return sizes;
}

// The widest board of thickness h whose outer edge at |y| fits radius r.
std::optional<SizeItem> Widest(const std::vector<SizeItem>& sizes, int32_t h, double y, double r) {
  std::optional<SizeItem> widest;
  for (const SizeItem& size : sizes) {
    if (size.h != h || size.l != kLengthMm) continue;
    if (std::hypot(size.w / 2.0, y) > r) continue;
    if (!widest || size.w > widest->w) widest = size;
  }
  return widest;
}

report::SchemeOption BandOption(int32_t vers, const std::vector<SizeItem>& sizes, double r,
                                int32_t cant_h, int32_t cant_boards, int32_t side_h) {
  report::SchemeOption option{vers, {}};
  const double kerf = 3.0;
  const double cant = cant_boards * cant_h + (cant_boards - 1) * kerf;
  const auto add = [&option](const SizeItem& size, double y0) {
    option.boards.push_back({MovingRow{}, size, {-size.w / 2.0, size.w / 2.0, y0, y0 + size.h}});
  };
  double y = -cant / 2.0;
  for (int32_t b = 0; b < cant_boards; ++b, y += cant_h + kerf) {
    if (const auto size = Widest(sizes, cant_h, std::abs(y) + cant_h, r)) add(*size, y);
  }
  for (double above = cant / 2.0 + kerf;; above += side_h + kerf) {
    const auto size = Widest(sizes, side_h, above + side_h, r);
    if (!size) break;
    add(*size, above);
    add(*size, -above - side_h);
  }
  return option;
}

report::TaskSchemes Schemes(const std::vector<SizeItem>& sizes) {
  report::TaskSchemes schemes;
  schemes.task.l = kLengthMm;
  for (const int32_t d_main : kClasses) {
    report::DiameterSchemes& diameter = schemes.diameters.emplace_back();
    diameter.job = {d_main, d_main + 40, d_main - 10, 0, kLengthMm, 0.0};
    const double r = (d_main - 10) / 2.0;  // the sapwood circle at the small end
    const int32_t cants[][3] = {{50, 2, 25}, {40, 3, 22}, {50, 3, 25}, {32, 4, 22}, {40, 2, 25}};
    for (int32_t v = 0; v < 5; ++v) {
      diameter.options.push_back(BandOption(v, sizes, r, cants[v][0], cants[v][1], cants[v][2]));
    }
  }
  return schemes;
}

struct Yard {
  yard::SizeList sizes{Sizes(), TaskRow{}};
  SawRun run;
  explicit Yard(int32_t logs_per_class) {
    run.schemes = Schemes(Sizes());
    for (const int32_t d_main : kClasses) {
      for (ShapedLog& log : GenerateLogs(d_main, logs_per_class, kLengthMm, 1)) {
        SawnLog& sawn = run.logs.emplace_back();
        sawn.log = std::move(log);
        sawn.decision.d_main = d_main;
      }
    }
  }
};

void BM_DecisionPerLog(benchmark::State& state) {
  Yard yard(100);
  const LogDecider decider(yard.run.schemes, yard.sizes);
  size_t i = 0;
  for (auto _ : state) {
    const SawnLog& sawn = yard.run.logs[i++ % yard.run.logs.size()];
    benchmark::DoNotOptimize(decider.Decide(sawn.log, sawn.decision.d_main, i));
  }
}
// One iteration decides one log: the time column is milliseconds per log.
BENCHMARK(BM_DecisionPerLog)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_TenThousandLogsOnTwoThreads(benchmark::State& state) {
  Yard yard(3334);
  yard.run.logs.resize(10000);
  SawSettings settings;
  settings.threads = 2;
  for (auto _ : state) {
    DecideLogs(yard.run, yard.sizes, settings);
    benchmark::DoNotOptimize(yard.run.classes);
  }
  state.counters["logs"] = static_cast<double>(yard.run.logs.size());
}
BENCHMARK(BM_TenThousandLogsOnTwoThreads)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace millplan::shaped

BENCHMARK_MAIN();
