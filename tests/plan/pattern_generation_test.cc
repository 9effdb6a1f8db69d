// The plan's pattern generation: the relaxation's duals on plans worked by
// hand, the generated relaxation against one over every pattern of a family
// enumerated plainly, and `plan --generate` on the demo task.
#include "plan/pattern_generation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>
#include <sstream>
#include <string>

#include "plan/plan_summary.h"
#include "plan/task_options.h"
#include "plan/task_patterns.h"
#include "report/geometry_check.h"
#include "report/task_report.h"
#include "tests/plan/brute_force_plan.h"
#include "tests/support/command_runner.h"
#include "tests/support/temp_database.h"

namespace millplan::plan {
namespace {

using testing::Option;
using testing::Ordered;

PlanProblem OneDiameter(int32_t count, std::vector<PlanOption> options,
                        std::vector<OrderedSize> order) {
  PlanProblem problem;
  YardDiameter& diameter = problem.diameters.emplace_back();
  diameter.d_main = 200;
  diameter.count = count;
  diameter.options = std::move(options);
  problem.order = std::move(order);
  return problem;
}

TEST(PatternGenerationTest, DualsAndReducedWorthOfPlansWorkedByHand) {
  constexpr double kTight = 1e-9;
  {
    // The yard binds: 4 logs of worth 5 each; a log more is worth 5.
    const PlanProblem problem = OneDiameter(4, {Option(0, 5.0, {{1, 1}})}, {Ordered(1, 2)});
    const PlanRelaxation lp = SolvePlanRelaxation(problem, std::nullopt);
    ASSERT_TRUE(lp.optimal);
    EXPECT_NEAR(lp.worth, 20.0, kTight);
    EXPECT_NEAR(lp.diameter_duals[0], 5.0, kTight);
    EXPECT_NEAR(lp.min_duals[0], 0.0, kTight);
    EXPECT_NEAR(lp.ReducedWorth(problem, 0, Option(9, 7.0, {})), 2.0, kTight);
    EXPECT_NEAR(lp.ReducedWorth(problem, 0, Option(9, 4.0, {{1, 3}})), -1.0, kTight);
  }
  {
    // A maximum binds: 4 logs on A (worth 2, one board of size 1), 6 on B
    // (worth 1); a log is worth 1, a board of size 1 under the maximum 2 - 1.
    const PlanProblem problem =
        OneDiameter(10, {Option(0, 2.0, {{1, 1}}), Option(1, 1.0, {})}, {Ordered(1, 0, 4)});
    const PlanRelaxation lp = SolvePlanRelaxation(problem, std::nullopt);
    EXPECT_NEAR(lp.worth, 14.0, kTight);
    EXPECT_NEAR(lp.diameter_duals[0], 1.0, kTight);
    EXPECT_NEAR(lp.max_duals[0], 1.0, kTight);
    EXPECT_NEAR(lp.ReducedWorth(problem, 0, Option(9, 3.0, {{1, 2}})), 0.0, kTight);
    EXPECT_NEAR(lp.ReducedWorth(problem, 0, Option(9, 1.5, {})), 0.5, kTight);
    // The search sees a board of size 1 at its price less the maximum's dual.
    EXPECT_NEAR(ValuesAtDuals(problem, lp).dual_per_board.at(1), -1.0, kTight);
  }
  {
    // A minimum binds: 6 logs on A (worth 1, one board of size 1) for the
    // order, 4 on B (worth 2); a board of size 1 is worth 2 - 1 more to the plan.
    const PlanProblem problem =
        OneDiameter(10, {Option(0, 1.0, {{1, 1}}), Option(1, 2.0, {})}, {Ordered(1, 6)});
    const PlanRelaxation lp = SolvePlanRelaxation(problem, std::nullopt);
    EXPECT_NEAR(lp.worth, 14.0, kTight);
    EXPECT_NEAR(lp.diameter_duals[0], 2.0, kTight);
    EXPECT_NEAR(lp.min_duals[0], 1.0, kTight);
    EXPECT_NEAR(lp.ReducedWorth(problem, 0, Option(9, 1.5, {{1, 2}})), 1.5, kTight);
    EXPECT_NEAR(ValuesAtDuals(problem, lp).dual_per_board.at(1), 1.0, kTight);
  }
  {
    // The saw binds: 500 s hold 5 logs of 100 s worth 3; a second is worth 0.03.
    PlanProblem problem = OneDiameter(10, {Option(0, 3.0, {}, 100.0)}, {Ordered(1, 0)});
    problem.saw_hours = 500.0 / 3600.0;
    const PlanRelaxation lp = SolvePlanRelaxation(problem, std::nullopt);
    EXPECT_NEAR(lp.worth, 15.0, 1e-7);
    EXPECT_NEAR(lp.diameter_duals[0], 0.0, kTight);
    EXPECT_NEAR(lp.capacity_dual, 0.03, kTight);
    EXPECT_NEAR(lp.ReducedWorth(problem, 0, Option(9, 2.0, {}, 50.0)), 0.5, kTight);
  }
  {
    // The order cannot be filled: a board short costs the penalty, and so a
    // board of the size is worth it to the plan.
    const PlanProblem problem = OneDiameter(1, {Option(0, 1.0, {})}, {Ordered(1, 3)});
    const PlanRelaxation lp = SolvePlanRelaxation(problem, std::nullopt);
    EXPECT_NEAR(lp.boards_short, 3.0, kTight);
    EXPECT_NEAR(lp.min_duals[0], lp.per_board_short, kTight);
    EXPECT_GT(lp.ReducedWorth(problem, 0, Option(9, 0.5, {{1, 1}})), 0.0);
  }
}

// A family of patterns enumerated plainly: a log of each diameter holds
// boards of sizes 1 ... 3 whose widths add up to at most its width.
struct Family {
  std::vector<int32_t> widths;           // per size
  std::vector<double> prices;            // per board of each size
  std::vector<int32_t> diameter_widths;  // per diameter
  std::vector<double> seconds;           // per diameter: every pattern alike

