#include "harvest/log_profile.h"

#include <gtest/gtest.h>

namespace millplan::harvest {
namespace {

YardLog LogOf(double length_mm) {
  YardLog log;
  log.length_mm = length_mm;
  return log;
}

TEST(LogProfileTest, SaysWhyALogKeepsNoProfileOrStaysOverBark) {
  const std::vector<ProfilePoint> stem{{0, 300}, {1000, 290}};
  YardLog beyond = LogOf(1500);
  beyond.diameters.top_ub = 270;
  TakeLogProfile(beyond, stem, true, 0);
  EXPECT_TRUE(beyond.profile.empty());
  EXPECT_EQ(beyond.lacks,
            (std::vector<std::string>{
                "a profile over its whole length (the stem's covers 1000 mm of it)"}));

  YardLog no_ub = LogOf(1000);
  TakeLogProfile(no_ub, stem, true, 0);
  EXPECT_EQ(no_ub.profile, stem);
  EXPECT_TRUE(no_ub.profile_over_bark);
  EXPECT_EQ(no_ub.lacks,
            (std::vector<std::string>{"an under-bark diameter, to take the bark off its profile"}));
}

TEST(LogProfileTest, TakesTheBarkOffByTheLogsOwnRatioAndNeverAddsWood) {
  // From 200 mm along the stem: 298 at the butt, 292 at 600 mm, 290 at the top.
  const std::vector<ProfilePoint> stem{{0, 300}, {1000, 290}};
  YardLog log = LogOf(800);
  log.diameters.butt_ub = 283.1;  // 0.95 of the profile's 298
  log.diameters.top_ob = 280;     // the log's own ob at the top wins over the profile's 290
  log.diameters.top_ub = 290;     // above its ob: no bark, not more wood
  TakeLogProfile(log, stem, true, 200);
  ASSERT_EQ(log.profile.size(), 2u);
  EXPECT_FALSE(log.profile_over_bark);
  EXPECT_NEAR(log.profile[0].d_mm, 283.1, 1e-9);
  EXPECT_NEAR(log.profile[1].d_mm, 290, 1e-9);
  EXPECT_EQ(DiameterAt(log.profile, 400), (283.1 + 290) / 2);
  EXPECT_FALSE(DiameterAt(log.profile, 801));
}

}  // namespace
}  // namespace millplan::harvest
