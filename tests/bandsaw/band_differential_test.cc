// The fast search against the straightforward one: both must write the same
// rows (every column, the same order and `vers`) for generated tasks and for
// the demo task. A failure names the seed that rebuilds the task.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bandsaw/band_job.h"
#include "launch/program_variant.h"
#include "tests/bandsaw/band_run.h"
#include "tests/support/seeded_choices.h"
#include "tests/support/temp_database.h"
#include "job/diameter_job.h"
#include "engine/memory_row_writer.h"

namespace millplan {
namespace {

std::vector<MovingRow> RowsOf(testing::BandJobRunner runner, const TaskContext& context,
                              const DiameterJob& job) {
  MemoryRowWriter writer(context.task.nn_task);
  runner(context, job, 0, writer);
  return writer.rows();
}

std::string Describe(const MovingRow& row) {
  std::ostringstream out;
  out << "{nn " << row.nn << ", mov " << row.nn_mov << ", d " << row.d_main << ", top "
      << row.topx << ", left " << row.leftx << ", turn " << row.turn << ", vers " << row.vers
      << "}";
  return out.str();
}

// Empty when the two row lists agree, else where they first part.
std::string FirstDifference(const std::vector<MovingRow>& reference,
                            const std::vector<MovingRow>& fast) {
  const size_t common = std::min(reference.size(), fast.size());
  for (size_t i = 0; i < common; ++i) {
    if (!(reference[i] == fast[i])) {
      return "row " + std::to_string(i) + ": reference " + Describe(reference[i]) + ", fast " +
             Describe(fast[i]);
    }
  }
  if (reference.size() != fast.size()) {
    return "row counts differ: reference " + std::to_string(reference.size()) + ", fast " +
           std::to_string(fast.size());
  }
  return "";
}

// Small random tasks, reproducible from their seed alone.
class TaskGenerator : public testing::SeededChoices {
 public:
  using SeededChoices::SeededChoices;

  // A task context as a run sees it, with `circ` rows for its diameters.
  TaskContext Task(bool lafet) {
    TaskContext context;
    context.task.nn_task = 7;
    context.task.l = Pick<int32_t>({3000, 4000, 6000});
    if (Chance(30)) {
      context.task.dh = Between(0, 3);
      context.task.dw = Between(0, 3);
      context.task.dl = Between(0, 50);
    }
    context.task.checked_zabolon = Chance(40);
    context.task.percent_zabolon = Between(70, 95);
    context.task.checked_nuclear = Chance(40);
    context.task.percent_nuclear = Between(10, 40);
    context.depth = Between(1, 5);
    context.w_cutt = Pick<double>({0, 0.5, 1, 1.6, 2, 2.5, 3, 3.2, 4, 4.5, 5});
    context.lafet = lafet;

    std::vector<int32_t> thicknesses = {16, 19, 22, 25, 32, 40, 50, 60};
    std::vector<int32_t> widths = {50, 75, 100, 110, 125, 150, 175, 200};
    const std::vector<int32_t> lengths = {2000, 3000, 4000, 6000};
    std::shuffle(thicknesses.begin(), thicknesses.end(), engine());
    std::shuffle(widths.begin(), widths.end(), engine());
    thicknesses.resize(static_cast<size_t>(Between(2, 6)));
    widths.resize(static_cast<size_t>(Between(2, 5)));
    // Few distinct prices make many blocks and layers of equal value, whose
    // order decides which one is kept.
    const bool few_prices = Chance(50);
    const int32_t size_count = Between(3, 14);
    for (int32_t i = 0; i < size_count; ++i) {
      SizeItem size;
      size.h = Pick(thicknesses);
      size.w = Pick(widths);
      size.l = Pick(lengths);
      size.nn = 100 + i;
      size.q = Chance(12);
      size.stoim = few_prices ? Pick<double>({1.0, 1.5, 2.0}) : Between(1000, 2000) / 1000.0;
      context.sizes.push_back(size);
    }
    std::stable_sort(context.sizes.begin(), context.sizes.end(),
                     [](const SizeItem& a, const SizeItem& b) {
                       if (a.h != b.h) return a.h < b.h;
                       if (a.l != b.l) return a.l < b.l;
                       return a.w < b.w;
                     });
    if (lafet) {
      for (const SizeItem& size : context.sizes) {
        if (!size.q) context.lafet_sizes.push_back(size);
      }
      std::stable_sort(context.lafet_sizes.begin(), context.lafet_sizes.end(),
                       [](const SizeItem& a, const SizeItem& b) {
                         return a.w != b.w ? a.w < b.w : a.h < b.h;
                       });
    }

    const int32_t taper = Pick<int32_t>({0, 20, 54, 80});
    for (int32_t d = 160; d <= 400; d += 40) {
      CircRow row;
      row.d_main = d;
      row.d_ext = d + taper;
      row.checked_zabolon = Chance(20);
      row.mm_zabolon = d - Between(0, 40);
      row.checked_nuclear = Chance(20);
      row.mm_nuclear = Between(0, d / 3);
      context.circ_rows.push_back(row);
    }
    return context;
  }