  std::vector<PlanOption> Patterns(size_t d) const {
    std::vector<PlanOption> patterns;
    const int32_t room = diameter_widths[d];
    for (int32_t a = 0; a * widths[0] <= room; ++a) {
      for (int32_t b = 0; a * widths[0] + b * widths[1] <= room; ++b) {
        for (int32_t c = 0; a * widths[0] + b * widths[1] + c * widths[2] <= room; ++c) {
          if (a + b + c == 0) continue;
          std::map<int32_t, int32_t> boards;
          if (a > 0) boards[1] = a;
          if (b > 0) boards[2] = b;
          if (c > 0) boards[3] = c;
          PlanOption option =
              Option(0, a * prices[0] + b * prices[1] + c * prices[2], boards, seconds[d]);
          option.board_count = a + b + c;
          patterns.push_back(option);
        }
      }
    }
    return patterns;
  }
};

Family RandomFamily(std::mt19937& random, size_t diameters) {
  std::uniform_int_distribution<int32_t> width(2, 5);
  std::uniform_real_distribution<double> price(0.5, 3.0);
  Family family;
  for (int k = 0; k < 3; ++k) {
    family.widths.push_back(width(random));
    family.prices.push_back(price(random));
  }
  for (size_t d = 0; d < diameters; ++d) {
    family.diameter_widths.push_back(std::uniform_int_distribution<int32_t>(5, 12)(random));
    family.seconds.push_back(std::uniform_int_distribution<int32_t>(60, 300)(random));
  }
  return family;
}

// The pricing a search does on the family: the three patterns most valuable at
// the board values, of every diameter asked.
PatternSearch FamilySearch(const Family& family, const PlanProblem& problem) {
  return [&family, &problem](const BoardValues& values, const std::vector<int32_t>& d_mains) {
    std::map<int32_t, std::vector<FoundPattern>> found;
    for (size_t d = 0; d < problem.diameters.size(); ++d) {
      if (std::find(d_mains.begin(), d_mains.end(), problem.diameters[d].d_main) == d_mains.end()) {
        continue;
      }
      std::vector<PlanOption> patterns = family.Patterns(d);
      const auto at_values = [&](const PlanOption& option) {
        double value = values.price_weight * option.value;
        for (const auto& [nn, boards] : option.boards_by_size) {
          const auto dual = values.dual_per_board.find(nn);
          if (dual != values.dual_per_board.end()) value += boards * dual->second;
        }
        return value;
      };
      std::stable_sort(
          patterns.begin(), patterns.end(),
          [&](const PlanOption& a, const PlanOption& b) { return at_values(a) > at_values(b); });
      patterns.resize(std::min<size_t>(patterns.size(), 3));
      for (const PlanOption& option : patterns) {
        found[problem.diameters[d].d_main].push_back({option, {}});
      }
    }
    return found;
  };
}

TEST(PatternGenerationTest, TheBoundEqualsTheRelaxationOverEveryPatternOfTheFamily) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 random(seed);
    const size_t diameters = 1 + seed % 3;
    const Family family = RandomFamily(random, diameters);
    PlanProblem start;
    start.objective = std::array{Objective::kValue, Objective::kProfit, Objective::kLogs}[seed % 3];
    for (size_t d = 0; d < diameters; ++d) {
      YardDiameter& diameter = start.diameters.emplace_back();
      diameter.d_main = 200 + 20 * static_cast<int32_t>(d);
      diameter.count = std::uniform_int_distribution<int32_t>(1, 8)(random);
      diameter.cost = std::uniform_real_distribution<double>(0.0, 4.0)(random);
      // Start with the patterns of size 1 alone: sizes 2 and 3 in no option.
      diameter.options.push_back(family.Patterns(d).front());
    }
    for (int32_t nn = 1; nn <= 3; ++nn) {
      std::optional<int32_t> max;
      if (seed % 4 == 0 && nn == 1) max = 2;
      const int32_t min = std::uniform_int_distribution<int32_t>(0, 12)(random);
      start.order.push_back(Ordered(nn, min, max));
    }
    if (seed % 5 == 0) start.saw_hours = 600.0 / 3600.0;
    const std::string name = "seed " + std::to_string(seed);

