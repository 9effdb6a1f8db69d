#include "report/task_schemes.h"

#include <gtest/gtest.h>

#include "tests/report/scheme_fixture.h"

namespace millplan::report {
namespace {

using testing::SchemeFixture;

TEST(TaskSchemesTest, GroupsRowsByDiameterAndOptionWithTheirJobs) {
  SchemeFixture fixture;
  const TaskSchemes schemes =
      LoadTaskSchemes(fixture.path(), SchemeFixture::kCleanBand, Method::kBand);
  EXPECT_EQ(schemes.task.l, 4000);
  ASSERT_EQ(schemes.diameters.size(), 2u);

  const DiameterSchemes& small = schemes.diameters[0];
  EXPECT_EQ(small.job.d_main, 200);
  EXPECT_EQ(small.job.d_ext, 232);
  EXPECT_EQ(small.job.sapwood_diameter, 200);
  EXPECT_EQ(small.job.core_diameter, 0);
  ASSERT_EQ(small.options.size(), 2u);
  EXPECT_EQ(small.options[0].vers, 0);
  EXPECT_EQ(small.options[0].boards.size(), 6u);
  EXPECT_EQ(small.options[1].vers, 1);
  const PlacedBoard& block = small.options[1].boards.at(0);
  EXPECT_EQ(block.size.h, 32);
  EXPECT_EQ(block.size.w, 150);
  EXPECT_EQ(block.size.l, 4000);
  EXPECT_EQ(block.rect, (BoardRect{-16, 16, -75, 75}));

  const DiameterSchemes& large = schemes.diameters[1];
  EXPECT_EQ(large.job.d_main, 300);
  EXPECT_EQ(large.job.sapwood_diameter, 280);
  EXPECT_EQ(large.job.core_diameter, 60);
}

TEST(TaskSchemesTest, RowsTheTaskCannotExplainAreErrors) {
  static const struct {
    const char* name;
    int nn_mov_offset;  // added to a real size's nn
    int d_main;
  } cases[] = {
      {"size not in mov", 1000, 200},
      {"diameter not in circ", 0, 250},
  };
  for (const auto& c : cases) {
    SchemeFixture fixture;
    fixture.AddRow(SchemeFixture::kCleanBand,
                   fixture.SizeNn(SchemeFixture::kCleanBand, 25, 100, 3000) + c.nn_mov_offset,
                   c.d_main, 0, 0, false, 0);
    EXPECT_THROW(LoadTaskSchemes(fixture.path(), SchemeFixture::kCleanBand, Method::kBand),
                 ReportError)
        << c.name;
  }
}

TEST(TaskSchemesTest, ATaskWithoutRowsHasNoDiameters) {
  SchemeFixture fixture;
  EXPECT_TRUE(LoadTaskSchemes(fixture.path(), 42, Method::kRadial).diameters.empty());
}

}  // namespace
}  // namespace millplan::report
