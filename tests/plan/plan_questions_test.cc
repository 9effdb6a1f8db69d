// The planner's questions beyond the plan, against every integer plan of tiny
// yards: what each order line costs, and what a new order does to the plan.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>

#include "plan/plan_costing.h"
#include "plan/plan_report.h"
#include "plan/plan_what_if.h"
#include "tests/plan/brute_force_plan.h"

namespace millplan::plan {
namespace {

using testing::BruteForceBest;
using testing::Option;
using testing::Ordered;
using testing::RandomProblem;
using testing::Standing;

// A plan that is best for one objective need not be best for another, so the comparisons with
// brute force are repeated for each.
constexpr Objective kObjectives[] = {Objective::kValue, Objective::kLogs, Objective::kProfit};

// Works on its own copy, so the caller's problem keeps its minimum. A maximum below the new
// minimum is raised with it: a line of 4 to 4 asked for 5 becomes 5 to 5, as otherwise no count
// could meet both.
PlanProblem WithMinimum(PlanProblem problem, size_t k, int32_t min) {
  problem.order[k].min = min;
  if (problem.order[k].max && *problem.order[k].max < min) problem.order[k].max = min;
  return problem;
}

TEST(PlanCostingTest, EachLinesCostMatchesEveryIntegerPlan) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (Objective objective : kObjectives) {
      PlanProblem problem = RandomProblem(seed);
      problem.objective = objective;
      const std::string name = "seed " + std::to_string(seed) + " " + ObjectiveName(objective);
      const PlanSolution plan = SolvePlan(problem, {});
      const OrderCosting costing = CostOrder(problem, plan, {});
      ASSERT_EQ(costing.lines.size(), problem.order.size()) << name;
      EXPECT_TRUE(costing.proven_optimal()) << name;
      const Standing best = BruteForceBest(problem);
      for (size_t k = 0; k < problem.order.size(); ++k) {
        const OrderedSize& size = problem.order[k];
        const auto line = std::find_if(costing.lines.begin(), costing.lines.end(),
                                       [&](const LineCost& l) { return l.h == size.h; });
        ASSERT_NE(line, costing.lines.end()) << name;
        const std::string line_name = name + " line " + std::to_string(k);
        const Standing without = BruteForceBest(WithMinimum(problem, k, 0));
        // Boards short first: the minimum's share of the shortfall, then the worth at it.
        EXPECT_EQ(line->boards, best.short_by - without.short_by) << line_name;
        EXPECT_NEAR(line->cost, without.worth - best.worth, 1e-6) << line_name;
        const Standing more = BruteForceBest(WithMinimum(problem, k, size.min + 1));
        EXPECT_EQ(line->one_more_cost.has_value(), more.short_by <= best.short_by) << line_name;
        if (line->one_more_cost) {
          EXPECT_NEAR(*line->one_more_cost, best.worth - more.worth, 1e-6) << line_name;
        }
        // Only the logs objective fixes how many logs its best plans saw.
        if (objective == Objective::kLogs) {
          EXPECT_EQ(line->logs, best.logs - without.logs) << line_name;
          if (line->one_more_logs) {
            EXPECT_EQ(*line->one_more_logs, more.logs - best.logs);
          }
        }
      }
      EXPECT_EQ(costing.order_short, best.short_by > 0) << name;
      for (size_t i = 1; i < costing.lines.size(); ++i) {
        const LineCost& a = costing.lines[i - 1];
        const LineCost& b = costing.lines[i];
        EXPECT_GE(a.boards, b.boards) << name;
        if (a.boards != b.boards) continue;
        if (objective == Objective::kLogs) {
          EXPECT_TRUE(a.logs > b.logs || (a.logs == b.logs && a.cost >= b.cost)) << name;
        } else {
          EXPECT_GE(a.cost, b.cost) << name;
        }
      }
    }
  }
}

// 300 gives 3 boards of size 1 (value 1.0) or one of size 1 and two of size 2
// (value 1.5); four logs.
PlanProblem FourLogs() {
  // The order is left empty for each test to fill in. With no order the best value is 4 x 1.5 =
  // 6.0, every log on the second option.
  PlanProblem problem;
  problem.diameters.push_back(
      {300, 4, {Option(0, 1.0, {{1, 3}}), Option(1, 1.5, {{1, 1}, {2, 2}})}});
  return problem;
}

