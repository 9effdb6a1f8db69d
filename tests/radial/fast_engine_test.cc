// The fast engine against the reference: every row of every option, in
// order, and the outcome (done, or stopped by the combination limit), on
// generated small tasks, on the demo task and on the hand-made logs of the
// other tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/memory_row_writer.h"
#include "launch/program_variant.h"
#include "radial/radial_job.h"
#include "tests/radial/radial_setup.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

using radial_testing::Board;
using radial_testing::RadialTask;

// Where two runs first part: the index of the first differing row, or of the
// first row only one of them has; -1 when they agree.
int64_t FirstDifference(const std::vector<MovingRow>& a, const std::vector<MovingRow>& b) {
  const size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    if (!(a[i] == b[i])) return static_cast<int64_t>(i);
  }
  return a.size() == b.size() ? -1 : static_cast<int64_t>(common);
}

std::string Describe(const std::vector<MovingRow>& rows, int64_t i) {
  if (i >= static_cast<int64_t>(rows.size())) return "(no row)";
  const MovingRow& row = rows[i];
  std::ostringstream out;
  out << "{nn " << row.nn << ", nn_mov " << row.nn_mov << ", d_main " << row.d_main << ", topx "
      << row.topx << ", leftx " << row.leftx << ", turn " << row.turn << ", vers " << row.vers
      << "}";
  return out.str();
}

std::string Describe(const RadialTask& task) {
  std::ostringstream out;
  out << "d_main " << task.d_main << ", d_ext " << task.d_ext << ", sapwood " << task.sapwood
      << ", core " << task.core << ", log " << task.l << ", kerf " << task.kerf << ", board_center "
      << task.board_center << ", depth " << task.depth << ", deviation " << task.deviation_limit
      << ", allowances " << task.dh << "/" << task.dw << "/" << task.dl
      << ", sizes (nn h w l stoim q):";
  for (const Board& board : task.boards) {
    out << " (" << board.nn << " " << board.h << " " << board.w << " " << board.l << " "
        << board.stoim << " " << board.q << ")";
  }
  return out.str();
}

template <typename T>
T Pick(std::mt19937& rng, const std::vector<T>& choices) {
  return choices[std::uniform_int_distribution<size_t>(0, choices.size() - 1)(rng)];
}

bool Chance(std::mt19937& rng, double p) { return std::bernoulli_distribution(p)(rng); }

// A small task drawn from few widths, lengths and prices, so that equal
// values and equal board counts are common and the tie-breaks are exercised.
RadialTask GenerateTask(uint32_t seed) {
  std::mt19937 rng(seed);
  RadialTask task;
  const int32_t thicknesses = std::uniform_int_distribution<int32_t>(1, 4)(rng);
  std::vector<int32_t> pool = {16, 19, 22, 25, 32, 40, 50};
  std::shuffle(pool.begin(), pool.end(), rng);
  int32_t nn = 1;
  for (int32_t t = 0; t < thicknesses; ++t) {
    const int32_t sizes = std::uniform_int_distribution<int32_t>(1, 3)(rng);
    for (int32_t s = 0; s < sizes; ++s) {
      Board board;
      board.nn = nn++;
      board.h = pool[t];
      board.w = Pick<int32_t>(rng, {30, 40, 50, 60, 75, 100, 125, 150, 200});
      board.l = Pick<int32_t>(rng, {2000, 3000, 4000, 6000});
      board.stoim = Pick<double>(rng, {1.0, 1.0, 1.05, 1.1, 1.2, 1.25, 1.5});
      board.q = Chance(rng, 0.1);
      task.boards.push_back(board);
    }
  }
  task.d_main = std::uniform_int_distribution<int32_t>(12, 28)(rng) * 10;
  task.d_ext = task.d_main + Pick<int32_t>(rng, {0, 20, 54});
  task.sapwood = Chance(rng, 0.5) ? task.d_main - Pick<int32_t>(rng, {10, 20, 40}) : task.d_main;
  task.core = Chance(rng, 0.3) ? task.d_main * Pick<int32_t>(rng, {15, 25, 35}) / 100 : 0;
  task.l = Pick<int32_t>(rng, {3000, 4000, 6000});
  task.kerf = Pick<double>(rng, {0.0, 1.0, 2.0, 2.5, 3.0, 3.6, 4.0, 5.0});
  task.board_center = Chance(rng, 0.5);
  task.depth = std::uniform_int_distribution<int32_t>(0, 4)(rng);
  task.deviation_limit = Chance(rng, 0.85) ? 1 : Pick<int32_t>(rng, {0, 2});
  if (Chance(rng, 0.2)) {
    task.dh = Pick<int32_t>(rng, {1, 3});
    task.dw = Pick<int32_t>(rng, {2, 5});
    task.dl = Pick<int32_t>(rng, {50, 100});
  }
  return task;
}

