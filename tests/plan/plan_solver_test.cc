// The solver's plans against every integer plan of tiny yards and orders.
#include "plan/plan_solver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <tuple>

#include "plan/plan_report.h"
#include "plan/plan_summary.h"
#include "tests/plan/brute_force_plan.h"

namespace millplan::plan {
namespace {

using testing::BruteForceBest;
using testing::Option;
using testing::Ordered;
using testing::RandomProblem;
using testing::Standing;
using testing::StandingOf;
using testing::WithinMax;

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
  EXPECT_TRUE(testing::WithinHours(problem, summary)) << name;
  const Standing best = BruteForceBest(problem);
  const Standing found = StandingOf(summary, problem.objective);
  EXPECT_EQ(found.short_by, best.short_by) << name;
  if (problem.objective == Objective::kLogs) {
    EXPECT_EQ(found.logs, best.logs) << name;
  }
  if (problem.objective == Objective::kValuePerHour) {
    EXPECT_NEAR(found.rate, best.rate, 1e-6) << name;
  }
  EXPECT_NEAR(found.worth, best.worth, 1e-6) << name;
}

TEST(PlanSolverTest, MatchesEveryIntegerPlanOfTinyYards) {
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    for (Objective objective : {Objective::kValue, Objective::kLogs, Objective::kProfit}) {
      PlanProblem problem = RandomProblem(seed);
      problem.objective = objective;
      ExpectBestPlan(problem,
                     "seed " + std::to_string(seed) + " objective " + ObjectiveName(objective));
    }
  }
}

// One log at 200 gives the wanted board of size 1 and 100 boards of size 2 no
// one buys (min 0, stock price 0): profit 101 - 200 - 100 = -199, against a
// penalty of 100 per board short without the markdown's room (the spread of
// -profit is 99). Filling comes first only with the penalty widened by it.
TEST(PlanSolverTest, ThePenaltyPerBoardShortOutweighsTheSurplusMarkdown) {
  PlanProblem problem;
  PlanOption option = Option(0, 101.0, {{1, 1}, {2, 100}});
  option.board_values = {{1, 1.0}, {2, 1.0}};
  problem.diameters.push_back({300, 1, {option}});
  problem.diameters[0].cost = 200.0;
  problem.order = {Ordered(1, 1), Ordered(2, 0)};
  problem.order[1].surplus_price = 0.0;
  problem.objective = Objective::kProfit;
  EXPECT_EQ(SolvePlan(problem, {}).logs[0], (std::vector<int32_t>{1}));
}

// The saw time of every log of the yard on its slowest option.
double YardSeconds(const PlanProblem& problem) {
  double seconds = 0.0;
  for (const YardDiameter& diameter : problem.diameters) {
    double slowest = 0.0;
    for (const PlanOption& option : diameter.options) slowest = std::max(slowest, option.seconds);
    seconds += diameter.count * slowest;
  }
  return seconds;
}

TEST(PlanSolverTest, HeldToSawHoursMatchesEveryIntegerPlanOfTinyYards) {
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    for (Objective objective :
         {Objective::kValue, Objective::kLogs, Objective::kProfit, Objective::kValuePerHour}) {
      PlanProblem problem = RandomProblem(seed);
      problem.objective = objective;
      // From no hours at all to all the yard could take, in quarters.
      problem.saw_hours = (seed % 5) * YardSeconds(problem) / 4.0 / 3600.0;
      ExpectBestPlan(problem, "seed " + std::to_string(seed) + " objective " +
                                  ObjectiveName(objective) + " hours " +
                                  std::to_string(*problem.saw_hours));
    }
  }
}

// Every board of size n is listed at 0.1 n + 0.05; stock sells at `price` of
// that, the first order line's at nothing.
PlanProblem WithSurplusPrices(PlanProblem problem, double price) {
  for (YardDiameter& diameter : problem.diameters) {
    for (PlanOption& option : diameter.options) {
      for (const auto& [nn, boards] : option.boards_by_size)
        option.board_values[nn] = 0.1 * nn + 0.05;
    }
  }
  problem.surplus_price = price;
  problem.order.front().surplus_price = 0.0;
  return problem;
}

TEST(PlanSolverTest, WithSurplusAtStockPriceMatchesEveryIntegerPlanOfTinyYards) {
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    for (Objective objective :
         {Objective::kValue, Objective::kLogs, Objective::kProfit, Objective::kValuePerHour}) {
      PlanProblem problem = WithSurplusPrices(RandomProblem(seed), 0.1 * (seed % 10));
      problem.objective = objective;
      if (seed % 3 == 0) problem.saw_hours = (seed % 5) * YardSeconds(problem) / 4.0 / 3600.0;
      ExpectBestPlan(problem,
                     "seed " + std::to_string(seed) + " objective " + ObjectiveName(objective));
    }
  }
}