    const GeneratedPatterns generated =
        GeneratePatterns(start, FamilySearch(family, start), GenerationLimits{});
    ASSERT_TRUE(generated.converged) << name << " " << generated.stopped_by;
    PlanProblem every = start;
    for (size_t d = 0; d < diameters; ++d) every.diameters[d].options = family.Patterns(d);
    const PlanRelaxation all = SolvePlanRelaxation(every, std::nullopt);
    // The penalty is the same weight only if the spread is: compare the fill
    // and the worth, each of which the relaxation optimises in turn.
    EXPECT_NEAR(generated.relaxation.boards_short, all.boards_short, 1e-6) << name;
    EXPECT_NEAR(generated.relaxation.worth, all.worth, 1e-6 * (1.0 + std::abs(all.worth))) << name;

    // The integer plan over the generated columns: never shorter of boards nor worth less.
    const PlanSummary without = SummarisePlan(start, SolvePlan(start, {}).logs);
    const PlanSummary with =
        SummarisePlan(generated.problem, SolvePlan(generated.problem, {}).logs);
    EXPECT_LE(with.boards_short, without.boards_short) << name;
    if (with.boards_short == without.boards_short && start.objective != Objective::kLogs) {
      EXPECT_GE(with.worth(start.objective), without.worth(start.objective) - 1e-9) << name;
    }
    for (const YardDiameter& diameter : generated.problem.diameters) {
      for (size_t v = 1; v < diameter.options.size(); ++v) {
        EXPECT_TRUE(diameter.options[v].generated) << name;
        EXPECT_EQ(diameter.options[v].vers, kFirstGeneratedVers + static_cast<int32_t>(v) - 1);
      }
    }
  }
}

