// The result rows of one kept option: one row of `moving` per board and
// quadrant, positions and the diameter in half-millimetres.
#include <cmath>

#include "radial/layer_cursor.h"
#include "radial/radial_optimizer.h"

namespace millplan {
namespace {

// Twice a coordinate as written: truncated toward zero (exact after SnapHalf).
int32_t Half(double v) { return static_cast<int32_t>(v); }

// Calls write(cell) once per board of a layer, sizes from the last down.
template <typename Write>
void ForEachBoardDescending(const CellTable& cells, int32_t g, int32_t k, int32_t sizes,
                            const Write& write) {
  for (int32_t m = sizes - 1; m >= 0; --m) {
    const SizeCell& cell = cells.at(g, k, m);
    for (int32_t j = 0; j < cell.c_count; ++j) write(cell);
  }
}

}  // namespace

// The rows of one option: its doubled diameter and number, and the result
// they are added to.
struct RadialOptimizer::RowSink {
  JobResult& result;
  int32_t doubled_d_main;
  int32_t vers;

  void Write(const SizeCell& cell, int32_t topx, int32_t leftx, bool turn) {
    result.Add(cell.c_nn, doubled_d_main, topx, leftx, turn, vers);
  }
};

double RadialOptimizer::SnapHalf(double v) {
  if (v == 0.0) return 0.0;
  const double t = std::trunc(v);
  const double f = std::fabs(t - v);
  if (f < 0.25) return t;
  if (f < 0.75) return v > 0.0 ? t + 0.5 : t - 0.5;
  return v > 0.0 ? t + 1.0 : t - 1.0;
}

void RadialOptimizer::EmitOption(int32_t vers, int32_t ring_slot, JobResult& result) {
  if (ring_slot < 0 || group_count_ == 0) return;
  const int32_t a = ring_a_[ring_slot];
  const int32_t b = ring_b_[ring_slot];
  const CellTable& cells_a = ring_cells_a_[ring_slot];
  const CellTable& cells_b = ring_cells_b_[ring_slot];
  RowSink sink{result, 2 * job_->d_main, vers};

  const int32_t inner_a = InnermostGroup(a);
  const int32_t inner_b = InnermostGroup(b);
  double y_a = 0.0;
  double y_b = 0.0;
  StartOffsets(inner_a >= 0 ? layer_groups_[inner_a].g_h : 0,
               inner_b >= 0 ? layer_groups_[inner_b].g_h : 0, y_a, y_b);
  core_clear_a_ = core_clear_b_ = core_radius_;

  int32_t placed_a = 0;
  int32_t placed_b = 0;
  WalkInterleaved(
      group_count_, count_row(a), count_row(b),
      [&](int32_t p, int32_t k) {
        const int32_t g = order_row(a)[p];
        EmitLayerA(g, k, cells_a, placed_a == 0, y_a, y_b, sink);
        ++placed_a;
        y_a = y_a + (kerf_ + layer_groups_[g].g_h);
        return true;
      },
      [&](int32_t q, int32_t k) {
        const int32_t g = order_row(b)[q];
        EmitLayerB(g, k, cells_b, placed_b == 0, y_a, y_b, sink);
        ++placed_b;
        y_b = y_b + (kerf_ + layer_groups_[g].g_h);
        return true;
      },
      [] { return true; });
}

// An A layer: boards along x from the start, each in the four quadrants; the
// first layer in centre mode is the central row, or beside a core the boards
// left and right of it.
void RadialOptimizer::EmitLayerA(int32_t g, int32_t k, const CellTable& cells, bool first,
                                 double y_a, double y_b, RowSink& sink) {
  const LayerGroup& group = layer_groups_[g];
  const int32_t h = group.g_h;
  const bool first_in_centre = first && board_center();
  if (first_in_centre && !has_core()) {
    EmitCentralRow(g, k, cells, y_a, sink);
    return;
  }
  double x = has_core() ? CoreStartA(y_b, y_a, h) : y_b;
  ForEachBoardDescending(cells, g, k, group.g_sizes, [&](const SizeCell& cell) {
    const int32_t w = cell.c_w;
    if (first_in_centre) {
      sink.Write(cell, Half(-2 * x), Half(2 * y_a), true);
      sink.Write(cell, Half(2 * (w + x)), Half(-2 * (h + y_a)), true);
    } else {
      const int32_t top = Half(2 * SnapHalf(y_a));
      const int32_t bottom = Half(2 * SnapHalf(-(h + y_a)));
      sink.Write(cell, Half(2 * SnapHalf(w + x)), top, true);
      sink.Write(cell, Half(2 * SnapHalf(-x)), top, true);
      sink.Write(cell, Half(2 * SnapHalf(-x)), bottom, true);
      sink.Write(cell, Half(2 * (SnapHalf(x) + w)), bottom, true);
    }
    x = x + (w + kerf_);
  });
}

// The central row without a core, one row per board, written from the two
// ends of the chord toward the middle as the layer fill placed them; `topx`
// is twice the board's right end.
void RadialOptimizer::EmitCentralRow(int32_t g, int32_t k, const CellTable& cells, double y_a,
                                     RowSink& sink) const {
  const LayerGroup& group = layer_groups_[g];
  const int32_t h = group.g_h;
  const int32_t leftx = Half(2 * y_a);
  int32_t cnt = 0;
  double left = 0.0;
  double right = 0.0;
  for (int32_t m = 0; m < group.g_sizes; ++m) {
    const SizeCell& cell = cells.at(g, k, m);
    const int32_t w = cell.c_w;
    for (int32_t j = 0; j < cell.c_count; ++j) {
      int32_t topx = 0;
      if (cnt == 0) {
        const double half = ReachOf(y_a, h, cell.c_l);
        topx = 2 * (Half(-half) + w);
        left = (w - half) + kerf_;
      } else if (cnt == 1) {
        const double half = ReachOf(y_a, h, cell.c_l);
        topx = 2 * Half(half);
        right = (half - w) - kerf_;
      } else if (cnt % 2 == 0) {
        topx = 2 * (Half(left) + w);
        left = (w + left) + kerf_;
      } else {
        topx = 2 * Half(right);
        right = (right - w) - kerf_;
      }
      sink.Write(cell, topx, leftx, true);
      ++cnt;
    }
  }
}

// A B layer: boards along y from the start, at x in [yB, yB + h] and its
// mirror, each above and below the x axis; the first B layer in centre mode
// straddles the y axis and has only the copies above and below.
void RadialOptimizer::EmitLayerB(int32_t g, int32_t k, const CellTable& cells, bool first,
                                 double y_a, double y_b, RowSink& sink) {
  const LayerGroup& group = layer_groups_[g];
  const int32_t h = group.g_h;
  const bool first_in_centre = first && board_center();
  double x = has_core() ? CoreStartB(y_a, y_b, h) : y_a;
  ForEachBoardDescending(cells, g, k, group.g_sizes, [&](const SizeCell& cell) {
    const int32_t w = cell.c_w;
    const int32_t right = Half(2 * (h + SnapHalf(y_b)));
    const int32_t near = Half(2 * SnapHalf(x));
    const int32_t far = Half(2 * SnapHalf(-(w + x)));
    sink.Write(cell, right, near, false);
    sink.Write(cell, right, far, false);
    if (!first_in_centre) {
      const int32_t left = Half(2 * SnapHalf(-y_b));
      sink.Write(cell, left, near, false);
      sink.Write(cell, left, far, false);
    }
    x = x + (w + kerf_);
  });
}

}  // namespace millplan
