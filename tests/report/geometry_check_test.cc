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

// A board of the given size and rectangle; `turn` as the row says.
PlacedBoard SizedBoard(int32_t nn, int32_t h, int32_t w, int32_t l, BoardRect rect,
                       bool turn = false) {
  PlacedBoard board = Board(nn, rect);
  board.size.h = h;
  board.size.w = w;
  board.size.l = l;
  board.row.turn = turn;
  return board;
}

TEST(GeometryCheckTest, FullCheckHoldsBoardsToTheLogOverTheirLengthTheCoreAndTheKerf) {
  // d_ext 200, sapwood 160, log 4000: the section radius is 100 at the large
  // end, 90 at 2000 mm and 80 at the small end. Core 40 (radius 20), kerf 3.
  DiameterJob job = Job(200);
  job.sapwood_diameter = 160;
  job.core_diameter = 40;
  const CheckRules band{Method::kBand, false, false, 3.0, {}};
  const CheckRules radial{Method::kRadial, false, false, 3.0, {}};
  static const struct {
    const char* name;
    bool radial;
    PlacedBoard a, b;
    std::vector<FindingKind> kinds;
  } cases[] = {
      {"short board out to its section",
       false,
       SizedBoard(1, 20, 54, 2000, {0, 54, 50, 70}),
       SizedBoard(2, 20, 10, 100, {-30, -20, 0, 10}),
       {}},
      {"long board beyond its section",
       false,
       SizedBoard(1, 20, 54, 4000, {0, 54, 50, 70}),
       SizedBoard(2, 20, 10, 100, {-30, -20, 0, 10}),
       {FindingKind::kOutsideSection}},
      {"beyond the large end first",
       false,
       SizedBoard(1, 20, 80, 4000, {0, 80, 50, 70}),
       SizedBoard(2, 20, 10, 100, {-30, -20, 0, 10}),
       {FindingKind::kOutsideLog}},
      {"a kerf apart",
       false,
       SizedBoard(1, 20, 10, 100, {0, 10, 0, 20}),
       SizedBoard(2, 20, 10, 100, {13, 23, 0, 20}),
       {}},
      {"half a kerf apart",
       false,
       SizedBoard(1, 20, 10, 100, {0, 10, 0, 20}),
       SizedBoard(2, 20, 10, 100, {11.5, 21.5, 5, 25}),
       {FindingKind::kKerfGap}},
      {"corner to corner is no face",
       false,
       SizedBoard(1, 20, 10, 100, {0, 10, 0, 20}),
       SizedBoard(2, 20, 10, 100, {11, 21, 21, 41}),
       {}},
      {"band saws ignore the core",
       false,
       SizedBoard(1, 20, 10, 100, {0, 10, 0, 20}),
       SizedBoard(2, 20, 10, 100, {-40, -30, 0, 20}),
       {}},
      {"radial board into the core",
       true,
       SizedBoard(1, 20, 10, 100, {0, 10, 0, 20}),
       SizedBoard(2, 20, 10, 100, {-40, -30, 0, 20}),
       {FindingKind::kIntoCore}},
      {"radial board on the core's edge",
       true,
       SizedBoard(1, 20, 10, 100, {12, 22, 16, 36}),
       SizedBoard(2, 20, 10, 100, {-40, -30, 0, 20}),
       {}},
  };
  for (const auto& c : cases) {
    const SchemeOption option{0, {c.a, c.b}};
    std::vector<FindingKind> kinds;
    for (const Finding& f : CheckOptionFully(option, job, c.radial ? radial : band)) {
      kinds.push_back(f.kind);
    }
    EXPECT_EQ(kinds, c.kinds) << c.name;
  }
}

TEST(GeometryCheckTest, LafetBlockBoardsMayCarryWaneUpToTheShortestFittingSize) {
  // A block board 6000 long whose corner (46, 62.5) lies 77.6 mm from the
  // axis: outside the small end (70), inside the section at 3000 mm (83.5).
  DiameterJob job = Job(194);
  job.sapwood_diameter = 140;
  job.l = 6000;
  const PlacedBoard block = SizedBoard(1, 32, 125, 6000, {14, 46, -62.5, 62.5}, true);
  const SchemeOption option{0, {block}};
  SizeItem short_size{22, 100, 3000, 7, false, 1, 0, 1.0};
  SizeItem long_size{32, 125, 6000, 8, false, 1, 0, 1.2};
  const CheckRules plain{Method::kBand, false, false, 3.0, {short_size, long_size}};
  const CheckRules lafet{Method::kBand, true, false, 3.0, {short_size, long_size}};
  const CheckRules lafet_long_only{Method::kBand, true, false, 3.0, {long_size}};
  EXPECT_EQ(CheckOptionFully(option, job, plain).size(), 1u);
  EXPECT_TRUE(CheckOptionFully(option, job, lafet).empty());
  EXPECT_EQ(CheckOptionFully(option, job, lafet_long_only).size(), 1u);
  // A board lying flat (a side-0 board) gets no such allowance.
  SchemeOption flat = option;
  flat.boards[0].row.turn = false;
  EXPECT_EQ(CheckOptionFully(flat, job, lafet).size(), 1u);
}

TEST(GeometryCheckTest, FullCheckNamesWhatIsWrong) {
  DiameterJob job = Job(200);
  job.sapwood_diameter = 160;
  const CheckRules band{Method::kBand, false, false, 3.0, {}};
  const SchemeOption option{
      2,
      {SizedBoard(5, 20, 54, 4000, {0, 54, 50, 70}), SizedBoard(6, 20, 10, 100, {-30, -20, 0, 10}),
       SizedBoard(7, 20, 10, 100, {-19, -9, 0, 10})}};
  const std::vector<Finding> found = CheckOptionFully(option, job, band);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(DescribeFinding(found[0]),
            "d_main 180 vers 2: row 5 (20x54x4000, x 0..54, y 50..70) leaves the log over its "
            "length: a corner lies 88.41 mm from the axis, beyond the radius 80.00 of the section "
            "4000 mm from the large end");
  EXPECT_EQ(DescribeFinding(found[1]),
            "d_main 180 vers 2: row 6 (20x10x100, x -30..-20, y 0..10) faces row 7 (20x10x100, "
            "x -19..-9, y 0..10) across 1.00 mm, less than the kerf 3");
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