TEST(PlanCostingTest, OneBoardMoreThanTheYardGivesCannotBeHad) {
  PlanProblem problem = FourLogs();
  // 12 boards of size 1 take every log on option 0: none is left for more.
  problem.order = {Ordered(2, 0), Ordered(1, 12)};
  const OrderCosting costing = CostOrder(problem, SolvePlan(problem, {}), {});
  ASSERT_EQ(costing.lines.size(), 2u);
  // Without the 12 boards all four logs take option 1: 6.0 against 4.0. Most
  // costly first.
  EXPECT_EQ(costing.lines[0].h, 10);
  EXPECT_NEAR(costing.lines[0].cost, 2.0, 1e-9);
  // A thirteenth board is out of reach, as four logs give at most 4 x 3 = 12. The missing cost is
  // an empty optional, not a 0.
  EXPECT_FALSE(costing.lines[0].one_more_cost);
  // Size 2 wants none, and a board of it would take a log off the twelve.
  EXPECT_EQ(costing.lines[1].h, 20);
  // Its minimum is already 0, so dropping it changes nothing.
  EXPECT_NEAR(costing.lines[1].cost, 0.0, 1e-9);
  EXPECT_FALSE(costing.lines[1].one_more_cost);
  const std::string text = CostingText(Objective::kValue, costing);
  EXPECT_NE(text.find("cannot"), std::string::npos) << text;
}

// Two logs of 300: option 0 gives two boards of size 1 (value 1.0), option 1
// three of size 2 (1.5). The order wants 4 of size 1 and 6 of size 2: two
// logs on option 1 fall 4 short (size 1), the fewest; one log each falls 5
// short, two on option 0 six. The plan is worth 3.0.
// Without size 1's minimum two logs on option 1 fill the rest: 0 short, worth
// 3.0. Without size 2's, two on option 0 do: 0 short, worth 2.0. Each minimum
// costs 4 boards short, then 0.0 and -1.0 of value: size 2's minimum keeps
// the plan on the more valuable option, which is no gain of the minimum's.
TEST(PlanCostingTest, AShortOrdersLinesCostBoardsShortFirstThenWorth) {
  PlanProblem problem;
  problem.diameters.push_back({300, 2, {Option(0, 1.0, {{1, 2}}), Option(1, 1.5, {{2, 3}})}});
  problem.order = {Ordered(1, 4), Ordered(2, 6)};
  const PlanSolution plan = SolvePlan(problem, {});
  const OrderCosting costing = CostOrder(problem, plan, {});
  EXPECT_TRUE(costing.order_short);
  ASSERT_EQ(costing.lines.size(), 2u);
  const struct {
    int32_t h;
    int64_t boards;
    double cost;
  } lines[] = {{10, 4, 0.0}, {20, 4, -1.0}};  // equal boards short: the costlier first
  for (size_t i = 0; i < 2; ++i) {
    const LineCost& line = costing.lines[i];
    EXPECT_EQ(line.h, lines[i].h) << i;
    EXPECT_EQ(line.boards, lines[i].boards) << lines[i].h;
    EXPECT_NEAR(line.cost, lines[i].cost, 1e-9) << lines[i].h;
    EXPECT_EQ(line.logs, 0) << lines[i].h;
    // One board more of either falls shorter still: 5 short at best.
    EXPECT_FALSE(line.one_more_cost) << lines[i].h;
  }
  const std::string text = CostingText(Objective::kValue, costing);
  EXPECT_NE(text.find("size h×w×l, mm  wanted  cost: boards short  then value, price × m³"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("20x100x3000       6                   4                  -1.000"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("That value may be negative"), std::string::npos) << text;
  PlanQuestions questions;
  questions.costing = &costing;
  const std::string csv = PlanCsv(SummarisePlan(problem, plan.logs), questions);
  EXPECT_NE(csv.find("\ncost,,,20,100,3000,0,,,6,,,4,,,,,-1.000000,cannot,,0,"), std::string::npos)
      << csv;
}

TEST(PlanWhatIfTest, CombinedOrdersAddTheirMinimaAndMaxima) {
  // Lines are matched by size, not by position. The current order's sequence is kept, and a size
  // that only the new order has goes to the end.
  const std::vector<OrderedSize> combined = CombineOrders(
      {Ordered(1, 3, 5), Ordered(2, 1)}, {Ordered(2, 4, 6), Ordered(1, 2, 2), Ordered(3, 1)});
  ASSERT_EQ(combined.size(), 3u);
  // Size 1 adds up to 3 + 2 = 5 boards at least and 5 + 2 = 7 at most.
  EXPECT_EQ(combined[0].min, 5);
  EXPECT_EQ(combined[0].max, 7);
  EXPECT_EQ(combined[1].min, 5);
  EXPECT_FALSE(combined[1].max);  // the current line has no maximum
  EXPECT_EQ(combined[2].h, 30);
  // The sum, 2147484000, is above the int32_t limit of 2147483647, and must be refused rather than
  // wrap to a negative minimum.
  EXPECT_THROW(CombineOrders({Ordered(1, 2147483000)}, {Ordered(1, 1000)}), std::range_error);
}

TEST(PlanWhatIfTest, TheCombinedPlanMatchesEveryIntegerPlan) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    for (Objective objective : kObjectives) {
      PlanProblem current = RandomProblem(seed);
      current.objective = objective;
      const std::string name = "seed " + std::to_string(seed) + " " + ObjectiveName(objective);
      std::mt19937 random(seed);
      std::vector<OrderedSize> added;
      for (int32_t nn = 1; nn <= 4; ++nn) {
        if (random() % 2 == 0) added.push_back(Ordered(nn, static_cast<int32_t>(random() % 5)));
      }
      const PlanSolution plan = SolvePlan(current, {});
      const WhatIf what_if = WeighNewOrder(current, plan, added, {});
      PlanProblem combined = current;
      combined.order = CombineOrders(current.order, added);
      const Standing best = BruteForceBest(combined);
      EXPECT_EQ(what_if.summary.boards_short, best.short_by) << name;
      EXPECT_NEAR(what_if.summary.worth(objective), best.worth, 1e-6) << name;
      if (objective == Objective::kLogs) {
        EXPECT_EQ(what_if.summary.logs_sawn, best.logs) << name;
      }
      for (const DiameterChange& change : what_if.changes) {
        EXPECT_NE(change.options_now, change.options_with) << name;
      }
    }
  }
}

