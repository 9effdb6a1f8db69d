// The decision per log: the hand-worked logs turned and shifted to what they
// hold, the optimised never below the default on generated logs, and the
// carriage's error drawn the same for the same seed.
#include "shaped/log_decision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "shaped/virtual_logs.h"
#include "shaped_fixture.h"

namespace millplan::shaped {
namespace {

using testing::Board;
using testing::LogOf;
using testing::NoAllowance;
using testing::Size;

const SizeItem k25x100 = Size(1, 25, 100, 3000, 1.0);
const SizeItem k25x75 = Size(2, 25, 75, 3000, 1.0);
const SizeItem k25x50 = Size(3, 25, 50, 3000, 1.0);

report::TaskSchemes OneClass(int32_t d_main, std::vector<report::SchemeOption> options) {
  report::TaskSchemes schemes;
  schemes.task.l = 3000;
  report::DiameterSchemes& diameter = schemes.diameters.emplace_back();
  diameter.job = NoAllowance(d_main, 3000);
  diameter.options = std::move(options);
  return schemes;
}

TEST(LogDecisionTest, TheHandWorkedLogsAreTurnedAndShiftedToAllTheirBoards) {
  // The oval log and the swept log of the sawing tests, each with its
  // pattern as its class's one option.
  const yard::SizeList sizes({k25x100, k25x75, k25x50}, TaskRow{});
  {
    const report::TaskSchemes schemes =
        OneClass(120, {{0,
                        {Board(k25x100, -50, 50, -12.5, 12.5), Board(k25x75, -37.5, 37.5, 30, 55),
                         Board(k25x75, -37.5, 37.5, -55, -30)}}});
    const LogDecider decider(schemes, sizes);
    const ShapedLog oval = LogOf(3000, {{160, 120, 0, 0, 0}, {160, 120, 0, 0, 0}});
    const LogDecision decision = decider.Decide(oval, 120, 1);
    // Unturned the outer boards are edged to 25x50 (hypot-free: (25 / 80.5)²
    // + (55 / 60.5)² = 0.923 <= 1).
    EXPECT_DOUBLE_EQ(decision.default_choice.value, 25.0 * (100 + 2 * 50) * 3000 / 1e9);
    EXPECT_DOUBLE_EQ(decision.optimised.value, 25.0 * (100 + 2 * 75) * 3000 / 1e9);
    // Only a turn near the quarter turn brings the tall pattern along the major axis.
    EXPECT_NEAR(std::remainder(decision.optimised.placement.turn_deg, 180.0), 90.0, 30.0);
  }
  {
    const report::TaskSchemes schemes =
        OneClass(140, {{0,
                        {Board(k25x100, -50, 50, -12.5, 12.5), Board(k25x50, -25, 25, 25, 50),
                         Board(k25x50, -25, 25, -50, -25)}}});
    const LogDecider decider(schemes, sizes);
    const ShapedLog swept =
        LogOf(3000, {{140, 140, 0, 0, 0}, {140, 140, 0, 0, 20}, {140, 140, 0, 0, 0}});
    const LogDecision decision = decider.Decide(swept, 140, 1);
    EXPECT_DOUBLE_EQ(decision.default_choice.value, 25.0 * (100 + 50) * 3000 / 1e9);
    EXPECT_DOUBLE_EQ(decision.optimised.value, 25.0 * (100 + 2 * 50) * 3000 / 1e9);
    EXPECT_EQ(decision.optimised.placement.turn_deg, 0.0);  // the first tries that hold all
    EXPECT_EQ(decision.optimised.placement.shift_y_mm, 10.0);
  }
}

TEST(LogDecisionTest, TheTriesHoldHornsDownAndUpAndTheDefaultFirst) {
  const yard::SizeList sizes({k25x100}, TaskRow{});
  const report::TaskSchemes schemes = OneClass(120, {{0, {Board(k25x100, -50, 50, -12.5, 12.5)}}});
  const LogDecider decider(schemes, sizes, {15, 5, 2});
  const std::vector<Placement>& tries = decider.placements();
  EXPECT_EQ(tries.size(), 24u * 25u);
  EXPECT_EQ(tries.front(), Placement{});
  EXPECT_NE(std::find(tries.begin(), tries.end(), Placement{180, 0, 0}), tries.end());
  EXPECT_NE(std::find(tries.begin(), tries.end(), Placement{165, -10, 10}), tries.end());
}

// Three classes of generated options: boards stacked about the centre,
// narrower toward the outside, as a search lays them.
report::SchemeOption Stacked(int32_t vers, double half_height,
                             const std::vector<SizeItem>& widths) {
  report::SchemeOption option{vers, {}};
  double y = -half_height;
  for (const SizeItem& size : widths) {
    option.boards.push_back(Board(size, -size.w / 2.0, size.w / 2.0, y, y + size.h));
    y += size.h + 3;
  }
  return option;
}

report::TaskSchemes ThreeClasses() {
  report::TaskSchemes schemes;
  schemes.task.l = 3000;
  for (const int32_t d_main : {140, 150, 160}) {
    report::DiameterSchemes& diameter = schemes.diameters.emplace_back();
    diameter.job = {d_main, d_main + 30, d_main - 10, 0, 3000, 0.0};
    diameter.options = {Stacked(0, 70, {k25x50, k25x75, k25x100, k25x100, k25x75}),
                        Stacked(1, 60, {k25x75, k25x100, k25x100, k25x75}),
                        Stacked(2, 45, {k25x100, k25x100, k25x100})};
  }
  return schemes;
}

TEST(LogDecisionTest, TheOptimisedIsNeverBelowTheDefault) {
  const yard::SizeList sizes({k25x100, k25x75, k25x50}, TaskRow{});
  const report::TaskSchemes schemes = ThreeClasses();
  const LogDecider decider(schemes, sizes, {30, 5, 1}, {2, 2});
  int gained = 0;
  for (const int32_t d_main : {140, 150, 160}) {
    const std::vector<ShapedLog> logs = GenerateLogs(d_main, 40, 3000, 3);
    for (size_t i = 0; i < logs.size(); ++i) {
      const LogDecision decision = decider.Decide(logs[i], d_main, i);
      EXPECT_GE(decision.optimised.value, decision.default_choice.value) << logs[i].id;
      gained += decision.optimised.value > decision.default_choice.value;
      const LogDecision again = decider.Decide(logs[i], d_main, i);
      EXPECT_EQ(again.miss, decision.miss);
      EXPECT_EQ(again.optimised_with_error, decision.optimised_with_error);
    }
  }
  EXPECT_GT(gained, 0);
}

TEST(LogDecisionTest, PassingOverTriesChoosesAsSawingEveryTry) {
  // Every try sawn whole, the first of the most value kept: the plain
  // search the decider's pass-over must agree with, choice for choice.
  const yard::SizeList sizes({k25x100, k25x75, k25x50, Size(4, 25, 50, 1500, 1.3)}, TaskRow{});
  const report::TaskSchemes schemes = ThreeClasses();
  const LogDecider decider(schemes, sizes, {30, 5, 1});
  LogDistributions swept;
  swept.bow_sd_mm_per_m = 6;
  swept.ovality_sd = 0.08;
  for (size_t c = 0; c < 3; ++c) {
    const int32_t d_main = schemes.diameters[c].job.d_main;
    for (const ShapedLog& log : GenerateLogs(d_main, 25, 3000, 9, swept)) {
      const LogDecision decision = decider.Decide(log, d_main, 1);
      SawChoice best = decision.default_choice;
      for (const Placement& placement : decider.placements()) {
        const PlacedLog placed(log, schemes.diameters[c].job, placement);
        // Own class first, then below, then above, as the decider orders them.
        for (const size_t n : {c, c - 1, c + 1}) {
          if (n >= 3) continue;
          for (const report::SchemeOption& option : schemes.diameters[n].options) {
            const double value = SawOnShapedLog(option, placed, sizes).value;
            if (value > best.value)
              best = {schemes.diameters[n].job.d_main, option.vers, placement, value};
          }
        }
      }
      EXPECT_EQ(decision.optimised.value, best.value) << log.id;
      EXPECT_EQ(decision.optimised.vers, best.vers) << log.id;
      EXPECT_EQ(decision.optimised.d_main, best.d_main) << log.id;
      EXPECT_EQ(decision.optimised.placement, best.placement) << log.id;
    }
  }
}

TEST(LogDecisionTest, AnOptionsMostValueIsReachedWhereEveryBoardComesOffAtItsDearest) {
  // Three boards: 25x100 kept (0.0075), and two 25x75 boards that the log
  // edges to 25x50 priced 2.0 (25 x 50 x 3000 x 2 / 1e9 = 0.0075), dearer
  // than their own 0.005625: the bound is 3 x 0.0075 = 0.0225 and this log
  // recovers all of it, so a bound any tighter would pass over the best try.
  const SizeItem dear50 = Size(5, 25, 50, 3000, 2.0);
  const yard::SizeList sizes({k25x100, k25x75, dear50}, TaskRow{});
  const report::SchemeOption option{
      0,
      {Board(k25x100, -50, 50, -12.5, 12.5), Board(k25x75, -37.5, 37.5, 30, 55),
       Board(k25x75, -37.5, 37.5, -55, -30)}};
  EXPECT_DOUBLE_EQ(MostValueOf(option, sizes), 0.0225);
  // The oval log unturned: the outer boards edged to 50 (0.923 <= 1).
  const ShapedLog oval = LogOf(3000, {{160, 120, 0, 0, 0}, {160, 120, 0, 0, 0}});
  const yard::RecoveredOption sawn =
      SawOnShapedLog(option, PlacedLog(oval, NoAllowance(120, 3000), {}), sizes);
  EXPECT_EQ(sawn.edged, 2);
  EXPECT_EQ(sawn.value, MostValueOf(option, sizes));
}

}  // namespace
}  // namespace millplan::shaped
