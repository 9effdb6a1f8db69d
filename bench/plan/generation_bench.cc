// The plan's pattern generation on a softwood mill's case: 75 sizes (22, 25,
// 32, 44, 50 mm x 100, 125, 150, 175, 200 mm x 3, 4.5 and 6 m, prices per m³
// rising with width and length), 6 m logs of 140-460 mm (the task's `circ`
// rows at 10 mm steps, the yard's diameters at 20 mm), a yard of about 2,500
// priced logs, and 12-line orders: four sizes that no option of the rules'
// search holds, eight that some option does. Per order it prints the plan
// from the rules' options and the plan with generated patterns: rounds,
// columns, time (generation and integer plan), boards short, worth and the
// gap to the LP bound.
//
//   plan_generation_bench [--threads N] [--orders N] [--objective value|profit] [--best 1]
// (--best 1: priced, and started, by the best-value mode's searches)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>

#include "plan/pattern_generation.h"
#include "plan/plan_solver.h"
#include "plan/plan_summary.h"
#include "plan/task_patterns.h"
#include "tests/support/temp_database.h"

namespace millplan::plan {
namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point began) {
  return std::chrono::duration<double>(Clock::now() - began).count();
}

std::string MillTaskJson() {
  std::ostringstream json;
  json << R"({"nn": 1, "l": 6000, "dh": 0, "dw": 0, "dl": 0, "checked_zabolon": false,
    "percent_zabolon": 0, "checked_nuclear": false, "percent_nuclear": 0, "sizes": [)";
  bool first = true;
  for (const int h : {22, 25, 32, 44, 50}) {
    for (const int w : {100, 125, 150, 175, 200}) {
      for (const int l : {3000, 4500, 6000}) {
        const double price = 1.0 + 0.003 * (w - 100) + 0.1 * (l - 3000) / 1500.0;
        json << (first ? "" : ",") << R"({"h": )" << h << R"(, "w": )" << w << R"(, "l": )" << l
             << R"(, "stoim": )" << price << R"(, "q": false})";
        first = false;
      }
    }
  }
  json << R"(], "diameters": [)";
  for (int d = 140; d <= 460; d += 10) {
    // About 9 mm of taper a metre: the large end of a 6 m log.
    json << (d == 140 ? "" : ",") << R"({"d_main": )" << d << R"(, "d_ext": )" << d + 54
         << R"(, "v": 0})";
  }
  json << R"(], "settings": {"d_start": 140, "d_fin": 460, "depth": 5, "w_cutt": 3,
    "lafet": false, "board_center": false}})";
  return json.str();
}

// The yard: a bell of logs around 280 mm, about 2,500 in all, each priced
// by its volume at 0.45 a m³.
PlanProblem YardProblem(const std::map<int32_t, std::vector<FoundPattern>>& rules,
                        Objective objective) {
  PlanProblem problem;
  problem.objective = objective;
  for (int d = 140; d <= 460; d += 20) {
    YardDiameter& diameter = problem.diameters.emplace_back();
    diameter.d_main = d;
    const double from_middle = (d - 280) / 110.0;
    diameter.count =
        static_cast<int32_t>(std::lround(280.0 * std::exp(-from_middle * from_middle)));
    diameter.cost = 0.45 * 3.14159265 * (d / 2000.0) * (d / 2000.0) * 6.0;
    if (const auto found = rules.find(d); found != rules.end()) {
      for (const FoundPattern& pattern : found->second) diameter.options.push_back(pattern.option);
    }
  }
  return problem;
}

// 12 lines: four sizes in no option, eight held by some, each for a share of
// what the yard's logs could give.
std::vector<OrderedSize> MillOrder(const PlanProblem& yard, const std::vector<SizeItem>& sizes,
                                   uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<OrderedSize> held;
  std::vector<OrderedSize> missing;
  for (const SizeItem& size : sizes) {
    OrderedSize line{size.h, size.w, size.l, {size.nn}, 0, std::nullopt};
    PlanProblem probe = yard;
    probe.order = {line};
    probe.order[0].min = 1;
    (SizesInNoOption(probe).empty() ? held : missing).push_back(line);
  }
  std::shuffle(held.begin(), held.end(), random);
  std::shuffle(missing.begin(), missing.end(), random);
  std::vector<OrderedSize> order;
  for (size_t i = 0; i < 4 && i < missing.size(); ++i) order.push_back(missing[i]);
  for (size_t i = 0; i < 8 && i < held.size(); ++i) order.push_back(held[i]);
  for (OrderedSize& line : order) {
    line.min = std::uniform_int_distribution<int32_t>(100, 400)(random);
  }
  return order;
}

