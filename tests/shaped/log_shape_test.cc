// The shape of a log: sections between their neighbours, centres taken to
// the axis, outlines fitted, and the generator's logs against its stated
// distributions.
#include "shaped/log_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "shaped/virtual_logs.h"
#include "shaped_fixture.h"

namespace millplan::shaped {
namespace {

using testing::LogOf;

TEST(LogShapeTest, ASectionBetweenTwoHasTheirFiguresStraightBetween) {
  // The major axis at 170 degrees and at 10: the same line turned 20
  // degrees through 180, so at the middle it lies at 180 (0), not at 90.
  const ShapedLog log = LogOf(2000, {{300, 280, 170 * std::numbers::pi / 180, 10, -4},
                                     {260, 250, 10 * std::numbers::pi / 180, 0, 6}});
  const Ellipse middle = log.SectionAt(1000);
  EXPECT_DOUBLE_EQ(middle.major_mm, 280);
  EXPECT_DOUBLE_EQ(middle.minor_mm, 265);
  EXPECT_NEAR(std::remainder(middle.angle_rad, std::numbers::pi), 0.0, 1e-12);
  EXPECT_DOUBLE_EQ(middle.x_mm, 5);
  EXPECT_DOUBLE_EQ(middle.y_mm, 1);
  EXPECT_EQ(log.SectionAt(-5).major_mm, 300);
  EXPECT_EQ(log.SectionAt(2500).major_mm, 260);
  EXPECT_DOUBLE_EQ(log.small_end_mm(), 255);
}

TEST(LogShapeTest, CentresAreTakenOffTheAxisThroughTheEnds) {
  // Ends at (10, 0) and (30, 40); the middle at (40, 20) lies (20, 0) off
  // their midpoint (20, 20): a bow of 20 mm toward +x.
  ShapedLog log = LogOf(3000, {{300, 300, 0, 10, 0}, {290, 290, 0, 40, 20}, {280, 280, 0, 30, 40}});
  CentreOnAxis(log);
  EXPECT_DOUBLE_EQ(log.sections[0].under_bark.x_mm, 0);
  EXPECT_DOUBLE_EQ(log.sections[2].under_bark.y_mm, 0);
  EXPECT_DOUBLE_EQ(log.sections[1].under_bark.x_mm, 20);
  EXPECT_DOUBLE_EQ(log.sections[1].under_bark.y_mm, 0);
  EXPECT_DOUBLE_EQ(log.bow_mm(), 20);
  EXPECT_DOUBLE_EQ(log.bow_angle_rad(), 0);
}

TEST(LogShapeTest, AnOutlineEvenlyAroundAnEllipseIsThatEllipse) {
  const double a = 160;  // semi-axes
  const double b = 130;
  const double angle = 0.6;
  std::vector<OutlinePoint> points;
  for (int i = 0; i < 36; ++i) {
    const double t = 2 * std::numbers::pi * i / 36;
    const double u = a * std::cos(t);
    const double v = b * std::sin(t);
    points.push_back({12 + u * std::cos(angle) - v * std::sin(angle),
                      -7 + u * std::sin(angle) + v * std::cos(angle)});
  }
  const Ellipse ellipse = EllipseOfOutline(points);
  EXPECT_NEAR(ellipse.major_mm, 320, 1e-9);
  EXPECT_NEAR(ellipse.minor_mm, 260, 1e-9);
  EXPECT_NEAR(ellipse.angle_rad, angle, 1e-12);
  EXPECT_NEAR(ellipse.x_mm, 12, 1e-12);
  EXPECT_NEAR(ellipse.y_mm, -7, 1e-12);
}

TEST(VirtualLogsTest, GeneratedLogsKeepToTheirClassAndTheStatedDistributions) {
  const LogDistributions d;
  const std::vector<ShapedLog> logs = GenerateLogs(220, 2000, 5000, 7, d);
  ASSERT_EQ(logs.size(), 2000u);
  double taper = 0.0;
  double bow = 0.0;
  double ovality = 0.0;
  for (const ShapedLog& log : logs) {
    ASSERT_GE(log.small_end_mm(), 220);
    ASSERT_LT(log.small_end_mm(), 230);
    ASSERT_EQ(log.sections.size(), 6u);  // every metre and both ends
    EXPECT_NEAR(log.sections.front().under_bark.x_mm, 0, 1e-9);
    EXPECT_NEAR(log.sections.back().under_bark.y_mm, 0, 1e-9);
    const Ellipse& butt = log.sections.front().under_bark;
    taper += (butt.mean_diameter_mm() - log.small_end_mm()) / 5.0;
    bow += log.bow_mm() / 5.0;
    ovality += (butt.major_mm - butt.minor_mm) / butt.major_mm;
  }
  // Means over 2000 logs, within four standard errors: the taper's normal
  // (a little above its mean, cut at 2 mm/m), the half-normals' sd sqrt(2/pi).
  EXPECT_NEAR(taper / 2000, d.taper_mean_mm_per_m, 4 * 3.0 / std::sqrt(2000.0));
  EXPECT_NEAR(bow / 2000, d.bow_sd_mm_per_m * std::sqrt(2 / std::numbers::pi),
              4 * 3.0 / std::sqrt(2000.0));
  EXPECT_NEAR(ovality / 2000, d.ovality_sd * std::sqrt(2 / std::numbers::pi),
              4 * 0.04 / std::sqrt(2000.0));
  // Seeded: the same logs again, other logs for another seed or class.
  EXPECT_EQ(GenerateLogs(220, 3, 5000, 7)[2].sections[3].under_bark.x_mm,
            logs[2].sections[3].under_bark.x_mm);
  EXPECT_NE(GenerateLogs(220, 3, 5000, 8)[2].sections[3].under_bark.x_mm,
            logs[2].sections[3].under_bark.x_mm);
  EXPECT_EQ(logs[41].id, "G220-42");
}

}  // namespace
}  // namespace millplan::shaped
