#include "report/board_placement.h"

#include <gtest/gtest.h>

namespace millplan::report {
namespace {

// Rows as the writers of both methods form them (kerf 3), and the rectangle
// each board occupies.
TEST(BoardPlacementTest, ReadsEachMethodsAnchorAndOrientation) {
  static const struct {
    const char* name;
    Method method;
    int topx, leftx;
    bool turn;
    int h, w;
    BoardRect expected;
  } cases[] = {
      // Band: block board, upper edge g = 50, left edge e = -12.5, width vertical.
      {"band block board", Method::kBand, 100, -25, true, 25, 100, {-12.5, 12.5, -50, 50}},
      // Band side 0, upper copy: topx = 2 (h + y0) with y0 = 53, chord start x = -50.
      {"band side 0 upper", Method::kBand, 156, -100, false, 25, 100, {-50, 50, 53, 78}},
      // ... lower copy: topx = -2 y0.
      {"band side 0 lower", Method::kBand, -106, -100, false, 25, 100, {-50, 50, -78, -53}},
      // Band side 1, right copy: topx = -2 x with chord start x = -60, leftx = 2 y0, y0 = 14.
      {"band side 1 right", Method::kBand, 120, 28, true, 25, 100, {14, 39, -40, 60}},
      // ... left copy: leftx = -2 (y0 + h).
      {"band side 1 left", Method::kBand, 120, -78, true, 25, 100, {-39, -14, -40, 60}},
      // Band lafet half layers: topx = ceil(2 (w + p)) with p = 1.5 puts the board above p.
      {"band lafet half layer", Method::kBand, 203, 28, true, 25, 100, {14, 39, 1.5, 101.5}},
      // Radial A layer, the four copies of one board at x = yB = 1.5, yA = 1.5.
      {"radial A upper right", Method::kRadial, 203, 3, true, 25, 100, {1.5, 101.5, 1.5, 26.5}},
      {"radial A upper left", Method::kRadial, -3, 3, true, 25, 100, {-101.5, -1.5, 1.5, 26.5}},
      {"radial A lower left", Method::kRadial, -3, -53, true, 25, 100, {-101.5, -1.5, -26.5, -1.5}},
      {"radial A lower right", Method::kRadial, 203, -53, true, 25, 100, {1.5, 101.5, -26.5, -1.5}},
      // Radial B layer at yB = 1.5, boards from y = yA = 29.5: thickness along x.
      {"radial B upper right", Method::kRadial, 53, 59, false, 25, 100, {1.5, 26.5, 29.5, 129.5}},
      {"radial B lower left",
       Method::kRadial,
       -3,
       -259,
       false,
       25,
       100,
       {-26.5, -1.5, -129.5, -29.5}},
      // Centre mode: the central row lies at yA = -h / 2; its first board has
      // topx = 2 (trunc(-half) + w) with half = 80.3.
      {"radial central row", Method::kRadial, 40, -25, true, 25, 100, {-80, 20, -12.5, 12.5}},
      // ... and the first B layer at yB = -h / 2 straddles the y axis.
      {"radial centre B layer", Method::kRadial, 32, 31, false, 32, 100, {-16, 16, 15.5, 115.5}},
  };
  for (const auto& c : cases) {
    MovingRow row;
    row.topx = c.topx;
    row.leftx = c.leftx;
    row.turn = c.turn;
    EXPECT_EQ(PlaceBoard(c.method, row, c.h, c.w), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace millplan::report
