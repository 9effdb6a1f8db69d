// Production plans of a large yard solved to optimality by CBC: 50 diameters
// with 5 options each, 40 ordered sizes, 1,000 logs per diameter. The options
// are generated from a seed: each gives boards of a few sizes, thicker logs
// more boards and more value; the order asks for about a third of what the
// yard could give of each size, some sizes with a maximum. Then the costing
// of that 40-line order on a few of the yards, and the same yards held to
// saw-hours that bind: each option timed by its boards, the hours a little
// above the fewest that fill the order.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "plan/plan_costing.h"
#include "plan/plan_solver.h"
#include "plan/plan_summary.h"

namespace millplan::plan {
namespace {

// The size of a generated yard.
struct YardShape {
  int diameters = 50;
  int options = 5;
  int sizes = 40;
  int logs = 1000;  // per diameter
};

constexpr YardShape kLargeYard;
// Held to hours the plan is a knapsack over the options' times as well as a
// cover of the order: proving its optimum takes CBC long on the large yards,
// so the capacity-bound yards are smaller.
constexpr YardShape kCapacityYard{20, 5, 15, 100};

PlanProblem GeneratedYard(uint32_t seed, Objective objective, const YardShape& shape) {
  const int kDiameters = shape.diameters;
  const int kOptions = shape.options;
  const int kSizes = shape.sizes;
  const int kLogs = shape.logs;
  std::mt19937 random(seed);
  auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  PlanProblem problem;
  problem.objective = objective;
  std::vector<double> most_boards(kSizes + 1, 0.0);  // per size, every log on its richest option
  for (int d = 0; d < kDiameters; ++d) {
    YardDiameter& diameter = problem.diameters.emplace_back();
    diameter.d_main = 140 + 10 * d;
    diameter.count = kLogs;
    std::vector<int> richest(kSizes + 1, 0);
    for (int v = 0; v < kOptions; ++v) {
      PlanOption& option = diameter.options.emplace_back();
      option.vers = v;
      const int kinds = between(3, 7);
      for (int i = 0; i < kinds; ++i) {
        const int32_t nn = between(1, kSizes);
        const int boards = between(1, 2 + d / 10);
        option.boards_by_size[nn] += boards;
        option.board_count += boards;
        // A price per board that grows with the size number, with some noise.
        option.value += boards * (0.01 + 0.0005 * nn) * (0.9 + 0.2 * between(0, 100) / 100.0);
      }
      for (const auto& [nn, boards] : option.boards_by_size) {
        richest[nn] = std::max(richest[nn], boards);
      }
    }
    for (int nn = 1; nn <= kSizes; ++nn)
      most_boards[nn] += static_cast<double>(richest[nn]) * kLogs;
  }
  for (int32_t nn = 1; nn <= kSizes; ++nn) {
    OrderedSize& size = problem.order.emplace_back();
    size.h = 20 + nn;
    size.w = 100;
    size.l = 4000;
    size.size_nns = {nn};
    size.min = static_cast<int32_t>(most_boards[nn] * between(5, 15) / 100.0);
    if (between(0, 3) == 0) size.max = size.min + static_cast<int32_t>(most_boards[nn] / 10.0);
  }
  return problem;
}

PlanProblem LargeYard(uint32_t seed, Objective objective) {
  return GeneratedYard(seed, objective, kLargeYard);
}

// The yard of `seed` with saw times: a load and a few passes per log, more
// passes for more boards, with noise of their own so the options differ in
// value per hour (drawn from a generator of their own: the yard is the same).
PlanProblem TimedYard(uint32_t seed, Objective objective, const YardShape& shape) {
  PlanProblem problem = GeneratedYard(seed, objective, shape);
  std::mt19937 random(seed + 7919);
  for (YardDiameter& diameter : problem.diameters) {
    for (PlanOption& option : diameter.options) {
      const double noise = std::uniform_real_distribution<double>(0.7, 1.3)(random);
      option.seconds = std::round(60.0 + 12.0 * option.board_count * noise);
    }
  }
  return problem;
}

// The hours that fill the order of TimedYard(seed) with 10 % to spare: the
// capacity binds, yet the order can be filled. The fewest hours are a
// covering program like the fewest logs; its best plan within 10 s will do.
double BindingHours(const PlanProblem& problem) {
  return 1.1 * FewestHoursToFill(problem, SolverSettings::WithinSeconds(10.0)).saw_hours;
}

// Seeds 1 to 10: the time to prove the optimum varies widely with how many
// plans lie within a hair of the relaxation's value. time_limit 0: solved to
// optimality.
void BM_LargeYard(benchmark::State& state, Objective objective, double time_limit) {
  const PlanProblem problem = LargeYard(static_cast<uint32_t>(state.range(0)), objective);
  bool optimal = true;
  double gap = 0.0;
  PlanSummary summary;
  for (auto _ : state) {
    const PlanSolution solution = SolvePlan(problem, SolverSettings::WithinSeconds(time_limit));
    optimal = optimal && solution.proven_optimal();
    for (const SolveStage& stage : solution.stages) gap = std::max(gap, stage.gap);
    summary = SummarisePlan(problem, solution.logs);
  }
  state.counters["optimal"] = optimal ? 1 : 0;
  state.counters["gap"] = gap;
  state.counters["logs"] = static_cast<double>(summary.logs_sawn);
  state.counters["short"] = static_cast<double>(summary.boards_short);
  state.counters["value"] = summary.value;
}

BENCHMARK_CAPTURE(BM_LargeYard, value, Objective::kValue, 0.0)
    ->DenseRange(1, 10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// The fewest logs is a covering problem whose relaxation lies a few logs
// below the best plan; CBC finds good plans at once but proving the last log
// can take long, so this one runs against a time limit and shows its gap.
BENCHMARK_CAPTURE(BM_LargeYard, logs_10s, Objective::kLogs, 10.0)
    ->DenseRange(1, 3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The fewest saw-hours that fill the order: a covering program weighted by
// time, what `plan` solves to say how many hours a short order needs. Like
// the fewest logs it is found at once and proven slowly, so it runs against a
// time limit of 10 s and shows whether it was proven.
void BM_FewestHours(benchmark::State& state) {
  const PlanProblem problem =
      TimedYard(static_cast<uint32_t>(state.range(0)), Objective::kValue, kLargeYard);
  HoursToFill hours;
  for (auto _ : state) hours = FewestHoursToFill(problem, SolverSettings::WithinSeconds(10.0));
  state.counters["optimal"] = hours.proven_optimal ? 1 : 0;
  state.counters["hours"] = hours.saw_hours;
  state.counters["short"] = static_cast<double>(hours.boards_short);
}

BENCHMARK(BM_FewestHours)
    ->DenseRange(1, 3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The plan held to binding hours, solved to optimality: the capacity row
// turns the plan into a knapsack over the options' times.
void BM_CapacityBound(benchmark::State& state, Objective objective) {
  PlanProblem problem = TimedYard(static_cast<uint32_t>(state.range(0)), objective, kCapacityYard);
  problem.saw_hours = BindingHours(problem);
  bool optimal = true;
  double gap = 0.0;
  PlanSummary summary;
  for (auto _ : state) {
    // A limit far above the proven times, so that a yard CBC cannot prove shows its gap.
    const PlanSolution solution = SolvePlan(problem, SolverSettings::WithinSeconds(300.0));
    optimal = optimal && solution.proven_optimal();
    for (const SolveStage& stage : solution.stages) gap = std::max(gap, stage.gap);
    summary = SummarisePlan(problem, solution.logs);
  }
  state.counters["optimal"] = optimal ? 1 : 0;
  state.counters["gap"] = gap;
  state.counters["hours"] = *problem.saw_hours;
  state.counters["used"] = summary.saw_hours();
  state.counters["logs"] = static_cast<double>(summary.logs_sawn);
  state.counters["short"] = static_cast<double>(summary.boards_short);
  state.counters["value"] = summary.value;
}

BENCHMARK_CAPTURE(BM_CapacityBound, value, Objective::kValue)
    ->DenseRange(1, 5)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_CapacityBound, value_per_hour, Objective::kValuePerHour)
    ->DenseRange(1, 3)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The costing of the 40-line order: the plan, then two solves per line, each
// started from the plan. Seeds whose plan CBC proves fast.
void BM_Costing(benchmark::State& state) {
  const PlanProblem problem = LargeYard(static_cast<uint32_t>(state.range(0)), Objective::kValue);
  bool optimal = true;
  double most_costly = 0.0;
  for (auto _ : state) {
    const PlanSolution plan = SolvePlan(problem, {});
    const OrderCosting costing = CostOrder(problem, plan, {});
    optimal = plan.proven_optimal() && costing.proven_optimal();
    most_costly = costing.lines.front().cost;
  }
  state.counters["optimal"] = optimal ? 1 : 0;
  state.counters["most_costly"] = most_costly;
}

BENCHMARK(BM_Costing)
    ->Arg(1)
    ->Arg(7)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace millplan::plan

BENCHMARK_MAIN();