// Seven or eight thin thicknesses in a small log with a wide large end: the
// count vectors reach the combination limit of small diameters.
RadialTask GenerateCrowdedTask(uint32_t seed) {
  std::mt19937 rng(seed);
  RadialTask task;
  const int32_t thicknesses = Pick<int32_t>(rng, {7, 8});
  for (int32_t t = 0; t < thicknesses; ++t) {
    task.boards.push_back(
        {t + 1, 10 + 2 * t, Pick<int32_t>(rng, {10, 20, 30}), 3000, Pick<double>(rng, {1.0, 1.1})});
  }
  task.d_main = Pick<int32_t>(rng, {100, 120, 140});
  task.d_ext = task.d_main + Pick<int32_t>(rng, {260, 300});
  task.sapwood = 0;  // the large end's
  task.l = 4000;
  task.kerf = Pick<double>(rng, {0.0, 1.0});
  task.board_center = Chance(rng, 0.5);
  return task;
}

// Larger logs (300 to 360 mm) of two to four thicknesses without a core,
// where many stacks interleave and the value bound of the fast search cuts
// branches; still small enough for the straightforward search.
RadialTask GenerateLargerTask(uint32_t seed) {
  std::mt19937 rng(seed);
  RadialTask task;
  std::vector<int32_t> pool = {19, 22, 25, 32, 40, 50};
  std::shuffle(pool.begin(), pool.end(), rng);
  const int32_t thicknesses = std::uniform_int_distribution<int32_t>(2, 4)(rng);
  int32_t nn = 1;
  for (int32_t t = 0; t < thicknesses; ++t) {
    const int32_t sizes = std::uniform_int_distribution<int32_t>(1, 3)(rng);
    for (int32_t s = 0; s < sizes; ++s) {
      task.boards.push_back({nn++, pool[t], Pick<int32_t>(rng, {75, 100, 125, 150, 200}),
                             Pick<int32_t>(rng, {3000, 4000, 6000}),
                             Pick<double>(rng, {1.0, 1.1, 1.25, 1.5}), Chance(rng, 0.05)});
    }
  }
  task.d_main = Pick<int32_t>(rng, {300, 320, 340, 360});
  task.d_ext = task.d_main + Pick<int32_t>(rng, {0, 54});
  task.sapwood = Chance(rng, 0.3) ? task.d_main - 20 : task.d_main;
  task.l = 6000;
  task.kerf = Pick<double>(rng, {0.0, 2.0, 3.0, 3.6, 5.0});
  task.board_center = Chance(rng, 0.5);
  task.depth = std::uniform_int_distribution<int32_t>(0, 5)(rng);
  task.deviation_limit = Chance(rng, 0.8) ? 1 : Pick<int32_t>(rng, {0, 2});
  if (Chance(rng, 0.25)) {
    task.dh = 3;
    task.dw = 5;
    task.dl = 100;
  }
  return task;
}

// A big cutting list as mills cut them: every thickness of 16 mm or more in
// every width and length, up to 60 sizes (at most 12 of one thickness: the
// straightforward layer fill tries every mix of a layer's sizes), few prices
// (so that ties are common), in logs of 160 to 220 mm, where the
// straightforward search still takes milliseconds to a second; a core in a
// third of them.
RadialTask GenerateBigList(uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<int32_t> thicknesses = {16, 19, 22, 25, 32, 40, 50};
  std::vector<int32_t> widths = {75, 100, 125, 150, 175, 200, 225};
  std::vector<int32_t> lengths = {3000, 4000, 6000};
  std::shuffle(thicknesses.begin(), thicknesses.end(), rng);
  std::shuffle(widths.begin(), widths.end(), rng);
  std::shuffle(lengths.begin(), lengths.end(), rng);
  thicknesses.resize(std::uniform_int_distribution<size_t>(2, 5)(rng));
  widths.resize(std::uniform_int_distribution<size_t>(3, 4)(rng));
  lengths.resize(std::uniform_int_distribution<size_t>(2, 3)(rng));
  RadialTask task;
  int32_t nn = 1;
  for (const int32_t h : thicknesses) {
    for (const int32_t w : widths) {
      for (const int32_t l : lengths) {
        if (nn > 60) break;
        task.boards.push_back(
            {nn++, h, w, l, Pick<double>(rng, {1.0, 1.1, 1.25, 1.4}), Chance(rng, 0.03)});
      }
    }
  }
  task.d_main = std::uniform_int_distribution<int32_t>(16, 22)(rng) * 10;
  task.d_ext = task.d_main + Pick<int32_t>(rng, {0, 25, 54});
  task.sapwood = Chance(rng, 0.25) ? task.d_main - 20 : task.d_main;
  task.core = Chance(rng, 0.35) ? task.d_main * Pick<int32_t>(rng, {15, 25, 30}) / 100 : 0;
  task.l = *std::max_element(lengths.begin(), lengths.end());
  task.kerf = Pick<double>(rng, {2.0, 3.0, 4.0, 5.0});
  task.board_center = Chance(rng, 0.5);
  task.depth = std::uniform_int_distribution<int32_t>(0, 6)(rng);
  task.deviation_limit = Chance(rng, 0.85) ? 1 : 2;
  if (Chance(rng, 0.25)) {
    task.dh = 3;
    task.dw = 5;
    task.dl = 100;
  }
  return task;
}

