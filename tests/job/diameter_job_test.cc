#include "job/diameter_job.h"

#include <gtest/gtest.h>

namespace millplan {
namespace {

TEST(DiameterJobTest, SapwoodAndCoreRules) {
  static const struct {
    const char* name;
    TaskRow task;
    CircRow circ;
    int32_t d;
    int32_t sapwood;
    int32_t core;
  } cases[] = {
      {"no flags anywhere", {.l = 4000}, {.d_main = 300, .d_ext = 340}, 300, 300, 0},
      {"row sapwood wins over task",
       {.l = 4000, .checked_zabolon = true, .percent_zabolon = 50},
       {.d_main = 300, .checked_zabolon = true, .mm_zabolon = 280},
       300,
       280,
       0},
      {"task sapwood percentage in single precision",
       {.l = 4000, .checked_zabolon = true, .percent_zabolon = 33},
       {.d_main = 250},
       250,
       82,
       0},
      {"task core percentage",
       {.l = 4000, .checked_nuclear = true, .percent_nuclear = 40},
       {.d_main = 300},
       300,
       300,
       120},
      {"row core wins over task",
       {.l = 4000, .checked_nuclear = true, .percent_nuclear = 40},
       {.d_main = 300, .checked_nuclear = true, .mm_nuclear = 55},
       300,
       300,
       55},
      {"row core flag with value 0 means no core",
       {.l = 4000, .checked_nuclear = true, .percent_nuclear = 40},
       {.d_main = 300, .checked_nuclear = true, .mm_nuclear = 0},
       300,
       300,
       0},
  };
  for (const auto& c : cases) {
    TaskContext context;
    context.task = c.task;
    context.circ_rows = {c.circ};
    const std::optional<DiameterJob> job = MakeDiameterJob(context, c.d);
    ASSERT_TRUE(job.has_value()) << c.name;
    EXPECT_EQ(job->d_main, c.d) << c.name;
    EXPECT_EQ(job->l, 4000) << c.name;
    EXPECT_EQ(job->d_ext, c.circ.d_ext) << c.name;
    EXPECT_EQ(job->sapwood_diameter, c.sapwood) << c.name;
    EXPECT_EQ(job->core_diameter, c.core) << c.name;
  }
}

TEST(DiameterJobTest, NeedsExactlyOneCircRow) {
  TaskContext context;
  context.circ_rows = {{.d_main = 200}, {.d_main = 210}, {.d_main = 210}};
  EXPECT_TRUE(MakeDiameterJob(context, 200).has_value());
  EXPECT_FALSE(MakeDiameterJob(context, 210).has_value());  // two rows
  EXPECT_FALSE(MakeDiameterJob(context, 220).has_value());  // none
}

TEST(DiameterJobTest, CarriesTheRowsValue) {
  TaskContext context;
  context.circ_rows = {{.d_main = 200, .d_ext = 250, .v = 2.5}};
  EXPECT_DOUBLE_EQ(MakeDiameterJob(context, 200)->v, 2.5);
}

}  // namespace
}  // namespace millplan
