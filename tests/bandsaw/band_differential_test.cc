// The fast search against the straightforward one: both must write the same
// rows (every column, the same order and `vers`) for generated tasks,
// generated lumber lists and the demo task, and pack generated layers alike.
// A failure names the seed that rebuilds the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bandsaw/band_job.h"
#include "engine/memory_row_writer.h"
#include "job/diameter_job.h"
#include "launch/program_variant.h"
#include "tests/bandsaw/band_run.h"
#include "tests/bandsaw/band_test_support.h"
#include "tests/bandsaw/lumber_lists.h"
#include "tests/support/seeded_choices.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

std::vector<MovingRow> RowsOf(testing::BandJobRunner runner, const TaskContext& context,
                              const DiameterJob& job) {
  MemoryRowWriter writer(context.task.nn_task);
  WriteJobRows(runner(MakeDiameterTask(context, job)), writer);
  return writer.rows();
}

std::string Describe(const MovingRow& row) {
  std::ostringstream out;
  out << "{nn " << row.nn << ", mov " << row.nn_mov << ", d " << row.d_main << ", top " << row.topx
      << ", left " << row.leftx << ", turn " << row.turn << ", vers " << row.vers << "}";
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
      std::stable_sort(
          context.lafet_sizes.begin(), context.lafet_sizes.end(),
          [](const SizeItem& a, const SizeItem& b) { return a.w != b.w ? a.w < b.w : a.h < b.h; });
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

// Lumber lists: many sizes of one thickness in a layer, so that the packing's
// search (its bound, and which of equal packings it keeps) decides the rows.
// Small lists at small diameters, where the straightforward search takes
// milliseconds (its layers enumerate every combination of counts).
void CompareLumberLists(bool lafet, uint64_t first_seed, int32_t lists) {
  const std::vector<int32_t> diameters = {140, 180, 220, 260, 300};
  for (uint64_t seed = first_seed; seed < first_seed + static_cast<uint64_t>(lists); ++seed) {
    testing::LumberListGenerator generator(seed);
    const bool thin = generator.Chance(30);
    const TaskContext context = generator.List(diameters, lafet, thin, true);
    for (int32_t run = 0; run < 2; ++run) {
      const DiameterJob job = *MakeDiameterJob(context, generator.Pick(diameters));
      const std::string difference = FirstDifference(RowsOf(RunBandJobReference, context, job),
                                                     RowsOf(RunBandJob, context, job));
      ASSERT_EQ(difference, "") << (lafet ? "lafet" : "plain") << " lumber list of seed " << seed
                                << ", d_main " << job.d_main << ", " << context.sizes.size()
                                << " sizes, kerf " << context.w_cutt;
    }
  }
}

TEST(BandDifferentialTest, GeneratedPlainLumberListsGiveTheReferenceRows) {
  CompareLumberLists(false, 9000, 150);
}

TEST(BandDifferentialTest, GeneratedLafetLumberListsGiveTheReferenceRows) {
  CompareLumberLists(true, 9500, 150);
}

// One generated layer, packed by the enumeration and by the fast engine's
// search in every form: full chord, clamped retry, lafet side 1 no wider than
// its block, half chord. The rows are of one thickness, often of few prices
// (many packings of equal value), now and then of a negative price. A fifth
// of the layers lie in a cylinder at a whole half-chord, with two sizes of the
// best price whose boards fill the chord (or, by halves, the block's half
// width) exactly: there the search's bounds are reached, so that a bound made
// any tighter loses the packing the enumeration keeps.
struct LayerCase {
  std::unique_ptr<testing::BandSetup> setup;  // held in place: the optimizer points into it
  int32_t form = 0;  // 0 full chord, 1 clamped retry, 2 half chord, 3 lafet side 1
  int32_t side = 0;
  double y = 0;
  std::vector<LayerRow> rows;
};

class LayerGenerator : public testing::SeededChoices {
 public:
  using SeededChoices::SeededChoices;

  LayerCase Case() {
    // One choice per statement, so that a seed gives the same layer with every compiler.
    const bool exact = Chance(20);
    // Radius, distance of the outer face and half-chord of a right triangle.
    const std::vector<int32_t> triple = Pick<std::vector<int32_t>>(
        {{65, 25, 60}, {130, 50, 120}, {170, 80, 150}, {250, 150, 200}, {325, 125, 300}});
    int32_t d = 2 * triple[0];
    int32_t d_ext = d;
    int32_t sapwood = d;
    if (!exact) {
      d = Between(150, 700);
      d_ext = d + Pick<int32_t>({0, 25, 51, 80});
      sapwood = Chance(50) ? d : d - Between(0, 40);
    }
    const int32_t length = Pick<int32_t>({3000, 4877, 6000});
    const double kerf = Pick<double>({0, 2, 4.5, 6});
    const bool lafet = Chance(50);
    LayerCase layer;
    layer.setup = std::make_unique<testing::BandSetup>(
        std::vector<SizeItem>{}, testing::Log(d, d_ext, length, sapwood), kerf, 5, lafet);
    if (Chance(30)) {
      layer.setup->input.task.dh = Between(0, 3);
      layer.setup->input.task.dw = Between(0, 3);
      layer.setup->input.task.dl = Between(0, 50);
    }
    BandOptimizerPeer& optimizer = layer.setup->Prepared();
    optimizer.options.assign(1, PlanVariant{});
    optimizer.cur_option = 0;
    optimizer.options[0].width_extent = Between(0, 600);
    layer.form = Between(0, 3);
    layer.side = layer.form >= 2 ? 1 : Between(0, 1);
    optimizer.side1_mult = layer.form == 2 ? 2 : 1;
    optimizer.conflict_check = layer.form != 1;
    optimizer.clamp_half = Between(0, d_ext / 2);
    if (layer.form == 3) layer.setup->input.lafet = true;
    const double h = Pick<double>({16, 19, 27, 32, 50});
    layer.y =
        exact ? triple[1] - h : Between(0, static_cast<int32_t>(optimizer.RadiusExact(0) * 0.9));
    const double f2 = layer.form == 2 ? 1.0 : 2.0;
    layer.rows = Rows(optimizer, h, layer.y, f2);
    if (exact) {
      // n boards and their kerfs fill the chord, or the half width, exactly;
      // a second size of that width and value comes last, so that every
      // split of the n boards between the two is a best packing. The first
      // takes fewer than n, so that the kept one (the most of the first
      // size) has boards of the second to come after the first's.
      const int32_t n = Between(1, 6);
      LayerRow& row = layer.rows.front();
      if (layer.form == 2) {
        row.sc_w = Between(10, std::max(10, static_cast<int32_t>((triple[2] - n * kerf) / n) - 1));
        optimizer.options[0].width_extent = 2 * (n * row.sc_w + (n - 0.5) * kerf);
      } else {
        row.sc_w = (2 * triple[2] + kerf) / n - kerf;
        optimizer.clamp_half = triple[2];
      }
      row.sc_l = 6000;
      row.sc_stoim = 3;
      row.lc_max = n == 1 ? 1 : Between(1, n - 1);
      LayerRow twin = row;
      twin.sc_nn = 99;
      twin.lc_max = n;
      // Or the second worth a hair less: the best packing is then found just
      // after one worth a hair less than it.
      if (Chance(50)) twin.sc_stoim = 3 * (1 - 1e-6);
      layer.rows.push_back(twin);
    }
    return layer;
  }

 private:
  // The rows of one thickness at inner face y, as BuildLayer makes them, with
  // counts capped so that the enumeration stays small.
  std::vector<LayerRow> Rows(const BandOptimizerPeer& optimizer, double h, double y, double f2) {
    const bool few_prices = Chance(60);
    std::vector<LayerRow> rows;
    double leaves = 1;
    const int32_t count = Between(1, 9);
    for (int32_t i = 0; i < count; ++i) {
      LayerRow row;
      row.sc_h = h;
      row.sc_w = Between(40, 305);
      row.sc_l = Pick<double>({1000, 2438, 3048, 3658, 4267, 4877, 6000});
      row.sc_stoim = few_prices ? Pick<double>({1.0, 1.0, 1.25}) : Between(800, 1400) / 1000.0;
      if (Chance(3)) row.sc_stoim = -row.sc_stoim;
      row.sc_nn = 100 + i;
      const double hw = optimizer.AvailableHalfWidth(h + y, row.sc_l);
      row.lc_max = std::min(static_cast<int32_t>(std::floor(f2 * hw / row.sc_w)), Between(1, 12));
      if (row.lc_max < 0 || leaves * (row.lc_max + 1) > 300000) continue;
      leaves *= row.lc_max + 1;
      rows.push_back(row);
    }
    if (Chance(70)) {
      std::stable_sort(rows.begin(), rows.end(), [](const LayerRow& a, const LayerRow& b) {
        return a.sc_l != b.sc_l ? a.sc_l < b.sc_l : a.sc_w < b.sc_w;
      });
    }
    return rows;
  }
};

std::string PackingOf(const BandOptimizer::LayerSlot& layer, double value) {
  std::ostringstream out;
  out << std::setprecision(17) << "value " << value << ", counts";
  for (const LayerRow& row : layer.layer_best) {
    out << " " << row.lc_n << " (" << row.sc_w << "x" << row.sc_l << ")";
  }
  return out.str();
}

TEST(BandDifferentialTest, GeneratedLayersPackAsTheEnumerationDoes) {
  for (uint64_t seed = 1; seed <= 6000; ++seed) {
    LayerCase c = LayerGenerator(seed).Case();
    std::string packings[2];
    for (const BandEngine engine : {BandEngine::kReference, BandEngine::kFast}) {
      BandOptimizer::LayerSlot layer;
      layer.h = c.rows[0].sc_h;
      layer.layer_rows = c.rows;
      for (const LayerRow& row : c.rows) {
        LayerRow best;
        best.sc_nn = row.sc_nn;
        best.sc_w = row.sc_w;
        best.sc_h = row.sc_h;
        layer.layer_best.push_back(best);
        layer.layer_mark.push_back(LayerRow{});
      }
      c.setup->optimizer->engine = engine;
      const double value = c.setup->optimizer->PackLayer(c.side, layer, c.y);
      packings[engine == BandEngine::kFast] = PackingOf(layer, value);
    }
    ASSERT_EQ(packings[0], packings[1])
        << "layer of seed " << seed << ", form " << c.form << ", side " << c.side << ", y " << c.y;
  }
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