TEST(PatternGenerationTest, StopsAtItsLimitOfRoundsAndSaysSo) {
  std::mt19937 random(7);
  const Family family = RandomFamily(random, 2);
  PlanProblem start;
  for (size_t d = 0; d < 2; ++d) {
    YardDiameter& diameter = start.diameters.emplace_back();
    diameter.d_main = 200 + 20 * static_cast<int32_t>(d);
    diameter.count = 5;
    diameter.options.push_back(family.Patterns(d).front());
  }
  start.order = {Ordered(2, 10), Ordered(3, 10)};
  GenerationLimits limits;
  limits.most_rounds = 1;
  const GeneratedPatterns generated = GeneratePatterns(start, FamilySearch(family, start), limits);
  EXPECT_EQ(generated.rounds, 1);
  EXPECT_FALSE(generated.converged);
  EXPECT_EQ(generated.stopped_by, "the limit of 1 rounds");
  EXPECT_GT(generated.patterns, 0);
  PlanSummary summary = SummarisePlan(generated.problem, SolvePlan(generated.problem, {}).logs);
  EXPECT_NE(GenerationText(generated, summary, start.objective, 0)
                .find("stopped by the limit of 1 rounds"),
            std::string::npos);
}

TEST(PatternGenerationTest, NamesTheOrderedSizesInNoOptionOfAYardDiameter) {
  PlanProblem problem = OneDiameter(3, {Option(0, 1.0, {{1, 1}})}, {});
  problem.order = {Ordered(1, 1), Ordered(2, 1), Ordered(3, 0)};
  problem.order[1].h = 44;
  problem.order[1].w = 175;
  problem.order[1].l = 4500;
  // A diameter without logs holds nothing for the plan.
  YardDiameter& empty = problem.diameters.emplace_back();
  empty.d_main = 300;
  empty.options = {Option(0, 1.0, {{2, 1}})};
  const std::vector<OrderedSize> missing = SizesInNoOption(problem);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_EQ(missing[0].size_nns, std::vector<int32_t>{2});
  EXPECT_NE(SizesInNoOptionText(problem).find("44×175×4500 (ordered)"), std::string::npos);
  EXPECT_NE(SizesInNoOptionText(problem).find("--generate"), std::string::npos);
}

std::string DemoTask() { return std::string(MILLPLAN_SOURCE_DIR) + "/demo/demo_task.json"; }

std::string WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path) << text;
  return path.string();
}

TEST(PatternGenerationTest, OnTheDemoTaskItFillsWhatTheRulesCannotWithCheckedPatterns) {
  ::millplan::testing::TempDatabase database;
  using ::millplan::testing::RunMillplan;
  ASSERT_EQ(RunMillplan("import " + database.path() + " " + DemoTask()).exit_code, 0);
  ASSERT_EQ(RunMillplan("run band " + database.path() + " 1 --threads 2 --d-fin 300").exit_code, 0);
  const std::string logs =
      WriteFile(database.folder() / "logs.csv", "d_main,count\n200,20\n240,20\n280,20\n");
  // 32x100x3000 and 50x150x3000 lie in no option the rules kept for these logs.
  const std::string order = WriteFile(database.folder() / "order.csv",
                                      "h,w,l,min\n22,100,3000,50\n32,100,3000,40\n"
                                      "50,150,3000,30\n50,200,6000,100\n");
  const std::string plan = "plan " + database.path() + " 1 --logs " + logs + " --order " + order;
  const ::millplan::testing::CommandResult without = RunMillplan(plan);
  EXPECT_EQ(without.exit_code, 3) << without.printed();
  EXPECT_NE(without.out.find("No option of any yard diameter holds 50×150×3000"), std::string::npos)
      << without.out;
  const std::filesystem::path out = database.folder() / "out";
  for (const std::string& refused : {std::string(" --write-patterns --out ") + out.string(),
                                     std::string(" --generate --write-patterns")}) {
    const ::millplan::testing::CommandResult result = RunMillplan(plan + refused);
    EXPECT_EQ(result.exit_code, 2) << refused;
    EXPECT_NE(result.err.find("--write-patterns writes the patterns --generate makes"),
              std::string::npos)
        << result.err;
    EXPECT_FALSE(std::filesystem::exists(out));
  }
  const ::millplan::testing::CommandResult with =
      RunMillplan(plan + " --generate --method band --write-patterns --out " + out.string());
  EXPECT_EQ(with.exit_code, 0) << with.printed();
  EXPECT_NE(with.out.find("then no diameter offered one that pays), 0 refused"), std::string::npos)
      << with.out;
  EXPECT_NE(with.out.find("(generated)"), std::string::npos) << with.out;
  const std::string csv = ::millplan::testing::ReadText(out / "plan.csv");
  EXPECT_NE(csv.find("\ngenerated,"), std::string::npos) << csv;  // a generated pattern's line
  EXPECT_NE(::millplan::testing::ReadText(out / "patterns.csv").find("nn_task,nn_mov,d_main"),
            std::string::npos);
  // The page links each generated pattern sawn to its drawings, which are there.
  const std::string html = ::millplan::testing::ReadText(out / "plan.html");
  std::smatch link;
  ASSERT_TRUE(std::regex_search(html, link, std::regex("plan_band_d[0-9]+_v1[0-9][0-9]\\.svg")))
      << html;
  EXPECT_TRUE(std::filesystem::exists(out / link.str())) << link.str();
  EXPECT_TRUE(std::filesystem::exists(out / report::View3dFileName(link.str())));

  // Every generated pattern, in memory, passes the full check as a row does.
  const SawTiming timing{Method::kBand, sawtime::DefaultMachineSettings()};
  const TaskOptions task = LoadTaskOptions(database.path(), 1, timing);
  std::istringstream logs_in("d_main,count\n200,20\n240,20\n280,20\n");
  std::istringstream order_in("h,w,l,min\n32,100,3000,40\n50,150,3000,30\n");
  const PlanProblem start =
      MakePlanProblem(task, ReadYard(logs_in, "logs.csv", task.ForYard()),
                      ReadOrder(order_in, "order.csv", task.sizes), Objective::kProfit);
  TaskPatterns patterns(database.path(), 1, Method::kBand, timing, 2);
  const GeneratedPatterns generated = GeneratePatterns(start, patterns.AsSearch(), {});
  EXPECT_GT(generated.patterns, 0);
  EXPECT_EQ(patterns.refused(), 0);
  const report::TaskSchemes schemes = patterns.SchemesOf(generated.schemes);
  EXPECT_TRUE(report::CheckSchemesFully(schemes, patterns.Rules()).empty());
  const PlanSummary summary =
      SummarisePlan(generated.problem, SolvePlan(generated.problem, {}).logs);
  EXPECT_EQ(summary.boards_short, 0);
}