// Runs both engines on one task; on a difference, names the seed, the task
// and the first differing row. Returns the reference's outcome; what the
// fast search did goes to `fast_counters` when given.
JobOutcome ExpectSameRows(const RadialTask& task, const std::string& name,
                          RadialCounters* fast_counters = nullptr) {
  JobOutcome reference_outcome = JobOutcome::kDone;
  JobOutcome fast_outcome = JobOutcome::kDone;
  const std::vector<MovingRow> reference =
      radial_testing::RunDiameterWith(RadialEngine::kReference, task, &reference_outcome);
  const std::vector<MovingRow> fast =
      radial_testing::RunDiameterWith(RadialEngine::kFast, task, &fast_outcome, fast_counters);
  EXPECT_EQ(fast_outcome, reference_outcome) << name << ": outcome differs; " << Describe(task);
  const int64_t at = FirstDifference(reference, fast);
  EXPECT_EQ(at, -1) << name << ": first difference at row " << at << ": reference "
                    << Describe(reference, at) << ", fast " << Describe(fast, at) << " ("
                    << reference.size() << " and " << fast.size() << " rows); " << Describe(task);
  return reference_outcome;
}

TEST(FastEngineTest, GeneratedTasksGiveTheReferenceRows) {
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    ExpectSameRows(GenerateTask(seed), "seed " + std::to_string(seed));
  }
}

// The value bound leaves branches only where no pair below can be stored:
// the rows stay the reference's, and the bound does cut on these tasks.
// Packing B's layers below a node with each next offset rounded up to the
// bound's step, rather than down, makes some of these logs lose rows; so
// does holding the longer sizes of a row a millimetre short of their own
// chord, or leaving out the ways on which a layer's first size fits by
// less than a quarter of a millimetre.
TEST(FastEngineTest, LargerLogsWhereTheValueBoundCutsGiveTheReferenceRows) {
  int64_t branches_cut = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    RadialCounters counters;
    ExpectSameRows(GenerateLargerTask(seed), "larger seed " + std::to_string(seed), &counters);
    branches_cut += counters.branches_cut;
  }
  EXPECT_GT(branches_cut, 0) << "the value bound never cut: the test no longer exercises it";
}

// The same logs with a core: the bound then starts a row within the core's
// height at the core's edge, and values the layers whose fill reads the
// clearances at the better of the two starts the core can give them. Holding
// the row to start a quarter of a millimetre beyond the core's edge makes
// some of these logs lose a row.
TEST(FastEngineTest, LargerLogsWithACoreGiveTheReferenceRows) {
  int64_t branches_cut = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    RadialTask task = GenerateLargerTask(seed);
    task.core = task.d_main * std::vector<int32_t>{15, 25, 35}[seed % 3] / 100;
    RadialCounters counters;
    ExpectSameRows(task, "larger with a core, seed " + std::to_string(seed), &counters);
    branches_cut += counters.branches_cut;
  }
  EXPECT_GT(branches_cut, 0) << "the value bound never cut: the test no longer exercises it";
}

// Wider cores, where a layer within the core's height often slips under the
// other stack's last layer to the core's edge: the bound follows the
// clearances that allow it. Holding B's layers below a node to A's offset,
// as if they never slipped under, makes some of these logs lose rows.
TEST(FastEngineTest, LargerLogsWithWideCoresGiveTheReferenceRows) {
  for (const uint32_t seed : {120u, 121u, 122u, 123u, 124u, 125u, 126u, 127u, 128u, 129u,
                              130u, 372u, 373u, 374u, 375u, 376u, 377u, 378u, 379u, 380u}) {
    RadialTask task = GenerateLargerTask(seed);
    task.core = task.d_main * std::vector<int32_t>{25, 35, 45}[seed % 3] / 100;
    ExpectSameRows(task, "larger with a wide core, seed " + std::to_string(seed));
  }
}

