// Where a result row of `moving` puts its board in the log's cross-section.
//
// Both methods write positions doubled (half-millimetres) with the origin on
// the log axis, but they anchor a board at different corners. Here every board
// becomes one rectangle in millimetres, x horizontal (rightward) and y vertical
// (upward), so the pictures and the geometric check need not know the method.
#pragma once

#include <cstdint>

#include "job/row_writer.h"
#include "launch/program_variant.h"

namespace millplan::report {

// An axis-parallel rectangle in the log section, millimetres.
struct BoardRect {
  double x0 = 0.0;  // left edge
  double x1 = 0.0;  // right edge
  double y0 = 0.0;  // lower edge
  double y1 = 0.0;  // upper edge

  friend bool operator==(const BoardRect&, const BoardRect&) = default;
};

// The rectangle of a board of thickness h and width w written as `row` by the
// optimiser of `method`.
BoardRect PlaceBoard(Method method, const MovingRow& row, int32_t h, int32_t w);

}  // namespace millplan::report
