#include "report/option_measures.h"

#include <gtest/gtest.h>

#include <numbers>

namespace millplan::report {
namespace {

TEST(OptionMeasuresTest, LogVolumeIsTheFrustumBetweenLargeEndAndSapwood) {
  constexpr double kPi = std::numbers::pi;
  static const struct {
    const char* name;
    int32_t d_ext, sapwood, l;
    double expected;  // m³, from the cylinder and cone formulas
  } cases[] = {
      {"cylinder", 200, 200, 1000, kPi * 100 * 100 * 1000 / 1e9},
      {"cone", 300, 0, 6000, kPi * 150 * 150 * 6000 / 3 / 1e9},
      {"cylinder minus cone cut", 400, 200, 3000,
       // A frustum is the large cone less the cone above the small end.
       (kPi * 200 * 200 * 6000 / 3 - kPi * 100 * 100 * 3000 / 3) / 1e9},
      {"no length", 400, 300, 0, 0.0},
  };
  for (const auto& c : cases) {
    DiameterJob job;
    job.d_ext = c.d_ext;
    job.sapwood_diameter = c.sapwood;
    job.l = c.l;
    EXPECT_NEAR(LogVolume(job), c.expected, 1e-12) << c.name;
  }
}

TEST(OptionMeasuresTest, ValueCarriesTheAllowancesAndYieldTheNominalVolume) {
  PlacedBoard narrow;
  narrow.size = {25, 100, 3000, 1, false, 1, 0, 1.0};
  PlacedBoard wide;
  wide.size = {32, 150, 4000, 2, false, 1, 0, 1.2};
  const SchemeOption option{0, {narrow, narrow, wide}};
  DiameterJob job;
  job.d_ext = 200;
  job.sapwood_diameter = 200;
  job.l = 4000;
  TaskRow task;
  task.dh = 2;
  task.dw = 3;
  task.dl = 10;

  const OptionMeasures m = MeasureOption(option, job, task);
  EXPECT_EQ(m.board_count, 3);
  EXPECT_NEAR(m.value, (2 * 27.0 * 103 * 3010 * 1.0 + 34.0 * 153 * 4010 * 1.2) / 1e9, 1e-12);
  EXPECT_NEAR(m.board_volume, 0.0342, 1e-12);
  const double cylinder = std::numbers::pi * 100 * 100 * 4000 / 1e9;
  EXPECT_NEAR(m.log_volume, cylinder, 1e-12);
  EXPECT_NEAR(m.yield, 0.0342 / cylinder, 1e-12);
}

TEST(OptionMeasuresTest, ALogWithoutVolumeHasNoYield) {
  const OptionMeasures m = MeasureOption(SchemeOption{}, DiameterJob{}, TaskRow{});
  EXPECT_EQ(m.board_count, 0);
  EXPECT_EQ(m.yield, 0.0);
}

}  // namespace
}  // namespace millplan::report
