// Options sawn on shaped logs: worked by hand on an oval and a swept log,
// the round case as the round yard saws it, and the geometry against a
// second, plain implementation on random logs, placements and patterns.
#include "shaped/shaped_sawing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "shaped/virtual_logs.h"
#include "shaped_fixture.h"
#include "yard/real_log.h"

namespace millplan::shaped {
namespace {

using testing::Board;
using testing::LogOf;
using testing::NoAllowance;
using testing::Size;

const SizeItem k25x100 = Size(1, 25, 100, 3000, 1.0);
const SizeItem k25x75 = Size(2, 25, 75, 3000, 1.0);
const SizeItem k25x50 = Size(3, 25, 50, 3000, 1.0);
constexpr double kValue25x100 = 25.0 * 100 * 3000 / 1e9;  // 0.0075
constexpr double kValue25x75 = 25.0 * 75 * 3000 / 1e9;    // 0.005625
constexpr double kValue25x50 = 25.0 * 50 * 3000 / 1e9;    // 0.00375

TEST(ShapedSawingTest, AnOvalLogHoldsATallPatternTurnedAQuarterTurn) {
  // A cylinder 3000 mm long, 160 by 120 mm, its major axis along x; no
  // allowance, so with the rows' half millimetre its semi-axes are 80.5 and
  // 60.5. The pattern: a 25x100 board across the centre and a 25x75 board
  // above and below it, y from 30 to 55. Its outer corners (37.5, 55):
  //   unturned:  (37.5 / 80.5)² + (55 / 60.5)² = 0.2170 + 0.8264 = 1.043 > 1;
  //   turned 90: (37.5 / 60.5)² + (55 / 80.5)² = 0.3842 + 0.4668 = 0.851 <= 1.
  // The centre board's corner (50, 12.5) fits either way (0.43, 0.71). No
  // narrower 25 mm size than 75: unturned the outer boards are lost.
  const ShapedLog log = LogOf(3000, {{160, 120, 0, 0, 0}, {160, 120, 0, 0, 0}});
  const report::SchemeOption option{
      0,
      {Board(k25x100, -50, 50, -12.5, 12.5), Board(k25x75, -37.5, 37.5, 30, 55),
       Board(k25x75, -37.5, 37.5, -55, -30)}};
  const yard::SizeList sizes({k25x100, k25x75}, TaskRow{});
  const DiameterJob job = NoAllowance(120, 3000);
  const yard::RecoveredOption unturned = SawOnShapedLog(option, PlacedLog(log, job, {}), sizes);
  EXPECT_EQ(unturned.lost, 2);
  EXPECT_EQ(unturned.boards[1].fate, yard::BoardFate::kLost);
  EXPECT_DOUBLE_EQ(unturned.value, kValue25x100);
  const yard::RecoveredOption turned =
      SawOnShapedLog(option, PlacedLog(log, job, {90, 0, 0}), sizes);
  EXPECT_EQ(turned.lost, 0);
  EXPECT_EQ(turned.board_count, 3);
  EXPECT_DOUBLE_EQ(turned.value, kValue25x100 + 2 * kValue25x75);
}

TEST(ShapedSawingTest, ASweptLogKeepsWithAShiftTheBoardCentringLoses) {
  // Round, 140 mm (radius 70.5 with the half millimetre), 3000 mm long, its
  // middle 20 mm above the axis through its ends: horns down, the bow up. A
  // board of full length must lie within the circles about (0, 0) and
  // (0, 20). The pattern: a 25x100 board across the centre, a 25x50 board
  // above it (y 25 to 50) and one below (y -50 to -25).
  //   centred: the lower board's corner (25, -50) lies hypot(25, 70) = 74.3
  //     from (0, 20): lost; the upper's (25, 50) lies 55.9 from (0, 0).
  //   the pattern 10 mm up (the circles at (0, -10) and (0, 10)): the lower
  //     corner lies hypot(25, 60) = 65 from (0, 10) and hypot(25, 40) = 47.2
  //     from (0, -10), the upper's likewise, the centre board's (50, 12.5)
  //     hypot(50, 22.5) = 54.8: all three kept.
  const ShapedLog log =
      LogOf(3000, {{140, 140, 0, 0, 0}, {140, 140, 0, 0, 20}, {140, 140, 0, 0, 0}});
  const report::SchemeOption option{
      0,
      {Board(k25x100, -50, 50, -12.5, 12.5), Board(k25x50, -25, 25, 25, 50),
       Board(k25x50, -25, 25, -50, -25)}};
  const yard::SizeList sizes({k25x100, k25x50}, TaskRow{});
  const DiameterJob job = NoAllowance(140, 3000);
  EXPECT_DOUBLE_EQ(HornsDownTurn(log), 0.0);  // the bow already points up
  const yard::RecoveredOption centred = SawOnShapedLog(option, PlacedLog(log, job, {}), sizes);
  EXPECT_EQ(centred.boards[2].fate, yard::BoardFate::kLost);
  EXPECT_EQ(centred.boards[1].fate, yard::BoardFate::kKept);
  EXPECT_DOUBLE_EQ(centred.value, kValue25x100 + kValue25x50);
  const yard::RecoveredOption shifted =
      SawOnShapedLog(option, PlacedLog(log, job, {0, 0, 10}), sizes);
  EXPECT_EQ(shifted.lost, 0);
  EXPECT_DOUBLE_EQ(shifted.value, kValue25x100 + 2 * kValue25x50);
  // Horns up the bow points down: the upper board is lost instead.
  const yard::RecoveredOption horns_up =
      SawOnShapedLog(option, PlacedLog(log, job, {180, 0, 0}), sizes);
  EXPECT_EQ(horns_up.boards[1].fate, yard::BoardFate::kLost);
  EXPECT_EQ(horns_up.boards[2].fate, yard::BoardFate::kKept);
}

TEST(ShapedSawingTest, TheRadialMethodsBoardsKeepOutOfTheCoreAsTheLogLies) {
  // Round, 300 mm (every board below lies well within it), straight,
  // 3000 mm, a core of 40 mm (radius 20, less the half millimetre 19.5). A
  // 25x100 board from y = 22 to 47:
  //   centred its nearest point lies 22 from the core's centre: held;
  //   the pattern 5 mm down (the core at (0, 5)): 17 < 19.5, into the core:
  //     no narrower or shorter cut keeps out of it, so it is lost;
  //   without the rule (band saws) it is held there too.
  //   Turned 40 degrees the round core is the same: held centred.
  const ShapedLog log = LogOf(3000, {{300, 300, 0, 0, 0}, {300, 300, 0, 0, 0}});
  DiameterJob job = NoAllowance(300, 3000);
  job.core_diameter = 40;
  const report::SchemeOption option{0, {Board(k25x100, -50, 50, 22, 47)}};
  const yard::SizeList sizes({k25x100, k25x75, Size(4, 25, 100, 1500, 1.0)}, TaskRow{});
  EXPECT_EQ(SawOnShapedLog(option, PlacedLog(log, job, {}, true), sizes).lost, 0);
  EXPECT_EQ(SawOnShapedLog(option, PlacedLog(log, job, {40, 0, 0}, true), sizes).lost, 0);
  EXPECT_EQ(SawOnShapedLog(option, PlacedLog(log, job, {0, 0, -5}, true), sizes).lost, 1);
  EXPECT_EQ(SawOnShapedLog(option, PlacedLog(log, job, {0, 0, -5}, false), sizes).lost, 0);
  // A board beside the core, its corner (15, 15) at 21.2 from the centre,
  // held; at (13, 13), 18.4, into it; one across the core's centre, into it.
  const report::SchemeOption beside{0, {Board(k25x100, 15, 115, 15, 40)}};
  EXPECT_EQ(SawOnShapedLog(beside, PlacedLog(log, job, {}, true), sizes).board_count, 1);
  EXPECT_EQ(SawOnShapedLog(beside, PlacedLog(log, job, {}, true), sizes).edged, 0);
  const report::SchemeOption nearer{0, {Board(k25x100, 13, 113, 13, 38)}};
  EXPECT_EQ(SawOnShapedLog(nearer, PlacedLog(log, job, {}, true), sizes).lost, 1);
  const report::SchemeOption across{0, {Board(k25x100, -50, 50, -12.5, 12.5)}};
  EXPECT_EQ(SawOnShapedLog(across, PlacedLog(log, job, {}, true), sizes).lost, 1);
}

// Six 25x100x3000 boards about the centre, as the round yard's tests saw them.
report::SchemeOption SixBoards() {
  return {0,
          {Board(k25x100, -26.5, -1.5, -50, 50), Board(k25x100, 1.5, 26.5, -50, 50),
           Board(k25x100, -50, 50, 53, 78), Board(k25x100, -50, 50, -78, -53),
           Board(k25x100, 29.5, 54.5, -50, 50), Board(k25x100, -54.5, -29.5, -50, 50)}};
}

TEST(ShapedSawingTest, ARoundStraightLogSawsAsTheRoundYardsLog) {
  // A log narrowing to 176 mm at 1.5 m with the allowance of class 200
  // (sapwood 190: 10 mm off at 4000 mm): round sections on the axis.
  const DiameterJob job{200, 232, 190, 0, 4000, 0.0};
  harvest::YardLog yard_log;
  yard_log.length_mm = 4100;
  yard_log.diameters.top_ub = 200;
  yard_log.profile = {{0, 232}, {1500, 176}, {3000, 215}, {4100, 200}};
  ShapedLog shaped;
  shaped.length_mm = 4100;
  for (const harvest::ProfilePoint& point : yard_log.profile) {
    shaped.sections.push_back({point.z_mm, {point.d_mm, point.d_mm, 0.3, 0, 0}});
  }
  const yard::SizeList sizes({k25x100, k25x75, Size(4, 25, 75, 1500, 0.8)}, TaskRow{});
  const yard::RecoveredOption round =
      yard::SawOnRealLog(SixBoards(), yard::RealLog(yard_log, job), sizes);
  for (const double turn : {0.0, 37.0, 90.0}) {
    const yard::RecoveredOption sawn =
        SawOnShapedLog(SixBoards(), PlacedLog(shaped, job, {turn, 0, 0}), sizes);
    EXPECT_EQ(sawn.value, round.value) << turn;
    EXPECT_EQ(sawn.boards_by_size, round.boards_by_size) << turn;
    for (size_t i = 0; i < sawn.boards.size(); ++i) {
      EXPECT_EQ(sawn.boards[i].fate, round.boards[i].fate) << turn << " " << i;
      EXPECT_EQ(sawn.boards[i].rect, round.boards[i].rect) << turn << " " << i;
    }
  }
  EXPECT_EQ(round.edged, 2);  // the two across the waist
}

// The plain implementation: each corner taken back into the log's own frame
// and set against each section's ellipse in its own axes, with trigonometry.
bool PlainHolds(const ShapedLog& log, const DiameterJob& job, const Placement& placement,
                const report::BoardRect& rect, double length) {
  if (length > log.length_mm) return false;
  std::vector<double> at{length};
  for (const ShapeSection& section : log.sections) {
    if (section.z_mm < length) at.push_back(section.z_mm);
  }
  if (job.l < length) at.push_back(job.l);
  const double turn = HornsDownTurn(log) + placement.turn_deg * std::numbers::pi / 180;
  for (const double z : at) {
    Ellipse e = log.SectionAt(z);
    const double allowance = (job.d_main - job.sapwood_diameter) * std::min(1.0, z / job.l);
    for (const double x : {rect.x0, rect.x1}) {
      for (const double y : {rect.y0, rect.y1}) {
        // Saw frame -> log frame: undo the shift, then the turn.
        const double sx = x + placement.shift_x_mm;
        const double sy = y + placement.shift_y_mm;
        const double lx = std::cos(-turn) * sx - std::sin(-turn) * sy;
        const double ly = std::sin(-turn) * sx + std::cos(-turn) * sy;
        const double r = std::hypot(lx - e.x_mm, ly - e.y_mm);
        const double direction = std::atan2(ly - e.y_mm, lx - e.x_mm) - e.angle_rad;
        const double u = r * std::cos(direction) / ((e.major_mm - allowance) / 2 + 0.5);
        const double v = r * std::sin(direction) / ((e.minor_mm - allowance) / 2 + 0.5);
        if (u * u + v * v > 1.0) return false;
      }
    }
  }
  return true;
}

TEST(ShapedSawingTest, TheGeometryAgreesWithAPlainImplementation) {
  LogDistributions wild;  // oval, swept and twisted well beyond real logs
  wild.ovality_sd = 0.12;
  wild.bow_sd_mm_per_m = 12;
  wild.angle_turn_sd_deg_per_m = 40;
  wild.section_step_mm = 700;
  const std::vector<ShapedLog> logs = GenerateLogs(200, 60, 4200, 11, wild);
  const DiameterJob job{200, 240, 180, 0, 4000, 0.0};
  std::mt19937 random(5);
  std::uniform_real_distribution<double> across(-120, 120);
  std::uniform_real_distribution<double> turn(0, 360);
  std::uniform_int_distribution<int> lengths(0, 3);
  const double length_of[] = {1000, 2500, 4000, 4150};
  int held = 0;
  int tried = 0;
  int disagree = 0;
  for (const ShapedLog& log : logs) {
    for (int p = 0; p < 10; ++p) {
      const Placement placement{turn(random), across(random) / 8, across(random) / 8};
      const PlacedLog placed(log, job, placement);
      for (int b = 0; b < 50; ++b) {
        const double cx = across(random) / 2;
        const double cy = across(random) / 2;
        const double hx = 5 + std::abs(across(random)) / 2;
        const double hy = 5 + std::abs(across(random)) / 2;
        const report::BoardRect rect{cx - hx, cx + hx, cy - hy, cy + hy};
        const double length = length_of[lengths(random)];
        const bool fast = placed.Holds(rect, length);
        const bool plain = PlainHolds(log, job, placement, rect, length);
        disagree += fast != plain;
        held += fast;
        ++tried;
      }
    }
  }
  EXPECT_EQ(disagree, 0);
  EXPECT_GT(held, tried / 20);  // both answers among the tries
  EXPECT_LT(held, tried - tried / 20);
}

}  // namespace
}  // namespace millplan::shaped
