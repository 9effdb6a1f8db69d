// The one preparation of a run, on tasks held in memory as the plan's pattern
// generation will hold them: any sizes and prices, no database.
#include "engine/run_preparation.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace millplan {
namespace {

using Kind = RunRefusal::Kind;

TaskContext TaskInMemory(std::vector<int32_t> diameters, int32_t d_start, int32_t d_fin) {
  TaskContext context;
  context.task.nn_task = 7;
  context.task.l = 4000;
  context.sizes = {{25, 100, 3000, 1, false, 7, 0, 1.5}, {50, 150, 4000, 2, false, 7, 0, 2.5}};
  for (const int32_t d : diameters) context.circ_rows.push_back({.d_main = d, .d_ext = d + 30});
  context.d_start = d_start;
  context.d_fin = d_fin;
  context.w_cutt = 3.0;
  return context;
}

std::vector<int32_t> Range(int32_t first, int32_t last) {
  std::vector<int32_t> diameters;
  for (int32_t d = first; d <= last; d += 10) diameters.push_back(d);
  return diameters;
}

TEST(RunPreparationTest, DiametersJobsAndRefusals) {
  static const struct {
    const char* name;
    std::vector<int32_t> circ;
    int32_t d_start, d_fin;
    double kerf;
    MissingDiameters missing;
    std::optional<Kind> refusal;
    bool capped;
    int32_t d_fin_after;
    std::vector<int32_t> diameters;  // of the run
    std::vector<int32_t> with_jobs;
  } cases[] = {
      {"start to finish",
       Range(200, 300),
       200,
       250,
       3,
       MissingDiameters::kRefused,
       {},
       false,
       250,
       Range(200, 250),
       Range(200, 250)},
      {"finish above the largest drops to it",
       Range(200, 300),
       200,
       400,
       3,
       MissingDiameters::kRefused,
       {},
       true,
       300,
       Range(200, 300),
       Range(200, 300)},
      // The finish control ends at 100 mm: logs below it run from 100 mm, which
      // no row describes; the window and every command alike.
      {"largest below the control's range, in a run",
       {80, 90},
       100,
       300,
       3,
       MissingDiameters::kInTheRun,
       {},
       true,
       100,
       {100},
       {}},
      {"largest below the control's range, in memory",
       {80, 90},
       100,
       300,
       3,
       MissingDiameters::kRefused,
       Kind::kMissingDiameter,
       true,
       100,
       {},
       {}},
      {"start above the capped finish",
       Range(200, 300),
       350,
       400,
       3,
       MissingDiameters::kRefused,
       Kind::kStartAboveFinish,
       true,
       300,
       {},
       {}},
      {"negative kerf",
       Range(200, 300),
       200,
       300,
       -1,
       MissingDiameters::kRefused,
       Kind::kNegativeKerf,
       false,
       300,
       {},
       {}},
      {"no diameters",
       {},
       200,
       300,
       3,
       MissingDiameters::kInTheRun,
       Kind::kNoDiameters,
       false,
       300,
       {},
       {}},
      {"a gap stops a run there",
       {200, 210, 230},
       200,
       230,
       3,
       MissingDiameters::kInTheRun,
       {},
       false,
       230,
       Range(200, 230),
       {200, 210, 230}},
      {"a gap refuses a run in memory",
       {200, 210, 230},
       200,
       230,
       3,
       MissingDiameters::kRefused,
       Kind::kMissingDiameter,
       false,
       230,
       {},
       {}},
  };
  for (const auto& c : cases) {
    TaskContext context = TaskInMemory(c.circ, c.d_start, c.d_fin);
    context.w_cutt = c.kerf;
    const PreparedRun run = PrepareRun(BandVariant(), context, c.missing);
    ASSERT_EQ(run.refusal.has_value(), c.refusal.has_value()) << c.name;
    if (c.refusal) {
      EXPECT_EQ(run.refusal->kind, *c.refusal) << c.name;
    }
    EXPECT_EQ(run.finish_capped, c.capped) << c.name;
    EXPECT_EQ(context.d_fin, c.d_fin_after) << c.name;
    std::vector<int32_t> diameters, with_jobs;
    for (const RunDiameter& d : run.diameters) diameters.push_back(d.d_main);
    for (const DiameterJob& job : run.jobs()) with_jobs.push_back(job.d_main);
    EXPECT_EQ(diameters, c.diameters) << c.name;
    EXPECT_EQ(with_jobs, c.with_jobs) << c.name;
  }
}

std::vector<int32_t> Classes(int32_t first, int32_t last, int32_t step) {
  std::vector<int32_t> diameters;
  for (int32_t d = first; d <= last; d += step) diameters.push_back(d);
  return diameters;
}

TEST(RunPreparationTest, ClassesAreEvenStepsAboveTenMillimetres) {
  EXPECT_EQ(ClassStep(Classes(140, 460, 20)), 20);
  EXPECT_EQ(ClassStep({460, 0, 140, 300, 140}), 160);  // any order, 0 (no log) and twice alike
  EXPECT_EQ(ClassStep({200, 211}), 11);
  for (const std::vector<int32_t>& not_classes :
       {Range(200, 300), std::vector<int32_t>{200, 210, 230}, std::vector<int32_t>{140, 160, 200},
        std::vector<int32_t>{300}, std::vector<int32_t>{}, std::vector<int32_t>{200, 205, 210}}) {
    EXPECT_FALSE(ClassStep(not_classes)) << not_classes.size();
  }
}

// The programs step by 10 mm and stop at the first gap; millplan runs a task
// of classes on its own diameters, and any other task as the programs do.
TEST(RunPreparationTest, ATaskOfClassesRunsItsOwnDiametersWhereAskedFor) {
  static const struct {
    const char* name;
    std::vector<int32_t> circ;
    int32_t d_start, d_fin;
    DiameterSteps steps;
    MissingDiameters missing;
    bool refused;
    int32_t class_step;
    std::vector<int32_t> diameters, with_jobs;
    const char* note;  // ClassStepText; empty: none
  } cases[] = {
      {"the programs stop at the first gap", Classes(140, 460, 20), 140, 460,
       DiameterSteps::kTenMillimetres, MissingDiameters::kInTheRun, false, 0, Range(140, 460),
       Classes(140, 460, 20), ""},
      {"in memory the programs' stepping refuses",
       Classes(140, 460, 20),
       140,
       460,
       DiameterSteps::kTenMillimetres,
       MissingDiameters::kRefused,
       true,
       0,
       {},
       {},
       ""},
      {"classes from start to finish", Classes(140, 460, 20), 140, 460, DiameterSteps::kTaskClasses,
       MissingDiameters::kRefused, false, 20, Classes(140, 460, 20), Classes(140, 460, 20),
       "the task's diameters step by 20 mm: this run computes its 17 diameters from 140 to 460 "
       "mm, where bandplan and spokeplan step by 10 mm from the start diameter and stop at 150, "
       "which no row describes"},
      {"a start between classes", Classes(140, 460, 20), 150, 230, DiameterSteps::kTaskClasses,
       MissingDiameters::kRefused, false, 20, Classes(160, 220, 20), Classes(160, 220, 20),
       "the task's diameters step by 20 mm: this run computes its 4 diameters from 160 to 220 mm, "
       "where bandplan and spokeplan step by 10 mm from the start diameter and stop at 150, which "
       "no row describes"},
      {"no class in the range steps by 10 mm",
       Classes(140, 460, 20),
       150,
       150,
       DiameterSteps::kTaskClasses,
       MissingDiameters::kInTheRun,
       false,
       0,
       {150},
       {},
       ""},
      {"10 mm rows with a gap stop there",
       {200, 210, 230},
       200,
       230,
       DiameterSteps::kTaskClasses,
       MissingDiameters::kInTheRun,
       false,
       0,
       Range(200, 230),
       {200, 210, 230},
       ""},
      {"10 mm rows run alike", Range(200, 300), 200, 300, DiameterSteps::kTaskClasses,
       MissingDiameters::kRefused, false, 0, Range(200, 300), Range(200, 300), ""},
  };
  for (const auto& c : cases) {
    TaskContext context = TaskInMemory(c.circ, c.d_start, c.d_fin);
    const PreparedRun run = PrepareRun(BandVariant(), context, c.missing, c.steps);
    EXPECT_EQ(run.refusal.has_value(), c.refused) << c.name;
    EXPECT_EQ(run.class_step, c.class_step) << c.name;
    std::vector<int32_t> diameters, with_jobs;
    for (const RunDiameter& d : run.diameters) diameters.push_back(d.d_main);
    for (const DiameterJob& job : run.jobs()) with_jobs.push_back(job.d_main);
    EXPECT_EQ(diameters, c.diameters) << c.name;
    EXPECT_EQ(with_jobs, c.with_jobs) << c.name;
    EXPECT_EQ(ClassStepText(run, context).value_or(""), c.note) << c.name;
    // The bound on the rows counts the diameters the run computes.
    if (!c.refused) {
      EXPECT_EQ(MostRunRows(context, c.steps) > 0, !c.with_jobs.empty()) << c.name;
    }
  }
}

TEST(RunPreparationTest, AnyPricesGiveTheSameJobsAndEachRefusalItsWords) {
  TaskContext stored = TaskInMemory(Range(200, 300), 200, 300);
  TaskContext repriced = TaskInMemory(Range(200, 300), 200, 300);
  for (SizeItem& size : repriced.sizes) size.stoim *= 3.25;
  const std::vector<DiameterJob> jobs =
      PrepareRun(RadialVariant(), stored, MissingDiameters::kRefused).jobs();
  const std::vector<DiameterJob> repriced_jobs =
      PrepareRun(RadialVariant(), repriced, MissingDiameters::kRefused).jobs();
  ASSERT_EQ(jobs.size(), 11u);
  for (std::size_t k = 0; k < jobs.size(); ++k) {
    EXPECT_EQ(jobs[k].d_main, repriced_jobs[k].d_main);
    EXPECT_EQ(jobs[k].d_ext, repriced_jobs[k].d_ext);
  }
  EXPECT_EQ(repriced.deviation_limit, 1);  // the radial method's per-run field

  TaskContext without_sizes = TaskInMemory(Range(200, 300), 200, 300);
  without_sizes.sizes.clear();
  const PreparedRun refused = PrepareRun(BandVariant(), without_sizes, MissingDiameters::kRefused);
  ASSERT_TRUE(refused.refusal);
  EXPECT_EQ(RefusalText(*refused.refusal), "task 7 has no board sizes in table mov");
  EXPECT_EQ(RefusalText({Kind::kMissingDiameter, 7, 0, 0, 230}),
            "the task's diameters (table circ) hold no single row for diameter 230");
  EXPECT_EQ(RefusalText({Kind::kStartAboveFinish, 7, 350, 300}),
            "the start diameter 350 is above the finish diameter 300");
}

}  // namespace
}  // namespace millplan