// Five logs of 300: option 0 gives 4 boards of size 1 (value 2.0, 0.5 a
// board), option 1 one board of size 1 and others (value 1.2); 4 are
// wanted. At list price all five take option 0 (20 boards, 10.0). At a
// quarter of list a board beyond the four loses 0.375: (0, 5) gives 5
// boards, 6.0 - 0.375 = 5.625; (1, 4) 8 boards, 6.8 - 1.5 = 5.3; (2, 3)
// 7.6 - 2.625 = 4.975; (5, 0) 10.0 - 6.0 = 4.0; (0, 4) leaves a log that
// adds 1.2 - 0.375.
TEST(PlanSolverTest, SurplusAtAStockPriceIsNotSawnForStock) {
  PlanProblem problem;
  PlanOption four = Option(0, 2.0, {{1, 4}});
  PlanOption one = Option(1, 1.2, {{1, 1}, {2, 3}});
  four.board_values = {{1, 0.5}};
  one.board_values = {{1, 0.5}, {2, 0.1}};
  problem.diameters.push_back({300, 5, {four, one}});
  problem.order = {Ordered(1, 4)};
  EXPECT_EQ(SolvePlan(problem, {}).logs[0], (std::vector<int32_t>{5, 0}));
  for (const bool per_line : {false, true}) {
    if (per_line) {
      problem.surplus_price = 1.0;
      problem.order[0].surplus_price = 0.25;
    } else {
      problem.surplus_price = 0.25;
    }
    const PlanSolution solution = SolvePlan(problem, {});
    EXPECT_EQ(solution.logs[0], (std::vector<int32_t>{0, 5})) << per_line;
    const PlanSummary summary = SummarisePlan(problem, solution.logs);
    EXPECT_NEAR(summary.value, 6.0, 1e-12);
    EXPECT_NEAR(summary.surplus_markdown, 0.375, 1e-12);
    EXPECT_NEAR(summary.worth(Objective::kValue), 5.625, 1e-12);
  }
}

// A set-up of 120 s per option sawn, and room at the end of each shift but
// the last for one set-up and the longest log.
TEST(PlanSolverTest, WithSetUpsChargedMatchesEveryIntegerPlanOfTinyYards) {
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    for (Objective objective :
         {Objective::kValue, Objective::kLogs, Objective::kProfit, Objective::kValuePerHour}) {
      PlanProblem problem = RandomProblem(seed);
      problem.objective = objective;
      problem.setup_seconds = 120.0;
      problem.shift_count = 1 + static_cast<int32_t>(seed % 3);
      problem.saw_hours = (1 + seed % 4) * YardSeconds(problem) / 3.0 / 3600.0;
      ExpectBestPlan(problem,
                     "seed " + std::to_string(seed) + " objective " + ObjectiveName(objective));
    }
  }
}

TEST(PlanSolverTest, ValuePerHourWithoutHoursMatchesEveryIntegerPlan) {
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    PlanProblem problem = RandomProblem(seed);
    problem.objective = Objective::kValuePerHour;
    ExpectBestPlan(problem, "seed " + std::to_string(seed));
  }
}

TEST(PlanSolverTest, TheFewestHoursToFillMatchEveryIntegerPlan) {
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    PlanProblem problem = RandomProblem(seed);
    problem.saw_hours = 0.01;  // ignored: the hours to fill are wanted whatever they are
    // Every other yard pays a set-up per pattern sawn, within the hours to fill.
    if (seed % 2 == 0) problem.setup_seconds = 400.0;
    const HoursToFill found = FewestHoursToFill(problem, {});
    const HoursToFill best = testing::BruteForceFewestHours(problem);
    EXPECT_TRUE(found.proven_optimal) << seed;
    EXPECT_EQ(found.boards_short, best.boards_short) << seed;
    EXPECT_NEAR(found.saw_hours, best.saw_hours, 1e-9) << seed;
  }
}

// Two options give the same boards; the worthier one saws twice as slowly.
// Unbound, every log takes it; within 1800 s of four logs, two of each: 2 x
// 600 + 2 x 300 s, value 3.8 (four fast ones give 3.6, three slow ones 3.0).
TEST(PlanSolverTest, AFasterOptionAlikeToTheOrderIsOfferedWhenTheHoursBind) {
  PlanProblem problem;
  problem.diameters.push_back(
      {300, 4, {Option(0, 1.0, {{1, 2}}, 600.0), Option(1, 0.9, {{1, 2}}, 300.0)}});
  problem.order = {Ordered(1, 2)};
  EXPECT_EQ(SolvePlan(problem, {}).logs[0], (std::vector<int32_t>{4, 0}));
  problem.saw_hours = 0.5;
  const PlanSolution solution = SolvePlan(problem, {});
  EXPECT_EQ(solution.logs[0], (std::vector<int32_t>{2, 2}));
  EXPECT_NEAR(SummarisePlan(problem, solution.logs).value, 3.8, 1e-9);
}

