// The choice per diameter on hand-made options: what is carried up, what a
// larger log refuses, and how duplicates and ties are settled.
#include "best/best_selection.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <stdexcept>

#include "engine/run_preparation.h"
#include "launch/program_variant.h"
#include "tests/support/temp_database.h"

namespace millplan::best {
namespace {

// One board 25 x 100 x 3000 at price 1, lying flat with its lower left corner at (x, y).
report::PlacedBoard Board(double x, double y, int32_t nn_mov = 1) {
  report::PlacedBoard board;
  board.size = {25, 100, 3000, nn_mov, false, 1, 0, 1.0};
  board.row.nn_mov = nn_mov;
  board.row.topx = static_cast<int32_t>(2 * (y + 25));
  board.row.leftx = static_cast<int32_t>(2 * x);
  board.rect = {x, x + 100, y, y + 25};
  return board;
}

report::SchemeOption Option(std::vector<report::PlacedBoard> boards) {
  return {0, std::move(boards)};
}

DiameterJob Job(int32_t d_main, int32_t d_ext, int32_t core = 0) {
  return {d_main, d_ext, d_main, core, 4000, 0.0};
}

const report::CheckRules kRules{Method::kRadial, false, false, 3.0, {}};

TEST(BestSelectionTest, CarriesASmallerLogsBetterOptionUpWhereItFits) {
  // 200 mm: two boards; 210 mm: the rules found only one; 220 mm: its large
  // end and sapwood shrink to 110 mm; 230 mm: a core of 60 mm grows into it.
  const report::SchemeOption two = Option({Board(-50, 2), Board(-50, -27)});
  const report::SchemeOption one = Option({Board(-50, 2)});
  std::vector<DiameterCandidates> diameters = {{Job(200, 232), {two}, {}},
                                               {Job(210, 242), {one}, {}},
                                               {Job(220, 110), {}, {}},
                                               {Job(230, 262, 60), {}, {}}};
  diameters[2].job.sapwood_diameter = 110;
  const std::vector<BestDiameter> best = SelectBestOptions(diameters, kRules, TaskRow{}, 3, {});
  ASSERT_EQ(best.size(), 4u);
  ASSERT_EQ(best[1].options.size(), 2u);
  EXPECT_EQ(best[1].options[0].source, Source::kCarried);
  EXPECT_EQ(best[1].options[0].from_d_main, 200);
  EXPECT_EQ(best[1].options[0].scheme.vers, 0);
  EXPECT_EQ(best[1].options[0].scheme.boards[0].row.d_main, 420);
  EXPECT_EQ(best[1].options[1].source, Source::kRules);
  EXPECT_EQ(best[1].options[1].scheme.boards[0].row.vers, 1);
  EXPECT_DOUBLE_EQ(best[1].rules_value, 0.0075);
  EXPECT_TRUE(best[2].options.empty()) << "the boards reach past a 55 mm radius";
  EXPECT_TRUE(best[3].options.empty()) << "every option crosses the core";
}

TEST(BestSelectionTest, KeepsDistinctOptionsAndPrefersTheRulesOnATie) {
  const report::SchemeOption a = Option({Board(-50, 2, 1)});
  report::SchemeOption same_as_a = a;
  same_as_a.vers = 3;
  const report::SchemeOption b = Option({Board(-50, 5, 1)});
  const std::vector<DiameterCandidates> diameters = {{Job(200, 232), {a}, {same_as_a, b}}};
  const std::vector<BestDiameter> best = SelectBestOptions(diameters, kRules, TaskRow{}, 5, {});
  ASSERT_EQ(best[0].options.size(), 2u);
  EXPECT_EQ(best[0].options[0].source, Source::kRules);
  EXPECT_EQ(best[0].options[1].source, Source::kWider);
  EXPECT_EQ(best[0].options[1].scheme.boards[0].row.topx, 60);
  EXPECT_EQ(BestRows(best).size(), 2u);
  EXPECT_EQ(BestRows(best)[1].nn, 2);
}

TEST(BestSelectionTest, CarriesAThickerKerfsOptionToAThinnerOne) {
  const report::SchemeOption two = Option({Board(-50, 2), Board(-50, -27)});
  const std::vector<CarriedSet> thicker = {SelectBestOptions(
      {{Job(200, 232), {two}, {}}}, {Method::kRadial, false, false, 4.0, {}}, TaskRow{}, 1, {})};
  const std::vector<BestDiameter> best = SelectBestOptions(
      {{Job(200, 232), {Option({Board(-50, 2)})}, {}}}, kRules, TaskRow{}, 1, thicker);
  ASSERT_EQ(best[0].options.size(), 1u);
  EXPECT_EQ(best[0].options[0].source, Source::kCarried);
  EXPECT_DOUBLE_EQ(best[0].options[0].from_kerf, 4.0);
  // The other way round the gap of 4 mm is too narrow for a 6 mm kerf (the
  // check allows the rows' half-millimetre on either side).
  const std::vector<BestDiameter> thicker_kerf = SelectBestOptions(
      {{Job(200, 232), {}, {}}}, {Method::kRadial, false, false, 6.0, {}}, TaskRow{}, 1, {best});
  EXPECT_TRUE(thicker_kerf[0].options.empty());
}

// The layered pass runs on the in-memory pool: a search that throws fails its
// diameter alone, which leaves the candidates; the others keep their patterns.
TEST(BestSelectionTest, AFailingLayeredSearchFailsItsDiameterAlone) {
  std::vector<DiameterCandidates> candidates = {{Job(200, 232), {}, {}}, {Job(210, 242), {}, {}}};
  TaskContext context;
  context.sizes = {{25, 100, 3000, 1, false, 1, 0, 1.0}};
  const auto search = [](const layered::LayeredTask& task, layered::LayeredSearchStats* stats) {
    if (task.job.d_main == 210) throw std::runtime_error("out of memory");
    return layered::SearchLayered(task, stats);
  };
  const std::map<int32_t, std::string> failures =
      AddLayeredSearch(candidates, context, 3.0, 2, search);
  EXPECT_EQ(failures, (std::map<int32_t, std::string>{{210, "out of memory"}}));
  ASSERT_EQ(candidates.size(), 1u);
  EXPECT_EQ(candidates[0].job.d_main, 200);
  EXPECT_EQ(candidates[0].layered.size(), 1u);
  EXPECT_GT(candidates[0].layered_bound, 0.0);

  // As a front end ends on it: with the message and an exit code, not an abort.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto front_end = [&] {
    std::vector<DiameterCandidates> all = {{Job(200, 232), {}, {}}, {Job(210, 242), {}, {}}};
    for (const auto& [d_main, why] : AddLayeredSearch(all, context, 3.0, 2, search)) {
      std::cerr << "diameter " << d_main << " failed: " << why << "\n";
    }
    std::exit(1);
  };
  EXPECT_EXIT(front_end(), ::testing::ExitedWithCode(1), "diameter 210 failed: out of memory");
}

// The field report's lumber list at 250 mm: a band with columns between cuts
// at -78.35 and 81.1 mm from the axis reaches the bound (0.162062), where the
// sixteen pairs once tried gave 0.157589. Searching the pairs by the bound
// until every one is closed finds a pattern as good, sound, at the bound.
TEST(BestSelectionTest, TheLumberListAt250MmReachesItsBound) {
  testing::TaskFixture fixture(std::string(MILLPLAN_SOURCE_DIR) + "/bench/tasks/lumber_task.json",
                               BandVariant());
  TaskContext& context = fixture.context();
  PrepareRunContext(BandVariant(), context);
  const std::optional<DiameterJob> job = MakeDiameterJob(context, 250);
  ASSERT_TRUE(job.has_value());
  const layered::LayeredTask task{*job, context.sizes, context.task, context.w_cutt};
  layered::LayeredSearchStats stats;
  const layered::LayeredPattern pattern = layered::SearchLayered(task, &stats);
  EXPECT_NEAR(stats.bound, 0.162062, 5e-7);
  EXPECT_GE(pattern.value, (1 - 1e-3) * stats.bound);
  EXPECT_TRUE(stats.closed);
  EXPECT_GT(stats.pairs_searched, 0);
  const report::CheckRules rules{Method::kBand, false, false, context.w_cutt, context.sizes};
  EXPECT_TRUE(report::CheckOptionFully(LayeredScheme(pattern, 250), *job, rules).empty());
}

}  // namespace
}  // namespace millplan::best