int Main(int argc, char** argv) {
  int32_t threads = 2;
  int32_t orders = 3;
  Objective objective = Objective::kProfit;
  bool best_mode = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    if (std::strcmp(argv[i], "--threads") == 0) threads = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--orders") == 0) orders = std::atoi(argv[i + 1]);
    if (std::strcmp(argv[i], "--best") == 0) best_mode = std::atoi(argv[i + 1]) != 0;
    if (std::strcmp(argv[i], "--objective") == 0) {
      objective = std::strcmp(argv[i + 1], "value") == 0 ? Objective::kValue : Objective::kProfit;
    }
  }
  testing::TempDatabase database;
  database.ImportTask(MillTaskJson());
  const SawTiming timing{Method::kBand, sawtime::DefaultMachineSettings()};
  TaskPatterns patterns(database.path(), 1, Method::kBand, timing, threads, best_mode);
  std::vector<int32_t> d_mains;
  for (int d = 140; d <= 460; d += 20) d_mains.push_back(d);
  // The starting options: the search at the real prices.
  const auto rules_began = Clock::now();
  const std::map<int32_t, std::vector<FoundPattern>> rules = patterns.Search({}, d_mains);
  const PlanProblem yard = YardProblem(rules, objective);
  int64_t logs = 0;
  for (const YardDiameter& diameter : yard.diameters) logs += diameter.count;
  std::printf(
      "yard: %zu diameters, %lld logs; the starting options searched in %.2f s on %d "
      "threads\n",
      yard.diameters.size(), static_cast<long long>(logs), SecondsSince(rules_began), threads);
  std::printf("%5s %6s %6s %7s %8s %8s %8s %7s %12s %12s %8s\n", "order", "short0", "short",
              "rounds", "columns", "gen s", "plan s", "total s", "worth0", "worth", "gap %");
  for (int32_t seed = 1; seed <= orders; ++seed) {
    PlanProblem start = yard;
    start.order = MillOrder(yard, patterns.sizes(), static_cast<uint32_t>(seed));
    const SolverSettings settings = SolverSettings::WithinSeconds(60.0);
    const PlanSummary before = SummarisePlan(start, SolvePlan(start, settings).logs);
    const auto generation_began = Clock::now();
    GenerationLimits limits;
    limits.deadline = *settings.deadline;
    const GeneratedPatterns generated = GeneratePatterns(start, patterns.AsSearch(), limits);
    const double generation_seconds = SecondsSince(generation_began);
    const auto plan_began = Clock::now();
    const PlanSolution solution = SolvePlan(generated.problem, settings);
    const double plan_seconds = SecondsSince(plan_began);
    const PlanSummary after = SummarisePlan(generated.problem, solution.logs);
    const double bound = generated.relaxation.worth;
    const double gap =
        bound != 0 ? 100.0 * (bound - after.worth(objective)) / std::abs(bound) : 0.0;
    std::printf("%5d %6lld %6lld %7d %8d %8.2f %8.2f %7.2f %12.3f %12.3f %8.3f%s\n", seed,
                static_cast<long long>(before.boards_short),
                static_cast<long long>(after.boards_short), generated.rounds, generated.patterns,
                generation_seconds, plan_seconds, generation_seconds + plan_seconds,
                before.worth(objective), after.worth(objective), gap,
                generated.converged ? "" : (" (stopped by " + generated.stopped_by + ")").c_str());
  }
  std::printf("patterns refused by the full check: %d\n", patterns.refused());
  return 0;
}

}  // namespace
}  // namespace millplan::plan

int main(int argc, char** argv) { return millplan::plan::Main(argc, argv); }
