// The solver's plans against every integer plan of tiny yards and orders.
#include "plan/plan_solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "plan/plan_summary.h"

namespace millplan::plan {
namespace {

// A plan's standing: boards short, logs sawn, value. Lower short always wins;
// then, for the logs objective, fewer logs; then more value.
struct Standing {
  int64_t short_by = 0;
  int64_t logs = 0;
  double value = 0.0;
};

bool WithinMax(const PlanSummary& summary) {
  return std::all_of(summary.fills.begin(), summary.fills.end(), [](const SizeFill& fill) {
    return !fill.max || fill.planned <= *fill.max;
  });
}

bool Better(const Standing& a, const Standing& b, Objective objective) {
  if (a.short_by != b.short_by) return a.short_by < b.short_by;
  if (objective == Objective::kLogs && a.logs != b.logs) return a.logs < b.logs;
  return a.value > b.value + 1e-9;
}

Standing StandingOf(const PlanSummary& summary) {
  return {summary.boards_short, summary.logs_sawn, summary.value};
}

// Every plan within the yard and the maxima, the best kept.
Standing BruteForceBest(const PlanProblem& problem) {
  std::vector<std::vector<int32_t>> logs;
  for (const YardDiameter& diameter : problem.diameters) {
    logs.emplace_back(diameter.options.size(), 0);
  }
  std::optional<Standing> best;
  // Visits the options of diameter d from option v on with `left` logs to give.
  std::function<void(size_t, size_t, int32_t)> visit = [&](size_t d, size_t v, int32_t left) {
    if (d == problem.diameters.size()) {
      const PlanSummary summary = SummarisePlan(problem, logs);
      if (!WithinMax(summary)) return;
      const Standing standing = StandingOf(summary);
      if (!best || Better(standing, *best, problem.objective)) best = standing;
      return;
    }
    const YardDiameter& diameter = problem.diameters[d];
    if (v == diameter.options.size()) {
      const size_t next = d + 1;
      visit(next, 0, next < problem.diameters.size() ? problem.diameters[next].count : 0);
      return;
    }
    for (int32_t n = 0; n <= left; ++n) {
      logs[d][v] = n;
      visit(d, v + 1, left - n);
    }
    logs[d][v] = 0;
  };
  visit(0, 0, problem.diameters.empty() ? 0 : problem.diameters[0].count);
  return *best;
}

// Sizes are numbered 1, 2, ... both as `nn_mov` and in the order.
OrderedSize Ordered(int32_t nn, int32_t min, std::optional<int32_t> max = std::nullopt) {
  return {10 * nn, 100, 3000, {nn}, min, max};
}

PlanOption Option(int32_t vers, double value, std::map<int32_t, int32_t> boards) {
  int32_t count = 0;
  for (const auto& [nn, n] : boards) count += n;
  return {vers, value, count, std::move(boards)};
}

PlanProblem RandomProblem(uint32_t seed) {
  std::mt19937 random(seed);
  auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  PlanProblem problem;
  const int sizes = between(1, 3);
  const int diameters = between(1, 3);
  for (int d = 0; d < diameters; ++d) {
    YardDiameter& diameter = problem.diameters.emplace_back();
    diameter.d_main = 200 + 20 * d;
    diameter.count = between(0, diameters == 3 ? 2 : 3);
    const int options = between(1, 3);
    for (int v = 0; v < options; ++v) {
      std::map<int32_t, int32_t> boards;
      // Size sizes + 1 is a board nobody ordered: it still earns value.
      for (int32_t nn = 1; nn <= sizes + 1; ++nn) {
        if (const int n = between(0, 3); n > 0) boards[nn] = n;
      }
      const double value = std::uniform_real_distribution<double>(0.05, 2.0)(random);
      diameter.options.push_back(Option(v, value, boards));
    }
  }
  for (int32_t nn = 1; nn <= sizes; ++nn) {
    const int32_t min = between(0, 8);
    const bool capped = between(0, 2) == 0;
    problem.order.push_back(Ordered(nn, min, capped ? std::optional<int32_t>(min + between(0, 3))
                                                    : std::nullopt));
  }
  return problem;
}

void ExpectBestPlan(const PlanProblem& problem, const std::string& name) {
  const PlanSolution solution = SolvePlan(problem, {});
  ASSERT_TRUE(solution.proven_optimal()) << name;
  const PlanSummary summary = SummarisePlan(problem, solution.logs);
  for (size_t d = 0; d < problem.diameters.size(); ++d) {
    int32_t sawn = 0;
    for (int32_t n : solution.logs[d]) {
      EXPECT_GE(n, 0) << name;
      sawn += n;
    }
    EXPECT_LE(sawn, problem.diameters[d].count) << name;
  }
  EXPECT_TRUE(WithinMax(summary)) << name;
  const Standing best = BruteForceBest(problem);
  const Standing found = StandingOf(summary);
  EXPECT_EQ(found.short_by, best.short_by) << name;
  if (problem.objective == Objective::kLogs) {
    EXPECT_EQ(found.logs, best.logs) << name;
  }
  EXPECT_NEAR(found.value, best.value, 1e-6) << name;
}

TEST(PlanSolverTest, MatchesEveryIntegerPlanOfTinyYards) {
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    for (Objective objective : {Objective::kValue, Objective::kLogs}) {
      PlanProblem problem = RandomProblem(seed);
      problem.objective = objective;
      ExpectBestPlan(problem, "seed " + std::to_string(seed) + " objective " +
                                  (objective == Objective::kValue ? "value" : "logs"));
    }
  }
}

// Two diameters: 300 gives 3 boards of size 1 (value 1.0) or 1 board of size 1
// and 2 of size 2 (value 1.5); 200 gives 1 board of size 2 (value 0.4).
PlanProblem TwoDiameterYard(int32_t logs_300, int32_t logs_200) {
  PlanProblem problem;
  problem.diameters.push_back({200, logs_200, {Option(0, 0.4, {{2, 1}})}});
  problem.diameters.push_back(
      {300, logs_300, {Option(0, 1.0, {{1, 3}}), Option(1, 1.5, {{1, 1}, {2, 2}})}});
  return problem;
}

TEST(PlanSolverTest, AnOrderTheYardCannotFillIsFilledAsFarAsItCan) {
  PlanProblem problem = TwoDiameterYard(2, 1);
  // At most 6 boards of size 1 and 5 of size 2 exist, never both.
  problem.order = {Ordered(1, 7), Ordered(2, 4)};
  for (Objective objective : {Objective::kValue, Objective::kLogs}) {
    problem.objective = objective;
    const PlanSolution solution = SolvePlan(problem, {});
    const PlanSummary summary = SummarisePlan(problem, solution.logs);
    EXPECT_FALSE(summary.filled());
    // With the 200: both 300s on option 1 give 2 and 5 boards (5 short), one on
    // each option 4 and 3 (4 short), both on option 0 6 and 1 (4 short).
    EXPECT_EQ(summary.boards_short, 4);
    EXPECT_EQ(summary.fills[0].short_by + summary.fills[1].short_by, 4);
    ExpectBestPlan(problem, "unfillable");
  }
}

TEST(PlanSolverTest, AMaximumHoldsTheMostValuableOptionBack) {
  PlanProblem problem = TwoDiameterYard(4, 0);
  problem.order = {Ordered(1, 0), Ordered(2, 0, 4)};
  problem.objective = Objective::kValue;
  const PlanSolution solution = SolvePlan(problem, {});
  const PlanSummary summary = SummarisePlan(problem, solution.logs);
  // Without the maximum all four logs would take option 1 (8 boards of size 2).
  EXPECT_EQ(solution.logs[1], (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(summary.fills[1].planned, 4);
  EXPECT_NEAR(summary.value, 5.0, 1e-9);
}

TEST(PlanSolverTest, TheLogsObjectiveSawsTheFewestLogsThenTheMostValue) {
  PlanProblem problem = TwoDiameterYard(3, 3);
  problem.order = {Ordered(1, 3), Ordered(2, 2)};
  problem.objective = Objective::kLogs;
  const PlanSolution solution = SolvePlan(problem, {});
  const PlanSummary summary = SummarisePlan(problem, solution.logs);
  // Two logs suffice (option 0 and option 1 of 300, or two of option 1 with 2
  // of size 1 short: refused); of the two-log plans, 300 with both options earns 2.5.
  EXPECT_TRUE(summary.filled());
  EXPECT_EQ(summary.logs_sawn, 2);
  EXPECT_NEAR(summary.value, 2.5, 1e-9);
}

TEST(PlanSolverTest, AnEmptyYardSawsNothing) {
  PlanProblem problem;
  problem.order = {Ordered(1, 5)};
  const PlanSummary summary = SummarisePlan(problem, SolvePlan(problem, {}).logs);
  EXPECT_EQ(summary.boards_short, 5);
  EXPECT_EQ(summary.logs_sawn, 0);
}

}  // namespace
}  // namespace millplan::plan