// Held to saw-hours: one more hour is worth what the best plan of one hour
// more earns over the best plan, and the new order needs the fewest hours of
// the combined order over those of the current one.
TEST(PlanShiftsTest, OneMoreHourAndTheHoursANewOrderNeedsMatchEveryIntegerPlan) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (Objective objective : {Objective::kValue, Objective::kProfit}) {
      PlanProblem problem = RandomProblem(seed);
      problem.objective = objective;
      problem.saw_hours = (seed % 4) * 0.05;
      const std::string name = "seed " + std::to_string(seed) + " " + ObjectiveName(objective);
      const PlanSolution plan = SolvePlan(problem, {});
      const OrderCosting costing = CostOrder(problem, plan, {});
      ASSERT_TRUE(costing.one_more_hour) << name;
      PlanProblem more = problem;
      *more.saw_hours += 1.0;
      const Standing best = BruteForceBest(problem);
      const Standing with_hour = BruteForceBest(more);
      EXPECT_DOUBLE_EQ(costing.one_more_hour->hours, *problem.saw_hours) << name;
      if (with_hour.short_by == best.short_by) {
        EXPECT_NEAR(costing.one_more_hour->worth, with_hour.worth - best.worth, 1e-6) << name;
      }
      const WhatIf what_if = WeighNewOrder(problem, plan, {Ordered(1, 2)}, {});
      ASSERT_TRUE(what_if.hours_now && what_if.hours_with) << name;
      PlanProblem combined = problem;
      combined.order = CombineOrders(problem.order, {Ordered(1, 2)});
      EXPECT_NEAR(what_if.hours_now->saw_hours, testing::BruteForceFewestHours(problem).saw_hours,
                  1e-9)
          << name;
      EXPECT_NEAR(what_if.hours_with->saw_hours, testing::BruteForceFewestHours(combined).saw_hours,
                  1e-9)
          << name;
    }
  }
}

