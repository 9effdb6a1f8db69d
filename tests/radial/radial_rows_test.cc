// Whole diameters small enough to follow by hand: the options kept, their
// order and every row written. Coordinates are in half-millimetres; R is
// SnapHalf. Unless a test says otherwise the log has no taper (d_ext =
// sapwood = d_main), so every board length sees the radius d_main / 2.
#include <gtest/gtest.h>

#include "tests/radial/radial_setup.h"

namespace millplan {
namespace {

using radial_testing::Board;
using radial_testing::NoTaperLog;
using radial_testing::RadialTask;
using radial_testing::Row;
using radial_testing::RowsOfVersion;
using radial_testing::RunRows;

std::vector<int32_t> RowsPerVersion(const std::vector<Row>& rows) {
  std::vector<int32_t> counts;
  for (const Row& row : rows) {
    if (row.vers >= static_cast<int32_t>(counts.size())) counts.resize(row.vers + 1);
    ++counts[row.vers];
  }
  return counts;
}

// The four rows of an A board, in the order written: topx of the board in
// the right and left quadrants, leftx above and below the x axis.
std::vector<Row> ABoard(int32_t vers, int32_t nn, int32_t right, int32_t left, int32_t top,
                        int32_t bottom) {
  return {{vers, nn, right, top, true},
          {vers, nn, left, top, true},
          {vers, nn, left, bottom, true},
          {vers, nn, right, bottom, true}};
}

// The four rows of a B board: topx right and left of the y axis, leftx of
// the copies above (near) and below (far) the x axis.
std::vector<Row> BBoard(int32_t vers, int32_t nn, int32_t right, int32_t left, int32_t near,
                        int32_t far) {
  return {{vers, nn, right, near, false},
          {vers, nn, right, far, false},
          {vers, nn, left, near, false},
          {vers, nn, left, far, false}};
}

std::vector<Row> Join(std::initializer_list<std::vector<Row>> parts) {
  std::vector<Row> rows;
  for (const std::vector<Row>& part : parts) rows.insert(rows.end(), part.begin(), part.end());
  return rows;
}

// Radius 60, kerf 2, one size 20 x 40: one layer fits (41 < 56.2; the next
// would need 63 < 41.8). B's layer would need 40 + 23 <= 56.2: the only
// option is one A board at x = yB = 1, y = yA = 1.
TEST(RadialRowsTest, OneLayerOptionGivesFourRows) {
  const std::vector<Row> rows = RunRows(NoTaperLog(120, 2, {{7, 20, 40, 1000}}));
  EXPECT_EQ(rows, ABoard(0, 7, 2 * 41, 2 * -1, 2 * 1, 2 * -21));
}

// Radius 70, one size 20 x 40: A alone (value 4 x 800), then A and B (4 x
// 1600), emitted newest first. With kerf 3 the first layer lies at 1.5,
// written as 3.
TEST(RadialRowsTest, KerfSetsTheFirstLayer) {
  static const struct {
    double kerf;
    std::vector<Row> best, second;
  } cases[] = {
      {2,
       // A at x 1..41, y 1..21; B at x 1..21, y 23..63.
       Join({ABoard(0, 7, 82, -2, 2, -42), BBoard(0, 7, 42, -2, 46, -126)}),
       ABoard(1, 7, 82, -2, 2, -42)},
      {3,
       // A at x 1.5..41.5, y 1.5..21.5; B at x 1.5..21.5, y 24.5..64.5.
       Join({ABoard(0, 7, 83, -3, 3, -43), BBoard(0, 7, 43, -3, 49, -129)}),
       ABoard(1, 7, 83, -3, 3, -43)},
  };
  for (const auto& c : cases) {
    const std::vector<Row> rows = RunRows(NoTaperLog(140, c.kerf, {{7, 20, 40, 1000}}));
    EXPECT_EQ(RowsOfVersion(rows, 0), c.best) << c.kerf;
    EXPECT_EQ(RowsOfVersion(rows, 1), c.second) << c.kerf;
    EXPECT_EQ(rows.size(), c.best.size() + c.second.size()) << c.kerf;
  }
}

// Radius 60, no kerf, one size 10 x 40 (value 400 per board): options (1,0),
// (1,1), (1,2) and, kept on the tie at 4800, (2,1) with more A layers.
TEST(RadialRowsTest, TiedOptionWithMoreALayersComesFirst) {
  const std::vector<Row> rows = RunRows(NoTaperLog(120, 0, {{1, 10, 40, 1000}}));
  EXPECT_EQ(RowsPerVersion(rows), (std::vector<int32_t>{12, 12, 8, 4}));
  EXPECT_EQ(RowsOfVersion(rows, 0),
            Join({ABoard(0, 1, 80, 0, 0, -20),         // A: x 0..40, y 0..10
                  BBoard(0, 1, 20, 0, 20, -100),       // B: x 0..10, y 10..50
                  ABoard(0, 1, 100, -20, 20, -40)}));  // A: x 10..50, y 10..20
}

// Centre mode, radius 50, kerf 3, thickness 28: the central row lies at
// y -14..14 with half-chord 48. Three boards 30 wide fit exactly (left end,
// right end, then beside the first: 15 <= 15); three of 31 do not.
TEST(RadialRowsTest, CentralRowFillsFromBothEnds) {
  static const struct {
    int32_t w;
    std::vector<Row> best, second;
  } cases[] = {
      {30,
       {{0, 1, -36, -28, true},
        {0, 1, 96, -28, true},
        {0, 1, 30, -28, true},
        // B's first layer straddles the y axis: x -14..14, y 17..47 and mirrored.
        {0, 1, 28, 34, false},
        {0, 1, 28, -94, false}},
       {{1, 1, -36, -28, true}, {1, 1, 96, -28, true}, {1, 1, 30, -28, true}}},
      {31,
       {{0, 1, -34, -28, true},
        {0, 1, 96, -28, true},
        {0, 1, 28, 34, false},
        {0, 1, 28, -96, false}},
       {{1, 1, -34, -28, true}, {1, 1, 96, -28, true}}},
  };
  for (const auto& c : cases) {
    RadialTask setup = NoTaperLog(100, 3, {{1, 28, c.w, 1000}});
    setup.board_center = true;
    const std::vector<Row> rows = RunRows(setup);
    EXPECT_EQ(RowsOfVersion(rows, 0), c.best) << c.w;
    EXPECT_EQ(RowsOfVersion(rows, 1), c.second) << c.w;
    EXPECT_EQ(rows.size(), c.best.size() + c.second.size()) << c.w;
  }
}

// Radius 60, no kerf, core radius 20, one size 10 x 35 (2 layers: 45 < 56.57,
// then 55 < 51.96 fails): the first layers start at the core's edge (20), A's
// second at sqrt(20^2 - 10^2) = 17.32 (written 17.5), while B's second stays
// at yA = 20 (beyond 17.32, and 10 > 17.32 - 10). Options: (1,0), (1,1),
// (1,2), (2,1), (2,2).
TEST(RadialRowsTest, LayersStartAtTheCore) {
  RadialTask setup = NoTaperLog(120, 0, {{1, 10, 35, 1000}});
  setup.core = 40;
  const std::vector<Row> rows = RunRows(setup);
  EXPECT_EQ(RowsPerVersion(rows), (std::vector<int32_t>{16, 12, 12, 8, 4}));
  EXPECT_EQ(RowsOfVersion(rows, 0),
            Join({ABoard(0, 1, 110, -40, 0, -20),      // A: x 20..55, y 0..10
                  BBoard(0, 1, 20, 0, 40, -110),       // B: x 0..10, y 20..55
                  ABoard(0, 1, 105, -35, 20, -40),     // A: x 17.5..52.5, y 10..20
                  BBoard(0, 1, 40, -20, 40, -110)}));  // B: x 10..20, y 20..55
}

// Centre mode with a core of radius 20, thickness 20, width 30: the first A
// layer is two boards left and right of the core (2 rows), B's first layer
// two boards above and below (2 rows). Options (1,0), (1,1), (1,2), (2,1).
TEST(RadialRowsTest, CentreModeBesideACore) {
  RadialTask setup = NoTaperLog(120, 0, {{1, 20, 30, 1000}});
  setup.core = 40;
  setup.board_center = true;
  const std::vector<Row> rows = RunRows(setup);
  EXPECT_EQ(RowsPerVersion(rows), (std::vector<int32_t>{8, 8, 4, 2}));
  EXPECT_EQ(RowsOfVersion(rows, 0),
            Join({{{0, 1, -40, -20, true},
                   {0, 1, 100, -20, true},  // x -50..-20 and 20..50
                   {0, 1, 20, 40, false},
                   {0, 1, 20, -100, false}},          // x -10..10, y 20..50
                  ABoard(0, 1, 95, -35, 20, -60)}));  // x 17.5..47.5, y 10..30
}

// The board mix of a layer: the most valuable fitting combination, the fewest
// boards among equal values, the first found among full ties. Radius 60,
// thickness 30: A's room is 51.96.
TEST(RadialRowsTest, LayerKeepsTheBestMix) {
  static const struct {
    const char* name;
    std::vector<Board> boards;
    int32_t l;
    std::vector<Row> rows;
  } cases[] = {
      {"one 40 beats two 20 of the same value",
       {{1, 30, 20, 1000}, {2, 30, 40, 1000}},
       1000,
       // (1,1): A one 40 board, B one 20 board at y 30..50; then (1,0).
       Join({ABoard(0, 2, 80, 0, 0, -60), BBoard(0, 1, 60, 0, 60, -100),
             ABoard(1, 2, 80, 0, 0, -60)})},
      {"a full tie keeps the first size found",
       {{1, 30, 40, 1000, 1.0}, {2, 30, 40, 2000, 0.5}},
       2000,
       ABoard(0, 1, 80, 0, 0, -60)},
  };
  for (const auto& c : cases) {
    RadialTask setup = NoTaperLog(120, 0, c.boards);
    setup.l = c.l;
    EXPECT_EQ(RunRows(setup), c.rows) << c.name;
  }
}

// With taper: sapwood 60, d_ext 200, log 6000. A 10 x 40 board 6000 long has
// the radius 30, below the outer face at 41 of the first layer, so its room
// is negative and the whole layer stays empty, though the 1000 long size
// (radius 88) would fit three boards.
TEST(RadialRowsTest, NegativeRoomEmptiesTheLayer) {
  RadialTask setup = NoTaperLog(200, 2, {{1, 40, 20, 1000}});
  setup.sapwood = 60;
  setup.l = 6000;
  EXPECT_EQ(RunRows(setup).size(), 28u);  // (1,1): 3 + 1 boards, (1,0): 3 boards
  setup.boards.push_back({2, 40, 10, 6000});
  EXPECT_TRUE(RunRows(setup).empty());
}

// The best option: A's costly 20 x 38 board, B's first layer of thickness 10
// left empty (it starts at 20, where the long size has negative room), then
// A's flagged 15 x 25 board at x 10..35, y 20..35. An earlier pair that
// filled that B layer must leave no board in it.
TEST(RadialRowsTest, EmptyLayerWritesNoBoards) {
  const std::vector<Row> rows = RunRows(radial_testing::TaperedLogWithLongThinSize());
  EXPECT_EQ(RowsOfVersion(rows, 0),
            Join({ABoard(0, 3, 76, 0, 0, -40), ABoard(0, 4, 70, -20, 40, -70)}));
}

TEST(RadialRowsTest, NoLogLengthGivesNoRows) {
  RadialTask setup = NoTaperLog(120, 2, {{7, 20, 40, 1000}});
  setup.l = 0;
  JobOutcome outcome = JobOutcome::kCombinationLimit;
  EXPECT_TRUE(radial_testing::RunDiameter(setup, &outcome).empty());
  EXPECT_EQ(outcome, JobOutcome::kDone);
}

// A stored maximum of 0 options (depth -1): options are still found and
// kept in a ring of one slot, but none is emitted.
TEST(RadialRowsTest, NoOptionsWantedGivesNoRows) {
  RadialTask setup = NoTaperLog(140, 2, {{7, 20, 40, 1000}});
  setup.depth = -1;
  EXPECT_TRUE(RunRows(setup).empty());
}

// Through millstock.db: rows of `moving` numbered from the highest `nn`, with
// the task number and the diameter doubled.
TEST(RadialRowsTest, StoredRowsCarryTheDoubledDiameter) {
  const std::string task = R"({"nn": 4, "l": 1000,
    "sizes": [ {"h": 20, "w": 40, "l": 1000, "stoim": 1.0} ],
    "diameters": [ {"d_main": 320, "d_ext": 320} ],
    "settings": {"d_start": 320, "d_fin": 320, "depth": 3, "w_cutt": 3}})";
  const std::vector<MovingRow> stored = radial_testing::RunStoredDiameter(task, 320);
  ASSERT_FALSE(stored.empty());
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i].nn, static_cast<int32_t>(i + 1));
    EXPECT_EQ(stored[i].nn_task, 4);
    EXPECT_EQ(stored[i].d_main, 640);
  }
  // The same rows as the worker writes them in memory (depth 3 in the
  // settings is 2 in the context).
  RadialTask setup = NoTaperLog(320, 3, {{0, 20, 40, 1000}});
  setup.depth = 2;
  std::vector<Row> expected = RunRows(setup);
  std::vector<Row> actual = radial_testing::RowsOf(stored);
  for (Row& row : expected) row.nn_mov = 0;
  for (Row& row : actual) row.nn_mov = 0;
  EXPECT_EQ(actual, expected);
  EXPECT_EQ(stored.back().vers, 2);
}

}  // namespace
}  // namespace millplan
