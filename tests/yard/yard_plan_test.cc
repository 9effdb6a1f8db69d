// The plan over a real yard: a class's logs that come off differently are
// planned kind by kind and read as one class again.
#include "plan/yard_plan.h"

#include <gtest/gtest.h>

#include "plan/plan_solver.h"

namespace millplan::plan {
namespace {

yard::RecoveredOption Recovered(double value, int32_t boards) {
  yard::RecoveredOption option;
  option.value = value;
  option.board_count = boards;
  option.boards_by_size = {{7, boards}};
  return option;
}

TEST(YardPlanTest, PlansEachKindOfLogAndAddsTheKindsOfAClassBackTogether) {
  // Class 200, one option of six boards of size 7 (value 0.06 on the task's
  // log): three logs give all six, two only four.
  yard::YardRecovery recovery;
  yard::ClassRecovery& d200 = recovery.classes.emplace_back();
  d200.d_main = 200;
  d200.logs = 5;
  d200.options.push_back({});
  d200.options[0].vers = 0;
  d200.kinds.push_back({3, {Recovered(0.06, 6)}});
  d200.kinds.push_back({2, {Recovered(0.04, 4)}});
  TaskOptions options;
  YardDiameter& ideal = options.diameters.emplace_back();
  ideal.d_main = 200;
  ideal.options.push_back({0, 0.06, 6, {{7, 6}}, 120.0, 0.0});

  OrderedSize size;
  size.h = 25;
  size.w = 100;
  size.l = 3000;
  size.size_nns = {7};
  size.min = 24;  // all five logs: 3 x 6 + 2 x 4 = 26 boards; four would give at most 22
  const PlanProblem problem = RealYardProblem(options, recovery, {size}, Objective::kLogs);
  ASSERT_EQ(problem.diameters.size(), 2u);
  EXPECT_EQ(problem.diameters[1].d_main, 200);
  EXPECT_EQ(problem.diameters[1].count, 2);
  EXPECT_EQ(problem.diameters[1].options[0].value, 0.04);
  EXPECT_EQ(problem.diameters[1].options[0].seconds, 120.0);  // the option's saw time
  EXPECT_EQ(YardOfClasses(recovery).counts, (std::map<int32_t, int32_t>{{200, 5}}));

  const PlanSolution solution = SolvePlan(problem, SolverSettings::WithinSeconds(10.0));
  const PlanSummary merged = MergeKinds(SummarisePlan(problem, solution.logs));
  ASSERT_EQ(merged.options.size(), 1u);
  EXPECT_EQ(merged.options[0].logs, 5);
  EXPECT_EQ(merged.options[0].boards, 26);
  EXPECT_NEAR(merged.options[0].value, 3 * 0.06 + 2 * 0.04, 1e-12);
  ASSERT_EQ(merged.diameters.size(), 1u);
  EXPECT_EQ(merged.diameters[0].yard, 5);
  EXPECT_EQ(merged.diameters[0].sawn, 5);
  EXPECT_EQ(merged.fills[0].planned, 26);
}

TEST(YardPlanTest, ANewOrderChangesAClassOnceWhateverItsKinds) {
  PlanProblem problem;
  for (int32_t logs : {3, 2}) {
    YardDiameter& kind = problem.diameters.emplace_back();
    kind.d_main = 200;
    kind.count = logs;
    kind.options.push_back({0, logs == 3 ? 0.06 : 0.04, 6, {{7, 6}}, 0.0, 0.0});
  }
  WhatIf what_if;
  what_if.combined = problem;
  what_if.solution.logs = {{3}, {2}};
  what_if.summary = SummarisePlan(problem, what_if.solution.logs);
  const WhatIf merged = MergeKinds(what_if, problem, {{3}, {0}});
  ASSERT_EQ(merged.changes.size(), 1u);
  const DiameterChange& change = merged.changes[0];
  EXPECT_EQ(change.d_main, 200);
  EXPECT_EQ(change.sawn_now, 3);
  EXPECT_EQ(change.sawn_with, 5);
  EXPECT_NEAR(change.value_with - change.value_now, 2 * 0.04, 1e-12);
  EXPECT_EQ(change.options_now, "v0 x 3");
  EXPECT_EQ(change.options_with, "v0 x 5");
  EXPECT_EQ(merged.summary.options.size(), 1u);
  EXPECT_TRUE(MergeKinds(what_if, problem, {{3}, {2}}).changes.empty());
}

}  // namespace
}  // namespace millplan::plan