TEST(PatternGenerationTest, TheRadialSearchPricesToo) {
  ::millplan::testing::TempDatabase database;
  using ::millplan::testing::RunMillplan;
  ASSERT_EQ(RunMillplan("import " + database.path() + " " + DemoTask()).exit_code, 0);
  ASSERT_EQ(RunMillplan("run radial " + database.path() + " 1 --threads 2 --d-fin 300").exit_code,
            0);
  const SawTiming timing{Method::kRadial, sawtime::DefaultMachineSettings()};
  const TaskOptions task = LoadTaskOptions(database.path(), 1, timing);
  std::istringstream logs_in("d_main,count\n200,20\n240,20\n280,20\n");
  // 25x100x4000 lies in no option the radial rules kept for these logs.
  std::istringstream order_in("h,w,l,min\n22,100,3000,500\n32,100,3000,400\n25,100,4000,300\n");
  const PlanProblem start =
      MakePlanProblem(task, ReadYard(logs_in, "logs.csv", task.ForYard()),
                      ReadOrder(order_in, "order.csv", task.sizes), Objective::kValue);
  ASSERT_EQ(SizesInNoOption(start).size(), 1u);
  TaskPatterns patterns(database.path(), 1, Method::kRadial, timing, 2);
  const GeneratedPatterns generated = GeneratePatterns(start, patterns.AsSearch(), {});
  EXPECT_TRUE(generated.converged);
  EXPECT_GT(generated.patterns, 0);
  EXPECT_EQ(patterns.refused(), 0);
  EXPECT_TRUE(SizesInNoOption(generated.problem).empty());
  EXPECT_TRUE(
      report::CheckSchemesFully(patterns.SchemesOf(generated.schemes), patterns.Rules()).empty());
  const PlanSummary without = SummarisePlan(start, SolvePlan(start, {}).logs);
  const PlanSummary with = SummarisePlan(generated.problem, SolvePlan(generated.problem, {}).logs);
  EXPECT_LT(with.boards_short, without.boards_short);
}

}  // namespace
}  // namespace millplan::plan
