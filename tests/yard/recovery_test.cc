// Options sawn on real logs worked by hand: a log whose profile narrows in
// the middle, one with flare at the butt, one that is the task's log itself.
#include "yard/recovery.h"

#include <gtest/gtest.h>

#include "yard/real_log.h"

namespace millplan::yard {
namespace {

using harvest::ProfilePoint;
using harvest::YardLog;

// The task's log of class 200: d_ext 232 at the butt, no allowance (sapwood
// 200 = d_main), 4000 mm long.
DiameterJob Class200() { return {200, 232, 200, 0, 4000, 0.0}; }

SizeItem Size(int32_t nn, int32_t h, int32_t w, int32_t l, double price) {
  SizeItem size;
  size.nn = nn;
  size.h = h;
  size.w = w;
  size.l = l;
  size.stoim = price;
  return size;
}

const SizeItem k100x3000 = Size(1, 25, 100, 3000, 1.0);
const SizeItem k75x3000 = Size(2, 25, 75, 3000, 0.9);
const SizeItem k75x1500 = Size(3, 25, 75, 1500, 0.8);
const SizeItem k100x1500 = Size(4, 25, 100, 1500, 1.0);

SizeList Sizes() { return SizeList({k100x3000, k75x3000, k75x1500, k100x1500}, TaskRow{}); }

report::PlacedBoard Board(double x0, double x1, double y0, double y1) {
  return {MovingRow{}, k100x3000, {x0, x1, y0, y1}};
}

// Six 25x100x3000 boards: a block of two (farthest corner at hypot(26.5, 50)
// = 56.6 mm from the axis), one board above and one below it with their
// width across (hypot(50, 78) = 92.6 mm), one right and one left of it
// standing (hypot(54.5, 50) = 74.0 mm). The task's log holds them all: at
// 3000 mm its section's radius is 116 - 16 x 3000 / 4000 = 104 mm.
report::SchemeOption SixBoards() {
  return {0,
          {Board(-26.5, -1.5, -50, 50), Board(1.5, 26.5, -50, 50), Board(-50, 50, 53, 78),
           Board(-50, 50, -78, -53), Board(29.5, 54.5, -50, 50), Board(-54.5, -29.5, -50, 50)}};
}

YardLog LogWithProfile(std::vector<ProfilePoint> profile) {
  YardLog log;
  log.length_mm = profile.back().z_mm;
  log.diameters.top_ub = profile.back().d_mm;
  log.profile = std::move(profile);
  return log;
}

constexpr double kValue100x3000 = 25.0 * 100 * 3000 * 1.0 / 1e9;  // 0.0075
constexpr double kValue75x3000 = 25.0 * 75 * 3000 * 0.9 / 1e9;    // 0.0050625
constexpr double kValue75x1500 = 25.0 * 75 * 1500 * 0.8 / 1e9;    // 0.00225

TEST(RecoveryTest, ALogNarrowingInTheMiddleEdgesTheBoardsOutsideItsWaist) {
  // 176 mm at 1.5 m: a radius of 88 mm, inside the outer corners (92.6) of
  // the boards above and below the block. Edged to 75 mm wide, centred, they
  // reach hypot(37.5, 78) = 86.5 mm, within 88 + 0.5: they keep their length.
  const RealLog log(LogWithProfile({{0, 232}, {1500, 176}, {3000, 215}, {4100, 200}}), Class200());
  EXPECT_DOUBLE_EQ(log.NarrowestUsable(3000), 176);
  const RecoveredOption sawn = SawOnRealLog(SixBoards(), log, Sizes());
  const BoardFate fates[] = {BoardFate::kKept,  BoardFate::kKept, BoardFate::kEdged,
                             BoardFate::kEdged, BoardFate::kKept, BoardFate::kKept};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(sawn.boards[i].fate, fates[i]) << i;
  EXPECT_EQ(sawn.boards[2].size->nn, k75x3000.nn);
  EXPECT_EQ(sawn.boards[2].rect, (report::BoardRect{-37.5, 37.5, 53, 78}));
  EXPECT_EQ(sawn.edged, 2);
  EXPECT_EQ(sawn.lost, 0);
  EXPECT_NEAR(sawn.value, 4 * kValue100x3000 + 2 * kValue75x3000, 1e-15);
  EXPECT_EQ(sawn.boards_by_size, (std::map<int32_t, int32_t>{{1, 4}, {2, 2}}));
}

TEST(RecoveryTest, AWaistFartherAlongTrimsOrLosesThem) {
  // 160 mm at 2 m (radius 80): the 3 m boards above and below the block fit
  // neither at 100 (92.6) nor at 75 mm (86.5). Trimmed to 1.5 m they end
  // where the log is 232 - 72 x 1500 / 2000 = 178 mm (radius 89): 75 mm wide
  // they fit, 100 mm wide not. The standing boards (74.0) stay.
  const RealLog waist(LogWithProfile({{0, 232}, {2000, 160}, {3000, 215}, {4100, 200}}),
                      Class200());
  const RecoveredOption trimmed = SawOnRealLog(SixBoards(), waist, Sizes());
  EXPECT_EQ(trimmed.boards[2].fate, BoardFate::kTrimmed);
  EXPECT_EQ(trimmed.boards[2].size->nn, k75x1500.nn);
  EXPECT_EQ(trimmed.trimmed, 2);
  EXPECT_NEAR(trimmed.value, 4 * kValue100x3000 + 2 * kValue75x1500, 1e-15);

  // 140 mm at 0.5 m (radius 70): no length of the list clears it above and
  // below the block (86.5 at 75 mm wide): those two are lost. The standing
  // boards (74.0) edged to 75 mm, centred, reach hypot(54.5, 37.5) = 66.2 and
  // keep their length; the block (56.6) stays.
  const RealLog neck(LogWithProfile({{0, 232}, {500, 140}, {1000, 228}, {4100, 200}}), Class200());
  const RecoveredOption lost = SawOnRealLog(SixBoards(), neck, Sizes());
  EXPECT_EQ(lost.boards[2].fate, BoardFate::kLost);
  EXPECT_EQ(lost.boards[3].fate, BoardFate::kLost);
  EXPECT_EQ(lost.boards[4].rect, (report::BoardRect{29.5, 54.5, -37.5, 37.5}));
  EXPECT_EQ(lost.lost, 2);
  EXPECT_EQ(lost.edged, 2);
  EXPECT_EQ(lost.board_count, 4);
  EXPECT_NEAR(lost.value, 2 * kValue100x3000 + 2 * kValue75x3000, 1e-15);
}

TEST(RecoveryTest, FlareAtTheButtAndTheTasksOwnLogKeepEveryBoard) {
  const RealLog flared(LogWithProfile({{0, 300}, {500, 236}, {4000, 200}, {4100, 199}}),
                       Class200());
  EXPECT_TRUE(flared.AtLeastTheTasksLog(4000));
  const RecoveredOption kept = SawOnRealLog(SixBoards(), flared, Sizes());
  EXPECT_EQ(kept.board_count, 6);
  EXPECT_EQ(kept.edged + kept.trimmed + kept.lost, 0);
  EXPECT_EQ(kept.value, 6 * kValue100x3000);

  // Only its diameters: 232 at the butt, 200 at 4 m; the allowance of a task
  // with a sapwood circle inside the small end takes as much off as the task's log.
  YardLog plain;
  plain.length_mm = 4000;
  plain.diameters.butt_ub = 232;
  plain.diameters.top_ub = 200;
  DiameterJob with_sapwood = Class200();
  with_sapwood.sapwood_diameter = 190;
  const RealLog same(plain, with_sapwood);
  EXPECT_TRUE(same.AtLeastTheTasksLog(4000));
  EXPECT_DOUBLE_EQ(same.UsableDiameter(4000), 190);
  EXPECT_DOUBLE_EQ(same.UsableDiameter(2000), 232 - 16 - 5);
}

TEST(RecoveryTest, SectionsWithoutAProfileFollowTheDiametersGiven) {
  YardLog top_and_mid;
  top_and_mid.length_mm = 5000;
  top_and_mid.diameters.mid_ub = 215;
  top_and_mid.diameters.top_ub = 200;
  // The taper from the middle to the top (6 mm/m) carried on to the butt.
  const RealLog carried(top_and_mid, Class200());
  EXPECT_EQ(carried.sections(), (std::vector<ProfilePoint>{{0, 230}, {2500, 215}, {5000, 200}}));
  YardLog top_only;
  top_only.length_mm = 5000;
  top_only.diameters.top_ub = 204;
  // The task's taper: 32 mm over 4 m.
  EXPECT_EQ(RealLog(top_only, Class200()).sections(),
            (std::vector<ProfilePoint>{{0, 244}, {5000, 204}}));
}

}  // namespace
}  // namespace millplan::yard
