// The pair search: the rules that reject a pair, the value weights, the
// tie-break among equal options and the ring.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/radial/radial_setup.h"

namespace millplan {
namespace {

using radial_testing::NoTaperLog;
using radial_testing::PreparedRun;
using radial_testing::RadialTask;
using Vector = std::vector<int32_t>;

// The first stored vector with these counts (its order row is the order list's).
int32_t VectorOf(const RadialOptimizer& optimizer, const Vector& counts) {
  for (int32_t t = 0; t < optimizer.vector_count(); ++t) {
    if (std::equal(counts.begin(), counts.end(), optimizer.count_row(t).begin())) return t;
  }
  ADD_FAILURE() << ::testing::PrintToString(counts) << " not stored";
  return 0;
}

// Radius 60, no kerf: thickness 10 width 40 gives 2 layers; vectors [0], [1], [2].
RadialTask TwoLayerLog(int32_t depth = 5) {
  RadialTask setup = NoTaperLog(120, 0, {{1, 10, 40, 1000}});
  setup.depth = depth;
  return setup;
}

// Radius 100, no kerf: thickness 10 split 3 + 2 (positions 0 and 1) and
// thickness 20 with 2 layers (position 2).
RadialTask ThreeGroupLog(int32_t deviation_limit = 1, bool q = false) {
  RadialTask setup = NoTaperLog(200, 0, {{1, 10, 30, 1000}, {2, 20, 70, 1000, 1.0, q}});
  setup.deviation_limit = deviation_limit;
  return setup;
}

TEST(PairSearchTest, PairCheckRules) {
  static const struct {
    const char* name;
    RadialTask setup;
    Vector a, b;
    bool rejected;
  } cases[] = {
      {"no A layer", TwoLayerLog(), {0}, {0}, true},
      {"no A layer, B has one", TwoLayerLog(), {0}, {1}, true},
      {"one A layer alone", TwoLayerLog(), {1}, {0}, false},
      {"two A layers and no B layer", TwoLayerLog(), {2}, {0}, true},
      {"1 and 1", TwoLayerLog(), {1}, {1}, false},
      {"1 and 2", TwoLayerLog(), {1}, {2}, false},
      {"2 and 1", TwoLayerLog(), {2}, {1}, false},
      {"2 and 2: B's second layer needs 40 + 20 > chord 56.57", TwoLayerLog(), {2}, {2}, true},
      {"3 and 1 apart by 2 while A is still active", ThreeGroupLog(), {0, 1, 2}, {1, 0, 0}, true},
      {"3 and 1 when A's last layer is at position 0",
       ThreeGroupLog(),
       {1, 0, 2},
       {1, 0, 0},
       false},
      {"3 and 1 allowed apart by 2", ThreeGroupLog(2), {0, 1, 2}, {1, 0, 0}, false},
      {"a negative deviation limit rejects all", ThreeGroupLog(-1), {1, 0, 0}, {1, 0, 0}, true},
      {"innermost flagged thickness as stack A",
       ThreeGroupLog(1, true),
       {1, 0, 1},
       {1, 0, 0},
       true},
      {"the same without the flag", ThreeGroupLog(), {1, 0, 1}, {1, 0, 0}, false},
      {"innermost flagged thickness as stack B",
       ThreeGroupLog(1, true),
       {1, 0, 0},
       {0, 0, 1},
       true},
      {"flagged thickness not innermost", ThreeGroupLog(1, true), {1, 0, 0}, {1, 0, 0}, false},
  };
  for (const auto& c : cases) {
    PreparedRun run(c.setup);
    RadialOptimizer& optimizer = run.optimizer();
    optimizer.EnumerateLayers();
    EXPECT_EQ(optimizer.PairCheck(VectorOf(optimizer, c.a), VectorOf(optimizer, c.b)), c.rejected)
        << c.name;
  }
}

// Value parts of accepted pairs: the central A row counts once (twice beside a
// core), B's first layer in centre mode twice, every other layer four times.
TEST(PairSearchTest, ValueWeights) {
  // Central row of three 30 x 28 boards (840 each), one B board.
  RadialTask central = NoTaperLog(100, 3, {{1, 28, 30, 1000}});
  central.board_center = true;
  // Boards 30 x 20 (600 each) beside a core of radius 20.
  RadialTask centre_core = NoTaperLog(120, 0, {{1, 20, 30, 1000}});
  centre_core.core = 40;
  centre_core.board_center = true;
  static const struct {
    const char* name;
    RadialTask setup;
    Vector a, b;
    double single, twice, quad;
  } cases[] = {
      {"central row and B's first layer", central, {1}, {1}, 2520, 840, 0},
      {"central row alone", central, {1}, {0}, 2520, 0, 0},
      {"beside a core the first A layer counts twice", centre_core, {1}, {0}, 1200, 0, 0},
      {"centre and core, 2 and 1", centre_core, {2}, {1}, 1200, 600, 600},
      {"no centre: every layer four times", TwoLayerLog(), {2}, {1}, 0, 0, 1200},
  };
  for (const auto& c : cases) {
    PreparedRun run(c.setup);
    RadialOptimizer& optimizer = run.optimizer();
    optimizer.EnumerateLayers();
    ASSERT_FALSE(optimizer.PairCheck(VectorOf(optimizer, c.a), VectorOf(optimizer, c.b))) << c.name;
    EXPECT_EQ(optimizer.value_single(), c.single) << c.name;
    EXPECT_EQ(optimizer.value_double(), c.twice) << c.name;
    EXPECT_EQ(optimizer.value_quad(), c.quad) << c.name;
  }
}

// A layer whose fill keeps no mix holds no boards, whatever an earlier pair
// left there. Thickness 10 is group 0; its long size sees the radius 22, so
// its half-chord at the outer face of the innermost layer is 19.6: B's first
// layer fits it behind A's thickness 10 (start 10) but not behind thickness 20
// (start 20), and A's layer fits it innermost but not at height 20.
TEST(PairSearchTest, LayerWithoutKeptMixHoldsNoBoards) {
  static const struct {
    const char* name;
    Vector first_a, first_b, second_a, second_b;
    bool stack_a;
  } cases[] = {
      {"stack B's first layer behind thickness 20",
       {1, 0, 0},
       {1, 0, 0},
       {0, 0, 1},
       {1, 0, 0},
       false},
      {"stack A's second layer at height 20", {1, 0, 0}, {0, 0, 0}, {1, 0, 1}, {1, 0, 0}, true},
  };
  for (const auto& c : cases) {
    PreparedRun run(radial_testing::TaperedLogWithLongThinSize());
    RadialOptimizer& optimizer = run.optimizer();
    optimizer.EnumerateLayers();
    const CellTable& best = c.stack_a ? optimizer.best_a() : optimizer.best_b();
    auto layer_boards = [&] {
      int32_t boards = 0;
      for (const SizeCell& cell : best.layer(0, 0, 2)) boards += cell.c_count;
      return boards;
    };
    ASSERT_FALSE(
        optimizer.PairCheck(VectorOf(optimizer, c.first_a), VectorOf(optimizer, c.first_b)))
        << c.name;
    ASSERT_GT(layer_boards(), 0) << c.name;
    ASSERT_FALSE(
        optimizer.PairCheck(VectorOf(optimizer, c.second_a), VectorOf(optimizer, c.second_b)))
        << c.name;
    EXPECT_EQ(layer_boards(), 0) << c.name;
  }
}

TEST(PairSearchTest, TieBreakAmongEqualValues) {
  // The best so far: 3 boards, stacks of 1 and 2 layers (balance 1).
  static const struct {
    const char* name;
    int32_t boards, sum_a, sum_b;
    bool dropped;
  } cases[] = {
      {"more boards", 4, 2, 1, true},
      {"fewer boards", 2, 1, 1, false},
      {"fewer boards, however unbalanced", 2, 1, 5, false},
      {"equal boards, more A layers, as balanced", 3, 2, 1, false},
      {"equal boards, as many A layers", 3, 1, 2, true},
      {"equal boards, fewer A layers", 3, 0, 1, true},
      {"equal boards, more A layers, less balanced", 3, 2, 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RadialOptimizer::TieDropsCandidate(c.boards, c.sum_a, c.sum_b, 3, 1, 1), c.dropped)
        << c.name;
  }
}

TEST(PairSearchTest, RingSlotsNewestFirst) {
  static const struct {
    bool wrapped;
    int32_t ring_next, depth;
    Vector slots;
  } cases[] = {
      {false, 0, 5, {}},
      {false, 3, 5, {2, 1, 0}},
      {true, 0, 5, {5, 4, 3, 2, 1, 0}},
      {true, 2, 5, {1, 0, 5, 4, 3, 2}},
      {true, 0, 0, {0}},
      {true, 0, -1, {}},  // a stored maximum of 0 options
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RingSlotsNewestFirst(c.wrapped, c.ring_next, c.depth), c.slots)
        << c.wrapped << " " << c.ring_next << " " << c.depth;
  }
}

// Options of the two-layer log, in storing order: (1,0) 1600, (1,1) 3200,
// (1,2) 4800 and (2,1) 4800, the last kept on the tie because stack A has more
// layers. The ring keeps the newest depth + 1 of them.
TEST(PairSearchTest, RingKeepsTheNewestOptions) {
  using Pair = std::pair<Vector, Vector>;
  static const struct {
    int32_t depth;
    std::vector<Pair> emitted;
  } cases[] = {
      {5, {{{2}, {1}}, {{1}, {2}}, {{1}, {1}}, {{1}, {0}}}},
      {2, {{{2}, {1}}, {{1}, {2}}, {{1}, {1}}}},  // wrapped once
      {1, {{{2}, {1}}, {{1}, {2}}}},
      {0, {{{2}, {1}}}},  // every option overwrites slot 0
  };
  for (const auto& c : cases) {
    PreparedRun run(TwoLayerLog(c.depth));
    RadialOptimizer& optimizer = run.optimizer();
    optimizer.EnumerateLayers();
    optimizer.SearchPairs();
    EXPECT_EQ(optimizer.best_value(), 4800.0) << c.depth;
    EXPECT_EQ(optimizer.counters().pair_checks, 9) << c.depth;
    EXPECT_EQ(optimizer.ring_wrapped(), c.depth < 3) << c.depth;
    std::vector<Pair> emitted;
    for (int32_t slot :
         RingSlotsNewestFirst(optimizer.ring_wrapped(), optimizer.ring_next(), c.depth)) {
      auto counts = [&](int32_t t) {
        return Vector(optimizer.count_row(t).begin(), optimizer.count_row(t).end());
      };
      emitted.emplace_back(counts(optimizer.ring_a(slot)), counts(optimizer.ring_b(slot)));
    }
    EXPECT_EQ(emitted, c.emitted) << c.depth;
  }
}

}  // namespace
}  // namespace millplan