// Option 0 earns 1.0 in 360 s (10 an hour), option 1 1.5 in 720 s (7.5 an
// hour), four logs. Value per hour saws all four on option 0 (4.0 at 10 an
// hour) whatever the hours; the value objective, in four hours, all four on
// option 1 (6.0), and in half an hour (1800 s) three on option 0 and one on
// option 1 (4.5).
TEST(PlanSolverTest, ValuePerHourTakesTheBestRateThenTheMostValueAtIt) {
  PlanProblem problem;
  problem.diameters.push_back(
      {300, 4, {Option(0, 1.0, {{1, 1}}, 360.0), Option(1, 1.5, {{1, 1}}, 720.0)}});
  problem.order = {Ordered(1, 0)};
  const std::vector<std::tuple<double, Objective, std::vector<int32_t>>> cases = {
      {4.0, Objective::kValue, {0, 4}},
      {4.0, Objective::kValuePerHour, {4, 0}},
      {0.5, Objective::kValue, {3, 1}},
      {0.5, Objective::kValuePerHour, {4, 0}},
  };
  for (const auto& [hours, objective, logs] : cases) {
    problem.saw_hours = hours;
    problem.objective = objective;
    EXPECT_EQ(SolvePlan(problem, {}).logs[0], logs) << hours << " h, " << ObjectiveName(objective);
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

TEST(PlanSolverTest, UnderProfitALogThatDoesNotPayIsSawnOnlyForTheOrder) {
  PlanProblem problem = TwoDiameterYard(0, 3);
  problem.objective = Objective::kProfit;
  problem.diameters[0].cost = 0.5;  // its one option earns 0.4
  problem.order = {Ordered(2, 0)};
  EXPECT_EQ(SolvePlan(problem, {}).logs[0], std::vector<int32_t>{0});
  problem.order = {Ordered(2, 2)};
  const PlanSolution solution = SolvePlan(problem, {});
  EXPECT_EQ(solution.logs[0], std::vector<int32_t>{2});
  EXPECT_NEAR(SummarisePlan(problem, solution.logs).profit(), -0.2, 1e-9);
  // The value objective saws all three.
  problem.objective = Objective::kValue;
  EXPECT_EQ(SolvePlan(problem, {}).logs[0], std::vector<int32_t>{3});
}

// Options that give the same ordered boards reach the solver as one, the
// worthiest; the plan still names the option that was chosen.
TEST(PlanSolverTest, OptionsAlikeToTheOrderAreSawnWithTheWorthiest) {
  PlanProblem problem;
  problem.diameters.push_back({300,
                               4,
                               {Option(0, 1.0, {{1, 2}}), Option(1, 1.4, {{1, 2}, {3, 5}}),
                                Option(2, 1.2, {{1, 2}, {3, 1}}), Option(3, 0.9, {{2, 1}})}});
  problem.order = {Ordered(1, 6), Ordered(2, 1)};
  const PlanSolution solution = SolvePlan(problem, {});
  EXPECT_EQ(solution.logs[0], (std::vector<int32_t>{0, 3, 0, 1}));
  // A start on a merged-away option is moved to its stand-in.
  const PlanLogs start{{2, 0, 1, 1}};
  EXPECT_EQ(SolvePlan(problem, {}, &start).logs[0], (std::vector<int32_t>{0, 3, 0, 1}));
}

// A saw time no shift can hold (a feed of 1e-300 m/min) spans more than the
// program's doubles resolve: the solver ends without a plan, and the message
// names the solve, how it ended and what to check, in a few hundred bytes.
TEST(PlanSolverTest, ASolveWithoutAPlanSaysWhichSolveHowItEndedAndWhatToDo) {
  PlanProblem problem;
  problem.diameters.push_back({300, 4, {Option(0, 1.0, {{1, 3}}, 6.8e303)}});
  problem.order = {Ordered(1, 3)};
  problem.saw_hours = 8.0;
  try {
    SolvePlan(problem, {});
    FAIL() << "a plan of a saw time of 1.9e+300 h";
  } catch (const PlanSolverError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message,
              "the solver (CBC) ended the solve \"fill the order\" without a plan: an option's "
              "saw time per log reaches 1.89e+300 h, which no shift holds; check the saw "
              "settings (--saw, --saw-file) and plan again");
  }
}

// The time limit is for every solve of a command together: each solve gets
// the time left shared equally with those still to come.
TEST(PlanSolverTest, TheTimeLimitIsSharedAmongTheSolvesStillToCome) {
  EXPECT_FALSE(SolverSettings{}.ShareSeconds());
  EXPECT_FALSE(SolverSettings::WithinSeconds(0.0).ShareSeconds());
  const SolverSettings settings = SolverSettings::WithinSeconds(100.0);
  const double alone = *settings.ShareSeconds();
  EXPECT_GT(alone, 99.0);
  EXPECT_LE(alone, 100.0);
  const double fifth = *settings.Then(4).ShareSeconds();
  EXPECT_GT(fifth, 19.8);
  EXPECT_LE(fifth, 20.0);
  SolverSettings spent = settings;
  spent.deadline = SolverSettings::Clock::now() - std::chrono::seconds(1);
  EXPECT_EQ(*spent.ShareSeconds(), 0.0);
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
