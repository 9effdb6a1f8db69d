// The decision per log: the hand-worked logs turned and shifted to what they
// hold, the optimised never below the default on generated logs, and the
// carriage's error drawn the same for the same seed.
#include "shaped/log_decision.h"

#include <gtest/gtest.h>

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
    const report::TaskSchemes schemes = OneClass(
        120, {{0, {Board(k25x100, -50, 50, -12.5, 12.5), Board(k25x75, -37.5, 37.5, 30, 55),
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
    const report::TaskSchemes schemes = OneClass(
        140, {{0, {Board(k25x100, -50, 50, -12.5, 12.5), Board(k25x50, -25, 25, 25, 50),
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
report::SchemeOption Stacked(int32_t vers, double half_height, const std::vector<SizeItem>& widths) {
  report::SchemeOption option{vers, {}};
  double y = -half_height;
  for (const SizeItem& size : widths) {
    option.boards.push_back(Board(size, -size.w / 2.0, size.w / 2.0, y, y + size.h));
    y += size.h + 3;
  }
  return option;
}

TEST(LogDecisionTest, TheOptimisedIsNeverBelowTheDefault) {
  const yard::SizeList sizes({k25x100, k25x75, k25x50}, TaskRow{});
  report::TaskSchemes schemes;
  schemes.task.l = 3000;
  for (const int32_t d_main : {140, 150, 160}) {
    report::DiameterSchemes& diameter = schemes.diameters.emplace_back();
    diameter.job = {d_main, d_main + 30, d_main - 10, 0, 3000, 0.0};
    diameter.options = {Stacked(0, 70, {k25x50, k25x75, k25x100, k25x100, k25x75}),
                        Stacked(1, 60, {k25x75, k25x100, k25x100, k25x75}),
                        Stacked(2, 45, {k25x100, k25x100, k25x100})};
  }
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

}  // namespace
}  // namespace millplan::shaped
