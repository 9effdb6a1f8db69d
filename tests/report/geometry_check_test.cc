#include "report/geometry_check.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/report/scheme_fixture.h"

namespace millplan::report {
namespace {

PlacedBoard Board(int32_t nn, BoardRect rect) {
  PlacedBoard board;
  board.row.nn = nn;
  board.size = {25, 100, 3000, 1, false, 1, 0, 1.0};
  board.rect = rect;
  return board;
}

DiameterJob Job(int32_t d_ext) {
  DiameterJob job;
  job.d_main = 180;
  job.d_ext = d_ext;
  job.sapwood_diameter = 180;
  job.l = 4000;
  return job;
}

TEST(GeometryCheckTest, FindsBoardsOutsideTheLargeEndAndOverlaps) {
  static const struct {
    const char* name;
    BoardRect a, b;
    int outside, overlaps;
  } cases[] = {
      {"touching edges", {0, 10, 0, 50}, {10, 20, 0, 50}, 0, 0},
      {"touching corners", {0, 10, 0, 50}, {10, 20, 50, 60}, 0, 0},
      {"a kerf apart", {0, 10, 0, 50}, {13, 23, 0, 50}, 0, 0},
      {"half a millimetre into each other", {0, 10, 0, 50}, {9.5, 20, 0, 50}, 0, 1},
      {"one inside the other", {0, 40, 0, 50}, {10, 20, 10, 20}, 0, 1},
      {"crossing", {-50, 50, -5, 5}, {-5, 5, -50, 50}, 0, 1},
      // d_ext 200: the corner (60, 80) lies exactly on the circle.
      {"corner on the circle", {0, 60, 0, 80}, {-60, -1, -80, 0}, 0, 0},
      {"corner half a millimetre out", {0, 60.5, 0, 80}, {-60, -1, -80, 0}, 1, 0},
      {"both out, on the far side", {-61, -1, -80, 0}, {0, 10, -100.5, -90}, 2, 0},
  };
  for (const auto& c : cases) {
    const SchemeOption option{0, {Board(1, c.a), Board(2, c.b)}};
    int outside = 0;
    int overlaps = 0;
    for (const Finding& f : CheckOption(option, Job(200))) {
      (f.kind == FindingKind::kOutsideLog ? outside : overlaps)++;
    }
    EXPECT_EQ(outside, c.outside) << c.name;
    EXPECT_EQ(overlaps, c.overlaps) << c.name;
  }
}

TEST(GeometryCheckTest, BoardsOfDifferentOptionsMayShareAPlace) {
  TaskSchemes schemes;
  schemes.diameters.push_back(
      {Job(200), {{0, {Board(1, {0, 25, 0, 90})}}, {1, {Board(2, {0, 25, 0, 90})}}}});
  EXPECT_TRUE(CheckSchemes(schemes).empty());
}

TEST(GeometryCheckTest, PlantedFaultsAreFoundAndNamed) {
  testing::SchemeFixture fixture;
  const CheckResult faulty =
      CheckTask(fixture.path(), testing::SchemeFixture::kFaultyBand, Method::kBand);
  EXPECT_EQ(faulty.boards_checked, 3);
  ASSERT_EQ(faulty.findings.size(), 2u);

  const Finding& outside = faulty.findings[0];
  EXPECT_EQ(outside.kind, FindingKind::kOutsideLog);
  EXPECT_EQ(outside.d_main, 300);
  EXPECT_EQ(outside.board.row.nn, 11);
  EXPECT_NEAR(outside.measure, std::hypot(50.0, 170.0), 1e-9);
  EXPECT_EQ(DescribeFinding(outside),
            "d_main 300 vers 0: row 11 (25x100x3000, x -50..50, y 145..170) leaves the log: a "
            "corner lies 177.20 mm from the axis, beyond the large-end radius 170");

  const Finding& overlap = faulty.findings[1];
  EXPECT_EQ(overlap.kind, FindingKind::kOverlap);
  EXPECT_EQ(overlap.board.row.nn, 9);
  EXPECT_EQ(overlap.other.row.nn, 10);
  EXPECT_DOUBLE_EQ(overlap.measure, 5.0 * 200.0);
  EXPECT_EQ(DescribeFinding(overlap),
            "d_main 300 vers 0: row 9 (50x200x4000, x -25..25, y -100..100) overlaps row 10 "
            "(50x200x4000, x 20..70, y -100..100) by 1000.00 mm²");
}

TEST(GeometryCheckTest, HandWrittenSchemesOfBothMethodsPass) {
  testing::SchemeFixture fixture;
  static const struct {
    int nn_task;
    Method method;
  } cases[] = {{testing::SchemeFixture::kCleanBand, Method::kBand},
               {testing::SchemeFixture::kCleanRadial, Method::kRadial}};
  for (const auto& c : cases) {
    const CheckResult result = CheckTask(fixture.path(), c.nn_task, c.method);
    EXPECT_EQ(result.boards_checked, fixture.CountRows(c.nn_task)) << c.nn_task;
    EXPECT_TRUE(result.findings.empty()) << c.nn_task;
  }
}

}  // namespace
}  // namespace millplan::report
