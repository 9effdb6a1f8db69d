#include "report/board_placement.h"

namespace millplan::report {
namespace {

// Band saws: `topx` is twice the upper edge, `leftx` twice the left edge.
// Block boards and the boards left and right of the block (`turn` set) have
// their width vertical, the boards above and below it their width horizontal.
// Every writer of the band-saw rows counts the upper edge downward from the
// anchor: a block column starts at half the block's width extent and steps
// down, a side-0 copy writes h + y0 over a board spanning [y0, y0 + h], and a
// side-1 copy writes -x over a board whose chord span is [x, x + w] mirrored.
BoardRect PlaceBandBoard(const MovingRow& row, int32_t h, int32_t w) {
  const double top = row.topx / 2.0;
  const double left = row.leftx / 2.0;
  const double across = row.turn ? h : w;
  const double down = row.turn ? w : h;
  return {left, left + across, top - down, top};
}

// Radial method: `topx` is twice the largest x, `leftx` twice the smallest y.
// Stack A boards (`turn` set) lie with their width along x, stack B boards
// with their width along y. Every copy of a board obeys this: an A copy spans
// [x, x + w] or [-x - w, -x] and writes its right end; the central row writes
// the right end of each board; a B copy spans [yB, yB + h] or [-yB - h, -yB]
// across x and writes h + yB or -yB, with the lower end of its y span as
// `leftx`. In centre mode the central row and the first B layer start at minus
// half their thickness, so the same reading puts them across the axis.
BoardRect PlaceRadialBoard(const MovingRow& row, int32_t h, int32_t w) {
  const double right = row.topx / 2.0;
  const double bottom = row.leftx / 2.0;
  const double along_x = row.turn ? w : h;
  const double along_y = row.turn ? h : w;
  return {right - along_x, right, bottom, bottom + along_y};
}

}  // namespace

BoardRect PlaceBoard(Method method, const MovingRow& row, int32_t h, int32_t w) {
  return method == Method::kBand ? PlaceBandBoard(row, h, w) : PlaceRadialBoard(row, h, w);
}

}  // namespace millplan::report