// Big lists, with and without a core and a central row: the rows are the
// reference's, and the value bound cuts on them. Holding a row's longest
// sizes in the bound to a room 1 mm short of their half-chord makes some of
// them lose rows.
TEST(FastEngineTest, BigListsGiveTheReferenceRows) {
  int64_t branches_cut = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    RadialCounters counters;
    ExpectSameRows(GenerateBigList(seed), "big list, seed " + std::to_string(seed), &counters);
    branches_cut += counters.branches_cut;
  }
  EXPECT_GT(branches_cut, 0) << "the value bound never cut: the test no longer exercises it";
}

TEST(FastEngineTest, CrowdedTasksStopWhereTheReferenceStops) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    const std::string name = "crowded seed " + std::to_string(seed);
    EXPECT_EQ(ExpectSameRows(GenerateCrowdedTask(seed), name), JobOutcome::kCombinationLimit)
        << name << ": meant to reach the limit";
  }
}

// The fast enumeration stores the reference's vectors, in its order, and
// stops where it stops.
TEST(FastEngineTest, FastEnumerationStoresTheReferenceVectors) {
  std::vector<std::pair<std::string, RadialTask>> tasks;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    tasks.emplace_back("seed " + std::to_string(seed), GenerateTask(seed));
  }
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    tasks.emplace_back("crowded seed " + std::to_string(seed), GenerateCrowdedTask(seed));
  }
  for (const auto& [name, task] : tasks) {
    radial_testing::PreparedRun reference(task);
    radial_testing::PreparedRun fast(task);
    reference.optimizer().EnumerateLayers();
    fast.optimizer().EnumerateLayersFast();
    const RadialOptimizer& r = reference.optimizer();
    const RadialOptimizer& f = fast.optimizer();
    ASSERT_EQ(f.combination_limit_reached(), r.combination_limit_reached()) << name;
    ASSERT_EQ(f.vector_count(), r.vector_count()) << name;
    for (int32_t t = 0; t < r.vector_count(); ++t) {
      ASSERT_TRUE(std::ranges::equal(f.count_row(t), r.count_row(t))) << name << ", vector " << t;
      ASSERT_TRUE(std::ranges::equal(f.order_row(t), r.order_row(t))) << name << ", vector " << t;
    }
  }
}

TEST(FastEngineTest, HandMadeLogsGiveTheReferenceRows) {
  RadialTask tapered = radial_testing::TaperedLogWithLongThinSize();
  ExpectSameRows(tapered, "tapered log");
  tapered.board_center = true;
  ExpectSameRows(tapered, "tapered log, central row");
  tapered.core = 30;
  ExpectSameRows(tapered, "tapered log, central row beside a core");
}

// The demo task as a run loads it, every diameter, with and without a
// central row.
TEST(FastEngineTest, DemoTaskGivesTheReferenceRows) {
  testing::TaskFixture fixture(std::string(MILLPLAN_SOURCE_DIR) + "/demo/demo_task.json",
                               RadialVariant());
  for (const bool board_center : {false, true}) {
    TaskContext& context = fixture.context();
    context.board_center = board_center;
    for (const CircRow& circ : context.circ_rows) {
      const std::optional<DiameterJob> job = MakeDiameterJob(context, circ.d_main);
      ASSERT_TRUE(job.has_value()) << circ.d_main;
      MemoryRowWriter reference;
      MemoryRowWriter fast;
      const DiameterTask task = MakeDiameterTask(context, *job);
      const JobOutcome reference_outcome = WriteJobRows(RunRadialJobReference(task), reference);
      const JobOutcome fast_outcome = WriteJobRows(RunRadialJob(task), fast);
      const std::string name =
          "demo d " + std::to_string(circ.d_main) + (board_center ? " with a central row" : "");
      ASSERT_EQ(fast_outcome, reference_outcome) << name;
      const int64_t at = FirstDifference(reference.rows(), fast.rows());
      ASSERT_EQ(at, -1) << name << ": first difference at row " << at << ": reference "
                        << Describe(reference.rows(), at) << ", fast " << Describe(fast.rows(), at);
    }
  }
}

}  // namespace
}  // namespace millplan
