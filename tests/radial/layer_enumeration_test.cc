// The layer-count enumeration: visiting order, the depth and placement tests,
// the reordered variants and the combination limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/memory_row_writer.h"
#include "tests/radial/radial_setup.h"

namespace millplan {
namespace {

using radial_testing::Board;
using radial_testing::NoTaperLog;
using radial_testing::PreparedRun;
using radial_testing::RadialTask;
using Vector = std::vector<int32_t>;

std::vector<Vector> CountRows(const RadialOptimizer& optimizer) {
  std::vector<Vector> rows;
  for (int32_t t = 0; t < optimizer.vector_count(); ++t) {
    rows.emplace_back(optimizer.count_row(t).begin(), optimizer.count_row(t).end());
  }
  return rows;
}

std::vector<Vector> OrderRows(const RadialOptimizer& optimizer) {
  std::vector<Vector> rows;
  for (int32_t t = 0; t < optimizer.vector_count(); ++t) {
    rows.emplace_back(optimizer.order_row(t).begin(), optimizer.order_row(t).end());
  }
  return rows;
}

TEST(LayerEnumerationTest, OneGroupIsVisitedFromZeroLayersUp) {
  // Radius 50: thickness 10, width 30 gets 2 layers (40 < 45.8, then 50 < 40 fails).
  PreparedRun run(NoTaperLog(100, 0, {{1, 10, 30, 1000}}));
  RadialOptimizer& optimizer = run.optimizer();
  optimizer.EnumerateLayers();
  EXPECT_EQ(CountRows(optimizer), (std::vector<Vector>{{0}, {1}, {2}}));
  EXPECT_EQ(OrderRows(optimizer), (std::vector<Vector>{{0}, {0}, {0}}));
  EXPECT_EQ(optimizer.extra_rows(), 0);
}

TEST(LayerEnumerationTest, LastPositionVariesSlowestThenSwappedVariants) {
  // One thickness of 5 layers split into 3 (position 0) and 2 (position 1);
  // every combination fits.
  PreparedRun run(NoTaperLog(200, 0, {{1, 10, 30, 1000}}));
  RadialOptimizer& optimizer = run.optimizer();
  optimizer.EnumerateLayers();
  const std::vector<Vector> stored = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1},
                                      {2, 1}, {3, 1}, {0, 2}, {1, 2}, {2, 2}, {3, 2}};
  // Vectors with layers at both positions get one variant with the groups swapped.
  const std::vector<Vector> added = {{1, 1}, {2, 1}, {3, 1}, {1, 2}, {2, 2}, {3, 2}};
  std::vector<Vector> counts = stored;
  counts.insert(counts.end(), added.begin(), added.end());
  std::vector<Vector> orders(stored.size(), Vector{0, 1});
  orders.insert(orders.end(), added.size(), Vector{1, 0});
  EXPECT_EQ(CountRows(optimizer), counts);
  EXPECT_EQ(OrderRows(optimizer), orders);
  EXPECT_EQ(optimizer.counters().stored_vectors, 12);
  EXPECT_EQ(optimizer.counters().added_vectors, 6);
}

TEST(LayerEnumerationTest, ReorderAddsEveryOtherArrangementOfTheFilledPositions) {
  // Groups: thickness 10 split 3 + 2 (positions 0, 1) and thickness 20 with 2
  // layers (position 2).
  PreparedRun run(NoTaperLog(200, 0, {{1, 10, 30, 1000}, {2, 20, 70, 1000}}));
  RadialOptimizer& optimizer = run.optimizer();
  optimizer.EnumerateLayers();
  const std::vector<Vector> counts = CountRows(optimizer);
  const std::vector<Vector> orders = OrderRows(optimizer);
  const int32_t stored = static_cast<int32_t>(optimizer.counters().stored_vectors);
  auto added_orders = [&](const Vector& count) {
    std::vector<Vector> found;
    for (size_t t = stored; t < counts.size(); ++t) {
      if (counts[t] == count) found.push_back(orders[t]);
    }
    return found;
  };
  static const struct {
    Vector counts;
    std::vector<Vector> orders;
  } cases[] = {
      {{1, 1, 1}, {{0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 1, 0}, {2, 0, 1}}},  // 3! - 1
      {{0, 1, 1}, {{0, 2, 1}}},
      {{1, 0, 2}, {{2, 1, 0}}},
      {{0, 0, 2}, {}},
      {{3, 0, 0}, {}},
  };
  for (const auto& c : cases) {
    ASSERT_NE(std::find(counts.begin(), counts.begin() + stored, c.counts), counts.begin() + stored)
        << ::testing::PrintToString(c.counts) << " is stored";
    EXPECT_EQ(added_orders(c.counts), c.orders) << ::testing::PrintToString(c.counts);
  }
}

