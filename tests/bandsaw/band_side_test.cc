// The side layer search and the packing of one layer: pruning, the
// alternating placement across the chord, the clamped retry, the half-chord
// packing, the corner conflict between the two sides.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/bandsaw/band_test_support.h"

namespace millplan {
namespace {

using testing::BandSetup;
using testing::Log;
using testing::Size;

LayerRow Row(double w, double h, double l, int32_t lc_max = 0, int32_t lc_n = 0) {
  LayerRow row;
  row.sc_w = w;
  row.sc_h = h;
  row.sc_l = l;
  row.sc_stoim = 1.0;
  row.lc_max = lc_max;
  row.lc_n = lc_n;
  return row;
}

BandOptimizer::LayerSlot Layer(std::vector<LayerRow> rows) {
  BandOptimizer::LayerSlot layer;
  layer.h = rows.empty() ? 0 : rows[0].sc_h;
  layer.layer_best = rows;
  layer.layer_mark = rows;
  for (LayerRow& row : layer.layer_best) row.lc_n = 0;
  for (LayerRow& row : layer.layer_mark) row.lc_n = 0;
  layer.layer_rows = std::move(rows);
  return layer;
}

std::vector<int32_t> Counts(const std::vector<LayerRow>& rows) {
  std::vector<int32_t> counts;
  for (const LayerRow& row : rows) counts.push_back(row.lc_n);
  return counts;
}

// Whether the layer's combination under test was rejected: it then stands as
// the mark (Layer starts the mark at no boards; every case has some).
bool Marked(const BandOptimizer::LayerSlot& layer) {
  return Counts(layer.layer_mark) == Counts(layer.layer_rows);
}

// A log of radius 50 over 1000 mm, no taper.
BandSetup Cylinder(double kerf = 2, bool lafet = false) {
  return BandSetup({}, Log(100, 100, 1000), kerf, 5, lafet);
}

// Sapwood 200, large end 240 over 4000 mm: radius 110 at 2000 mm, 100 at 4000 mm.
BandSetup Taper(double kerf) { return BandSetup({}, Log(200, 240, 4000), kerf); }

TEST(BandSideTest, RejectionPrunesTheCombinationsThatHoldIt) {
  // Half-chord 35.7 at the layer's outer face: two 30s and a 20 do not fit.
  BandSetup setup = Cylinder();
  BandOptimizerPeer& optimizer = setup.Prepared();
  BandOptimizer::LayerSlot layer = Layer({Row(30, 10, 1000, 3), Row(20, 10, 1000, 2)});
  double best = 0;
  auto leaf = [&](int32_t n0, int32_t n1) {
    layer.layer_rows[0].lc_n = n0;
    layer.layer_rows[1].lc_n = n1;
    optimizer.EnumLayerBoards(0, -1, layer, best, 25);
  };

  leaf(2, 1);  // rejected: marked
  EXPECT_EQ(Counts(layer.layer_mark), (std::vector<int32_t>{2, 1}));
  leaf(3, 1);  // holds the rejected combination: skipped, not marked anew
  EXPECT_EQ(Counts(layer.layer_mark), (std::vector<int32_t>{2, 1}));
  EXPECT_EQ(best, 0);
  leaf(3, 0);  // has fewer of a size the mark used: valued, and rejected in turn
  EXPECT_EQ(Counts(layer.layer_mark), (std::vector<int32_t>{3, 0}));
  leaf(0, 2);  // fewer boards of row 0: valued again
  EXPECT_EQ(best, 2 * 1000.0 * 10 * 20);
  EXPECT_EQ(Counts(layer.layer_best), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(Counts(layer.layer_mark), (std::vector<int32_t>{3, 0}));
}

TEST(BandSideTest, LayerPackingKeepsTheFirstBestCombination) {
  static const struct {
    const char* name;
    std::vector<LayerRow> rows;
    double y;
    std::vector<int32_t> best_counts;
    double best_value;
    std::vector<int32_t> last_mark;
  } cases[] = {
      {"one row, counts 0 to 3 all fit", {Row(20, 10, 1000, 3)}, 0, {3}, 3 * 200000.0, {0}},
      {"first board wider than the chord", {Row(60, 10, 1000, 1)}, 32, {0}, 0, {0}},
      {"two rows, (3,0) and later supersets rejected",
       {Row(30, 10, 1000, 3), Row(20, 10, 1000, 2)},
       25,
       {2, 0},
       2 * 300000.0,
       {1, 2}},
  };
  for (const auto& c : cases) {
    BandSetup setup = Cylinder();
    BandOptimizerPeer& optimizer = setup.Prepared();
    BandOptimizer::LayerSlot layer = Layer(c.rows);
    double best = 0;
    optimizer.EnumLayerBoards(0, static_cast<int32_t>(c.rows.size()) - 1, layer, best, c.y);
    EXPECT_EQ(Counts(layer.layer_best), c.best_counts) << c.name;
    EXPECT_EQ(best, c.best_value) << c.name;
    EXPECT_EQ(Counts(layer.layer_mark), c.last_mark) << c.name;
  }
}

TEST(BandSideTest, BoardsStandAtTheChordEndsOfTheirOwnLength) {
  enum Outcome { kAccepted, kRejected, kDropped };
  static const struct {
    const char* name;
    double kerf;
    double y;
    std::vector<LayerRow> rows;
    Outcome outcome;
  } cases[] = {
      // Outer face at 60: half-chords 80 at 4000 mm, 92.2 at 2000 mm.
      {"two boards a kerf apart",
       2,
       40,
       {Row(100, 20, 4000, 1, 1), Row(70, 20, 2000, 1, 1)},
       kAccepted},
      {"two boards closer than a kerf",
       2.5,
       40,
       {Row(100, 20, 4000, 1, 1), Row(70, 20, 2000, 1, 1)},
       kRejected},
      {"first board wider than its chord", 2, 40, {Row(161, 20, 4000, 1, 1)}, kDropped},
      // Outer face at 90: the inner ends of the two end boards lie 103.6 from the axis.
      {"third board short enough for its corner",
       2,
       70,
       {Row(10, 20, 2000, 2, 2), Row(10, 20, 2000, 1, 1)},
       kAccepted},
      {"third board too long for its corner",
       2,
       70,
       {Row(10, 20, 2000, 2, 2), Row(10, 20, 4000, 1, 1)},
       kRejected},
      {"fourth board, on the left, too long",
       2,
       70,
       {Row(10, 20, 2000, 2, 2), Row(10, 20, 2000, 1, 1), Row(10, 20, 4000, 1, 1)},
       kRejected},
  };
  for (const auto& c : cases) {
    BandSetup setup = Taper(c.kerf);
    BandOptimizerPeer& optimizer = setup.Prepared();
    BandOptimizer::LayerSlot layer = Layer(c.rows);
    double best = 0;
    optimizer.EnumLayerBoards(0, -1, layer, best, c.y);
    EXPECT_EQ(best > 0, c.outcome == kAccepted) << c.name;
    EXPECT_EQ(Marked(layer), c.outcome == kRejected) << c.name;
  }
}

TEST(BandSideTest, ClampedRetryHoldsTheEndBoardsWithinTheClamp) {
  // Outer face at 42: half-chord 27.13.
  enum Outcome { kAccepted, kRejected, kDropped };
  static const struct {
    const char* name;
    bool clamped;
    int32_t clamp;
    double w;
    int32_t n;
    Outcome outcome;
  } cases[] = {
      {"normal form, board wider than the chord", false, 0, 60, 1, kDropped},
      {"clamped form, board wider than the clamp", true, 15, 60, 1, kRejected},
      {"clamped form, one board", true, 15, 20, 1, kAccepted},
      {"clamped form, the second board meets the first", true, 15, 20, 2, kRejected},
      {"normal form, two boards", false, 0, 20, 2, kAccepted},
      {"clamp beyond the chord", true, 40, 20, 2, kAccepted},
  };
  for (const auto& c : cases) {
    BandSetup setup = Cylinder();
    BandOptimizerPeer& optimizer = setup.Prepared();
    optimizer.conflict_check = !c.clamped;
    optimizer.clamp_half = c.clamp;
    BandOptimizer::LayerSlot layer = Layer({Row(c.w, 10, 1000, c.n, c.n)});
    double best = 0;
    optimizer.EnumLayerBoards(0, -1, layer, best, 32);
    EXPECT_EQ(best > 0, c.outcome == kAccepted) << c.name;
    EXPECT_EQ(Marked(layer), c.outcome == kRejected) << c.name;
  }
}

TEST(BandSideTest, HalfChordPackingKeepsEveryBoardStrictlyInside) {
  // Outer face at 30: half-chord exactly 40; the packing starts half a kerf out.
  static const struct {
    const char* name;
    bool width_limit;
    double w;
    int32_t n;
    bool accepted;
  } cases[] = {
      {"outer edge exactly on the half-chord", false, 39, 1, false},
      {"a millimetre inside", false, 38, 1, true},
      {"two boards, a kerf between", false, 18, 2, true},
      {"half the block's width used exactly", true, 19, 1, true},
      {"beyond half the block's width", true, 20, 1, false},
  };
  for (const auto& c : cases) {
    BandSetup setup = Cylinder();
    BandOptimizerPeer& optimizer = setup.Prepared();
    optimizer.options.assign(1, PlanVariant{});
    optimizer.options[0].width_extent = 40;
    BandOptimizer::LayerSlot layer = Layer({Row(c.w, 10, 1000, c.n, c.n)});
    double best = 0;
    optimizer.EnumHalfLayerBoards(c.width_limit, -1, layer, best, 20);
    EXPECT_EQ(best, c.accepted ? c.n * 10 * c.w * 1000 : 0.0) << c.name;
  }
}

TEST(BandSideTest, LafetSideOneLayerIsNoWiderThanTheBlock) {
  static const struct {
    bool lafet;
    int32_t side;
    int32_t n;
    bool accepted;
  } cases[] = {
      {true, 1, 1, true},
      {true, 1, 2, false},
      {true, 0, 2, true},
      {false, 1, 2, true},
  };
  for (const auto& c : cases) {
    BandSetup setup = Cylinder(2, c.lafet);
    BandOptimizerPeer& optimizer = setup.Prepared();
    optimizer.options.assign(1, PlanVariant{});
    optimizer.options[0].width_extent = 40;  // two 20s with their kerf need 42
    BandOptimizer::LayerSlot layer = Layer({Row(20, 10, 1000, c.n, c.n)});
    double best = 0;
    optimizer.EnumLayerBoards(c.side, -1, layer, best, 32);
    EXPECT_EQ(best > 0, c.accepted) << c.lafet << " side " << c.side << " n " << c.n;
  }
}

TEST(BandSideTest, SidesConflictWhenBothInnermostLayersReachTheCorners) {
  // Innermost layers of 20 x 10 x 1000 boards, or with no board in them.
  const SideLayout boards = {SideLayer{10, {Row(20, 10, 1000, 2, 2)}}};
  const SideLayout empty = {SideLayer{10, {Row(20, 10, 1000, 2, 0)}}};
  static const struct {
    const char* name;
    const SideLayout* side0;
    const SideLayout* side1;
    double half_width, half_thick;
    bool conflict;
  } cases[] = {
      {"side 0 ends within the block's thickness", &boards, &boards, 30, 31, false},
      {"both reach beyond the block", &boards, &boards, 30, 15, true},
      {"no side-1 layout", &boards, nullptr, 30, 15, false},
      {"no side-0 layout", nullptr, &boards, 30, 15, false},
      {"side 1 without boards in its first layer", &boards, &empty, 30, 15, false},
      {"no block, side 0 without boards in its first layer", &empty, &boards, 0, -1, true},
  };
  for (const auto& c : cases) {
    BandSetup setup = Cylinder();
    BandOptimizerPeer& optimizer = setup.Prepared();
    optimizer.half_thick = c.half_thick;
    EXPECT_EQ(optimizer.SidesConflict(c.side0, c.side1, c.half_width + 2, c.half_thick + 2),
              c.conflict)
        << c.name;
  }
}

TEST(BandSideTest, SideWithoutFittingSizeStaysEmpty) {
  BandSetup setup({Size(10, 20, 1000)}, Log(100, 100, 1000), 2);
  BandOptimizerPeer& optimizer = setup.Prepared();
  optimizer.options.assign(1, PlanVariant{});
  optimizer.options[0].value = 1;
  optimizer.options[0].thick_extent = 90;
  // The first layers' outer faces lie 52 and 57 from the axis, beyond the radius.
  optimizer.options[0].width_extent = 80;
  optimizer.AllocSearch();
  optimizer.side_best = 123;
  optimizer.SearchSide(0, 2.0);
  optimizer.SearchSide(1, 2.0);
  EXPECT_FALSE(optimizer.options[0].side0_layout.has_value());
  EXPECT_FALSE(optimizer.options[0].side1_layout.has_value());
  EXPECT_EQ(optimizer.options[0].side0_value, 0);
  EXPECT_EQ(optimizer.side_best, 123);
}

TEST(BandSideTest, OfEqualTotalsTheStackWithMoreThickLayersStays) {
  // One 20 mm layer or two 10 mm layers of one 80 mm board each: the same total.
  BandSetup setup({Size(10, 80, 1000), Size(20, 80, 1000)}, Log(100, 100, 1000), 2);
  BandOptimizerPeer& optimizer = setup.Prepared();
  optimizer.options.assign(1, PlanVariant{});
  optimizer.options[0].value = 1;
  optimizer.options[0].thick_extent = 10;
  optimizer.AllocSearch();
  optimizer.SearchSide(0, 2.0);
  const PlanVariant& option = optimizer.options[0];
  ASSERT_TRUE(option.side0_layout.has_value());
  ASSERT_EQ(option.side0_layers, 1);
  EXPECT_EQ((*option.side0_layout)[0].h, 20);
  EXPECT_EQ(option.side0_value, 1000.0 * 20 * 80);
}

}  // namespace
}  // namespace millplan