  // One of the task's diameters.
  DiameterJob Job(const TaskContext& context) {
    const CircRow& row = context.circ_rows[static_cast<size_t>(
        Between(0, static_cast<int32_t>(context.circ_rows.size()) - 1))];
    return *MakeDiameterJob(context, row.d_main);
  }

};

// Runs both searches on every generated task of a mode; stops at the first
// difference and prints how to rebuild it.
void CompareGenerated(bool lafet, uint64_t first_seed, int32_t tasks) {
  for (uint64_t seed = first_seed; seed < first_seed + static_cast<uint64_t>(tasks); ++seed) {
    TaskGenerator generator(seed);
    const TaskContext context = generator.Task(lafet);
    for (int32_t run = 0; run < 3; ++run) {
      const DiameterJob job = generator.Job(context);
      const std::string difference = FirstDifference(RowsOf(RunBandJobReference, context, job),
                                                     RowsOf(RunBandJob, context, job));
      ASSERT_EQ(difference, "") << (lafet ? "lafet" : "plain") << " task of seed " << seed
                                << ", d_main " << job.d_main << ", d_ext " << job.d_ext
                                << ", sapwood " << job.sapwood_diameter << ", kerf "
                                << context.w_cutt << ", depth " << context.depth;
    }
  }
}

TEST(BandDifferentialTest, GeneratedPlainTasksGiveTheReferenceRows) {
  CompareGenerated(false, 1000, 300);
}

TEST(BandDifferentialTest, GeneratedLafetTasksGiveTheReferenceRows) {
  CompareGenerated(true, 5000, 300);
}

// Both searches on the given diameters of a bundled task (all of its run's
// diameters when none are given), in both modes.
void CompareBundled(const std::string& file, std::vector<int32_t> diameters = {}) {
  for (const bool lafet : {false, true}) {
    testing::TaskFixture fixture(std::string(MILLPLAN_SOURCE_DIR) + "/" + file, BandVariant());
    TaskContext& context = fixture.context();
    if (lafet) testing::SwitchToLafet(context);
    if (diameters.empty()) {
      for (int32_t d = context.d_start; d <= context.d_fin; d += 10) diameters.push_back(d);
    }
    for (const int32_t d : diameters) {
      const std::optional<DiameterJob> job = MakeDiameterJob(context, d);
      ASSERT_TRUE(job.has_value()) << d;
      const std::vector<MovingRow> reference = RowsOf(RunBandJobReference, context, *job);
      EXPECT_FALSE(reference.empty()) << d;
      EXPECT_EQ(FirstDifference(reference, RowsOf(RunBandJob, context, *job)), "")
          << (lafet ? "lafet " : "plain ") << file << ", d_main " << d;
    }
  }
}

TEST(BandDifferentialTest, DemoTaskGivesTheReferenceRowsAtEveryDiameter) {
  CompareBundled("demo/demo_task.json");
}

// Six thicknesses and six widths: deep enumerations in which the kept list
// turns over many times before the cuts begin.
TEST(BandDifferentialTest, LargeTaskGivesTheReferenceRows) {
  CompareBundled("bench/tasks/large_task.json", {230, 290, 340});
}

}  // namespace
}  // namespace millplan