TEST(PlanShiftsTest, TheLinesSayWhatIsShortAndWhatWouldFillIt) {
  PlanSummary summary;
  summary.boards_short = 12;
  const Shifts two{8.0, 2};
  EXPECT_EQ(HoursToFillLine(summary, two, {0, 21.26, true}),
            "The saw-hours are the limit: the order cannot be filled within 16.00 h (2 shifts of "
            "8.00 h): 12 boards short; the yard alone fills it in 21.26 saw-hours (2.7 shifts of "
            "8.00 h)");
  EXPECT_EQ(HoursToFillLine(summary, two,
                            {.saw_hours = 21.26, .proven_optimal = false, .gap_hours = 0.42}),
            "The saw-hours are the limit: the order cannot be filled within 16.00 h (2 shifts of "
            "8.00 h): 12 boards short; the yard alone fills it in 21.26 saw-hours (2.7 shifts of "
            "8.00 h) (an estimate: the time limit stopped a search; the fewest saw-hours may be "
            "up to 0.42 h fewer)");
  EXPECT_EQ(HoursToFillLine(summary, two, {3, 30.0, true}),
            "The yard is the limit: it cannot fill the order even without the hours (3 boards "
            "short in 30.00 h); within 16.00 h (2 shifts of 8.00 h): 12 boards short");
  summary.saw_seconds = 15.3 * 3600.0;
  EXPECT_EQ(SawTimeLine(summary, two),
            "Saw time: 15.30 h of 16.00 h (2 shifts of 8.00 h), 95.6 % used");
  // Set-ups take the saw's time as sawing does: the line counts both, and says how much each.
  summary.setups = 8;
  summary.setup_seconds = 8 * 300.0;
  EXPECT_EQ(SawTimeLine(summary, two),
            "Saw time: 15.97 h of 16.00 h (2 shifts of 8.00 h), 99.8 % used: 15.30 h sawing, "
            "0.67 h in 8 set-ups");
  EXPECT_EQ(SawTimeLine(summary, std::nullopt),
            "Saw time: 15.97 h: 15.30 h sawing, 0.67 h in 8 set-ups");
  EXPECT_EQ(HoursToFillLine(summary, two, {.saw_hours = 21.26, .setup_seconds = 1200.0}),
            "The saw-hours are the limit: the order cannot be filled within 16.00 h (2 shifts of "
            "8.00 h): 12 boards short; the yard alone fills it in 21.26 saw-hours (2.7 shifts of "
            "8.00 h), 0.33 h of them in set-ups");
  EXPECT_EQ(OneMoreHourLine({.hours = 16.0, .worth = 0.5321, .logs = 3}, Objective::kValue),
            "One more saw-hour (17.00 h in place of 16.00 h) adds 0.532 of value and 3 logs");
  EXPECT_EQ(ShiftsNeededLine({0, 12.3, true}, {0, 20.1, true}, 8.0),
            "Saw-hours to fill: the current order 12.30 h, with the new order 20.10 h: it needs "
            "7.80 h more, 0.98 shifts of 8.00 h");
  // A small difference keeps two significant digits: never "0.0 shifts".
  EXPECT_EQ(ShiftsNeededLine({0, 12.3, true}, {0, 12.39, true}, 8.0),
            "Saw-hours to fill: the current order 12.30 h, with the new order 12.39 h: it needs "
            "0.090 h more, 0.011 shifts of 8.00 h");
  // One more hour that fills boards of a short order says so before its worth,
  // which may then be negative; an estimate says how far off it may be.
  EXPECT_EQ(OneMoreHourLine({.hours = 8.0,
                             .boards = 12,
                             .worth = -0.31,
                             .logs = 3,
                             .proven_optimal = false,
                             .gap = 0.05},
                            Objective::kProfit),
            "One more saw-hour (9.00 h in place of 8.00 h) fills 12 more boards of the order, then "
            "adds -0.310 of profit and 3 logs (an estimate: the time limit stopped a search; the "
            "figures may be off by up to 0.050 of profit)");
}

TEST(PlanWhatIfTest, TheNetEffectSaysWhatTakingTheOrderCosts) {
  PlanProblem current = FourLogs();
  // Two boards of size 2 need one log on v1, so the order doesn't stop all four from taking v1,
  // for a value of 6.0.
  current.order = {Ordered(2, 2)};
  const PlanSolution plan = SolvePlan(current, {});
  const PlanSummary now = SummarisePlan(current, plan.logs);
  // Three boards of size 1 more: one log moves to option 0 (0.5 less value).
  const WhatIf taken = WeighNewOrder(current, plan, {Ordered(1, 6)}, {});
  // Four logs on v1 give only 4 boards of size 1. One on v0 and three on v1 give 3 + 3 = 6, for
  // 1.0 + 4.5 = 5.5 of value from the same four logs.
  EXPECT_EQ(NetEffect(Objective::kValue, now, taken.summary),
            "taking it costs 0.500 of value and 0 more logs");
  ASSERT_EQ(taken.changes.size(), 1u);
  EXPECT_EQ(taken.changes[0].options_now, "v1 x 4");
  EXPECT_EQ(taken.changes[0].options_with, "v0 x 1, v1 x 3");
  // 13 boards of size 1 are more than four logs give.
  const WhatIf refused = WeighNewOrder(current, plan, {Ordered(1, 13)}, {});
  // All four logs on v0 give 12 boards of size 1, one short, and none of the two of size 2. Moving
  // one log to v1 fills size 2 but leaves 10 of size 1, again 3 short in all.
  EXPECT_EQ(NetEffect(Objective::kValue, now, refused.summary),
            "the combined order cannot be filled: 3 boards short");
  const std::string text = WhatIfText(Objective::kValue, now, refused, "new.csv");
  EXPECT_NE(text.find("cannot be filled: 3 boards short"), std::string::npos) << text;
}

}  // namespace
}  // namespace millplan::plan
