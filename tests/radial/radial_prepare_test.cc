// Prepare: usable sizes, thickness groups, layer counts, the split of the
// thickest thicknesses, the order list and the positions.
#include <gtest/gtest.h>

#include "tests/radial/radial_setup.h"

namespace millplan {

std::ostream& operator<<(std::ostream& out, const LayerGroup& g) {
  return out << "{h " << g.g_h << ", max " << g.g_layers_max << ", sizes " << g.g_sizes << ", q "
             << g.g_q << ", split " << g.g_split << "}";
}
std::ostream& operator<<(std::ostream& out, const OrderEntry& e) {
  return out << "{" << e.h << ", " << e.w << ", " << e.w1 << ", " << e.split_mark << "}";
}

namespace {

using radial_testing::Board;
using radial_testing::NoTaperLog;
using radial_testing::PreparedRun;
using radial_testing::RadialTask;

LayerGroup Group(int32_t h, int32_t layers_max, int32_t split, int32_t sizes = 1, int32_t q = 0) {
  return LayerGroup{h, layers_max, 0, sizes, q, split};
}

// Radius 100 everywhere, no kerf: a thickness h with first width w gets
// layer j while w + 10 j < sqrt(100^2 - (h (j + 1))^2).
RadialTask Log200(std::vector<Board> boards) { return NoTaperLog(200, 0, std::move(boards)); }

TEST(RadialPrepareTest, SplitsTheThickestThicknessesIntoHalves) {
  static const struct {
    const char* name;
    std::vector<Board> boards;
    std::vector<LayerGroup> groups;
    std::vector<OrderEntry> order;
  } cases[] = {
      {"5 layers become 3 (added) and 2; the 6th layer fails on equality (80 < 80)",
       {{1, 10, 30, 1000}},
       {Group(10, 3, 1), Group(10, 2, 0)},
       {{10, 0, 0, 1}, {10, 30, 30, 0}}},
      {"6, 4, 3, 2 layers: the three thickest over 2 split, the 2-layer one stays",
       {{1, 10, 20, 1000}, {2, 12, 50, 1000}, {3, 14, 60, 1000}, {4, 16, 75, 1000}},
       {Group(10, 3, 1), Group(10, 3, 0), Group(12, 2, 1), Group(12, 2, 0), Group(14, 2, 1),
        Group(14, 1, 0), Group(16, 2, 0)},
       {{10, 0, 0, 1},
        {10, 20, 20, 0},
        {12, 0, 0, 1},
        {12, 50, 50, 0},
        {14, 0, 0, 1},
        {14, 60, 60, 0},
        {16, 75, 75, 0}}},
      {"five thicknesses of 3 layers: only the three thickest split",
       {{1, 10, 70, 1000},
        {2, 11, 70, 1000},
        {3, 12, 70, 1000},
        {4, 13, 70, 1000},
        {5, 14, 66, 1000}},
       {Group(10, 3, 0), Group(11, 3, 0), Group(12, 2, 1), Group(12, 1, 0), Group(13, 2, 1),
        Group(13, 1, 0), Group(14, 2, 1), Group(14, 1, 0)},
       {{10, 70, 70, 0},
        {11, 70, 70, 0},
        {12, 0, 0, 1},
        {12, 70, 70, 0},
        {13, 0, 0, 1},
        {13, 70, 70, 0},
        {14, 0, 0, 1},
        {14, 66, 66, 0}}},
  };
  for (const auto& c : cases) {
    PreparedRun run(Log200(c.boards));
    const RadialOptimizer& optimizer = run.optimizer();
    EXPECT_EQ(optimizer.layer_groups(), c.groups) << c.name;
    EXPECT_EQ(optimizer.order_list(), c.order) << c.name;
    EXPECT_EQ(optimizer.group_count(), static_cast<int32_t>(c.groups.size())) << c.name;
    // Here the order list is in thickness order, so positions are the groups.
    std::vector<int32_t> identity(c.groups.size());
    for (size_t i = 0; i < identity.size(); ++i) identity[i] = static_cast<int32_t>(i);
    EXPECT_EQ(optimizer.group_pos(), identity) << c.name;
    EXPECT_EQ(optimizer.pos_group(), identity) << c.name;
  }
}

TEST(RadialPrepareTest, UsableSizesFitTheSapwoodCircle) {
  RadialTask setup;
  setup.d_main = 50;
  setup.boards = {{1, 30, 40, 1000}, {2, 30, 41, 1000}, {3, 40, 40, 1000}};
  PreparedRun run(setup);
  const RadialOptimizer& optimizer = run.optimizer();
  ASSERT_EQ(optimizer.group_count(), 1);
  EXPECT_EQ(optimizer.layer_groups()[0].g_h, 30);
  EXPECT_EQ(optimizer.layer_groups()[0].g_sizes, 1);  // the diagonal of 30 x 41 exceeds 50
  EXPECT_EQ(optimizer.order_list(), (std::vector<OrderEntry>{{30, 41, 40, 0}}));
  EXPECT_EQ(optimizer.max_sizes(), 1);
  EXPECT_EQ(optimizer.min_thickness(), 30);
  EXPECT_EQ(optimizer.outer_radius(), 25.0);
  EXPECT_EQ(optimizer.core_radius(), 0.0);
}

TEST(RadialPrepareTest, NothingUsableOrNoLogLengthLeavesNoGroups) {
  RadialTask too_wide;
  too_wide.d_main = 50;
  too_wide.boards = {{1, 30, 45, 1000}};
  EXPECT_EQ(PreparedRun(too_wide).optimizer().group_count(), 0);

  RadialTask no_length = Log200({{1, 10, 30, 1000}});
  no_length.l = 0;
  EXPECT_EQ(PreparedRun(no_length).optimizer().group_count(), 0);
}

TEST(RadialPrepareTest, CentralBoardWiderThanTheChordGivesNoLayers) {
  // The log narrows below the sapwood circle (d_ext 80): a board 1000 long of
  // a 2000 log sees the radius 50 + (1000 x -10) / 2000 = 45, so the full
  // chord at the outer face of a central board 20 thick is 2 sqrt(45^2 - 10^2)
  // = 87.7, less than the width 95 that fits the sapwood (97.1 <= 100).
  RadialTask setup;
  setup.d_main = 100;
  setup.d_ext = 80;
  setup.sapwood = 100;
  setup.l = 2000;
  setup.board_center = true;
  setup.boards = {{1, 20, 95, 1000}};
  PreparedRun run(setup);
  EXPECT_EQ(run.optimizer().layer_groups(), (std::vector<LayerGroup>{Group(20, 0, 0)}));
}

TEST(RadialPrepareTest, GroupsTakeTheFirstSizeOfTheirThickness) {
  // Thickness 10: sizes ordered by length, then width; the first (w 30, l 500,
  // flagged) decides the layers and the flag.
  RadialTask setup = Log200({{1, 10, 20, 900}, {2, 10, 30, 500, 1.0, true}, {3, 10, 25, 900}});
  PreparedRun run(setup);
  const RadialOptimizer& optimizer = run.optimizer();
  EXPECT_EQ(optimizer.layer_groups(),
            (std::vector<LayerGroup>{Group(10, 3, 1, 3, 1), Group(10, 2, 0, 3, 1)}));
  // Cells in size-list order, the same for every layer number.
  for (int32_t k = 0; k < optimizer.max_layers(); ++k) {
    EXPECT_EQ(optimizer.best_a().at(1, k, 0).c_nn, 2);
    EXPECT_EQ(optimizer.best_a().at(1, k, 1).c_nn, 1);
    EXPECT_EQ(optimizer.best_a().at(1, k, 2).c_nn, 3);
    EXPECT_EQ(optimizer.best_a().at(0, k, 2).c_w, 25);
    EXPECT_EQ(optimizer.best_a().at(0, k, 2).c_price, 100);
  }
}

TEST(RadialPrepareTest, PositionsFollowTheOrderList) {
  // Widest width x thickness: 20 x 45 = 900 before 10 x 100 = 1000, so the
  // order list is not in thickness order; thickness 20 (3 layers) is split.
  RadialTask setup = Log200({{1, 10, 100, 1000}, {2, 20, 45, 1000}});
  PreparedRun run(setup);
  const RadialOptimizer& optimizer = run.optimizer();
  EXPECT_EQ(optimizer.layer_groups(),
            (std::vector<LayerGroup>{Group(10, 0, 0), Group(20, 2, 1), Group(20, 1, 0)}));
  EXPECT_EQ(optimizer.order_list(),
            (std::vector<OrderEntry>{{20, 0, 0, 1}, {20, 45, 45, 0}, {10, 100, 100, 0}}));
  EXPECT_EQ(optimizer.group_pos(), (std::vector<int32_t>{2, 0, 1}));
  EXPECT_EQ(optimizer.pos_group(), (std::vector<int32_t>{1, 2, 0}));
}

}  // namespace
}  // namespace millplan