TEST(LayerEnumerationTest, DepthTestCountsTheThicknessesAgainstTheOuterRadius) {
  // Sapwood 200 but d_ext 100: the chords allow 7 layers of 10 (split 4 + 3),
  // the depth test only stacks of less than 50 mm.
  RadialTask setup = NoTaperLog(100, 0, {{1, 10, 10, 1000}});
  setup.sapwood = 200;
  PreparedRun run(setup);
  RadialOptimizer& optimizer = run.optimizer();
  ASSERT_EQ(optimizer.layer_groups()[0].g_layers_max, 4);
  ASSERT_EQ(optimizer.layer_groups()[1].g_layers_max, 3);
  optimizer.EnumerateLayers();
  EXPECT_EQ(optimizer.counters().stored_vectors, 14);  // 5 + 4 + 3 + 2
  for (const Vector& row : CountRows(optimizer)) EXPECT_LE(row[0] + row[1], 4);
}

// Level i of the enumeration counts the group group_pos[i] while the order
// rows name pos_group[i]: with an order list out of thickness order the two
// differ, and the counts land on other groups. Kept as the rule reads.
TEST(LayerEnumerationTest, LevelsFollowGroupPosAndRowsPosGroup) {
  PreparedRun run(NoTaperLog(200, 0, {{1, 10, 100, 1000}, {2, 20, 45, 1000}}));
  RadialOptimizer& optimizer = run.optimizer();
  ASSERT_EQ(optimizer.group_pos(), (Vector{2, 0, 1}));
  optimizer.EnumerateLayers();
  EXPECT_EQ(
      CountRows(optimizer),
      (std::vector<Vector>{
          {0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}, {0, 0, 2}, {1, 0, 2}, {1, 0, 1}, {1, 0, 2}}));
  EXPECT_EQ(
      OrderRows(optimizer),
      (std::vector<Vector>{
          {1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {1, 2, 0}, {0, 2, 1}, {0, 2, 1}}));
}

// A writer that counts the output phases opened.
class PhaseCounter : public RowWriter {
 public:
  std::unique_ptr<OutputPhase> BeginOutput() override {
    ++phases;
    return rows.BeginOutput();
  }
  int phases = 0;
  MemoryRowWriter rows;
};

TEST(LayerEnumerationTest, CombinationLimitStopsBeforeAnyRow) {
  static const struct {
    const char* name;
    RadialTask setup;
    int32_t stored;
  } cases[] = {
      // A huge log for the 140 mm limit of 20000 vectors.
      {"limit reached",
       [] {
         RadialTask setup = NoTaperLog(
             140, 0, {{1, 10, 10, 1000}, {2, 12, 10, 1000}, {3, 14, 10, 1000}, {4, 16, 10, 1000}});
         setup.d_ext = 1000;
         return setup;
       }(),
       20000},
      // Below 100 mm nothing can be stored: the first vector stops the run.
      {"limit 0", NoTaperLog(90, 0, {{1, 10, 10, 1000}}), 0},
  };
  for (const auto& c : cases) {
    PreparedRun run(c.setup);
    run.optimizer().EnumerateLayers();
    EXPECT_TRUE(run.optimizer().combination_limit_reached()) << c.name;
    EXPECT_EQ(run.optimizer().vector_count(), c.stored) << c.name;

    PhaseCounter writer;
    const JobRunner runner = RunRadialJob;  // the scheduler's view of the optimiser
    const JobResult result = runner(radial_testing::MakeInput(c.setup));
    EXPECT_TRUE(result.rows.empty()) << c.name;
    EXPECT_EQ(WriteJobRows(result, writer), JobOutcome::kCombinationLimit) << c.name;
    EXPECT_EQ(writer.phases, 0) << c.name;
  }
}

}  // namespace
}  // namespace millplan
