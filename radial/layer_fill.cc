// The layer fill: every combination of board counts per size that the layer's
// room allows is tried; the fitting combination of highest value (fewest
// boards on a tie, the first found on a full tie) becomes the layer's best mix.
#include "radial/radial_optimizer.h"

namespace millplan {

namespace {

// Every combination of board counts of sizes m, m - 1, ..., 0 of one layer,
// each count from 0 up to the size's c_fit: sizes with larger index vary
// slowest, the all-zero combination comes first. A negative c_fit anywhere
// runs no combination for the whole layer.
template <typename Evaluate>
void EnumerateMixes(CellTable& cells, int32_t g, int32_t k, int32_t m, const Evaluate& evaluate) {
  if (m < 0) {
    evaluate();
    return;
  }
  SizeCell& cell = cells.at(g, k, m);
  for (cell.c_count = 0; cell.c_count <= cell.c_fit; ++cell.c_count) {
    EnumerateMixes(cells, g, k, m - 1, evaluate);
  }
}

}  // namespace

void RadialOptimizer::FillLayerA(int32_t p, int32_t k, int32_t m, double start, double y) {
  const int32_t g = order_row(pair_a_)[p];
  EnumerateMixes(cells_a_, g, k, m, [&] { EvaluateLayerA(g, k, start, y); });
}

void RadialOptimizer::FillLayerB(int32_t q, int32_t k, int32_t m, double y, double start) {
  const int32_t g = order_row(pair_b_)[q];
  EnumerateMixes(cells_b_, g, k, m, [&] { EvaluateLayerB(g, k, y, start); });
}

// The price-weighted volume of n boards, allowances included, in this order.
double RadialOptimizer::BoardValue(const SizeCell& cell, int32_t h, int32_t n) const {
  const TaskRow& task = input_->task;
  const double a = static_cast<double>((cell.c_w + task.dw) * (h + task.dh)) * n;
  double b = static_cast<double>(cell.c_l + task.dl) * a;
  b = b / 1000.0;
  double v = static_cast<double>(cell.c_price) * b;
  v = v / 100.0;
  return v;
}

void RadialOptimizer::EvaluateLayerA(int32_t g, int32_t k, double start, double y) {
  ++counters_.layer_evaluations;
  const LayerGroup& group = layer_groups_[g];
  const int32_t h = group.g_h;
  const std::span<const SizeCell> layer = cells_a_.layer(g, k, group.g_sizes);
  const bool first_in_centre = board_center() && placed_a_ == 0;
  // The central row is measured against the whole diameter, every other row
  // against the room beyond its start.
  const double limit = first_in_centre ? static_cast<double>(job_->d_ext) : outer_radius_ - start;
  double len = 0.0;
  for (int32_t m = group.g_sizes - 1; m >= 0; --m) {
    const int32_t n = layer[m].c_count;
    if (n == 0) continue;
    len = (n - 1) * kerf_ + (len + static_cast<double>(layer[m].c_w * n));
    if (len >= limit) return;
  }

  double value = 0.0;
  int32_t boards = 0;
  if (first_in_centre && !has_core()) {
    if (!LayCentralRow(layer, h, y, value, boards)) return;
  } else {
    const double x = has_core() ? CoreStartA(start, y, h) : start;
    if (!LayRowFromStart(layer, h, x, y, value, boards)) return;
  }
  if (value != 0.0 && value >= layer_value_) KeepLayer(value, boards, g, k, cells_a_, best_a_);
}

void RadialOptimizer::EvaluateLayerB(int32_t g, int32_t k, double y, double start) {
  ++counters_.layer_evaluations;
  const LayerGroup& group = layer_groups_[g];
  const int32_t h = group.g_h;
  const std::span<const SizeCell> layer = cells_b_.layer(g, k, group.g_sizes);
  double len = 0.0;
  for (int32_t m = group.g_sizes - 1; m >= 0; --m) {
    const int32_t n = layer[m].c_count;
    if (n == 0) continue;
    len = (len + static_cast<double>(layer[m].c_w * n)) + (n - 1) * kerf_;
    if (len >= outer_radius_ - start) return;
  }

  double value = 0.0;
  int32_t boards = 0;
  const double x = has_core() ? CoreStartB(start, y, h) : start;
  if (!LayRowFromStart(layer, h, x, y, value, boards)) return;
  // A value of 0 never replaces anything: its boards are never fewer.
  if (value >= layer_value_) KeepLayer(value, boards, g, k, cells_b_, best_b_);
}

// Lays the sizes from x outward in descending size order, boards of one size
// side by side with a kerf between any two; each size's run must end within
// the half-chord at the layer's outer face for that size's length.
bool RadialOptimizer::LayRowFromStart(std::span<const SizeCell> layer, int32_t h, double x,
                                      double y, double& value, int32_t& boards) const {
  for (int32_t m = static_cast<int32_t>(layer.size()) - 1; m >= 0; --m) {
    const SizeCell& cell = layer[m];
    const int32_t n = cell.c_count;
    if (n == 0) continue;
    x = x + ((n - 1) * kerf_ + static_cast<double>(cell.c_w * n));
    if (CircleHalfChord(SectionRadius(cell.c_l), h + y) < x) return false;
    boards += n;
    value += BoardValue(cell, h, n);
    x += kerf_;
  }
  return true;
}

// The central row straddles the axis: boards go alternately to the left and
// the right end of the chord and then inward, in ascending size order.
bool RadialOptimizer::LayCentralRow(std::span<const SizeCell> layer, int32_t h, double y,
                                    double& value, int32_t& boards) const {
  int32_t cnt = 0;
  double left = 0.0;
  double right = 0.0;
  for (const SizeCell& cell : layer) {
    const int32_t n = cell.c_count;
    if (n <= 0) continue;
    for (int32_t j = 0; j < n; ++j) {
      const int32_t w = cell.c_w;
      if (cnt == 0) {
        const double half = CircleHalfChord(SectionRadius(cell.c_l), h + y);
        left = w - half;
        if (left > half) return false;
        left += kerf_;
      } else if (cnt == 1) {
        const double half = CircleHalfChord(SectionRadius(cell.c_l), h + y);
        right = half - w;
        if (left > right) return false;
        right -= kerf_;
      } else if (cnt % 2 == 0) {
        left += w;
        if (left > right) return false;
        left += kerf_;
      } else {
        right -= w;
        if (left > right) return false;
        right -= kerf_;
      }
      value += BoardValue(cell, h, 1);
      ++cnt;
    }
    boards += n;
  }
  return true;
}

// A higher value replaces the layer's best; an equal value only with fewer
// boards, so that among full ties the first found stays.
void RadialOptimizer::KeepLayer(double value, int32_t boards, int32_t g, int32_t k,
                                const CellTable& working, CellTable& best) {
  if (value > layer_value_) {
    layer_value_ = value;
    layer_boards_ = boards;
  } else if (boards < layer_boards_) {
    layer_boards_ = boards;
  } else {
    return;
  }
  for (int32_t m = 0; m < layer_groups_[g].g_sizes; ++m) {
    best.at(g, k, m).c_count = working.at(g, k, m).c_count;
  }
}

}  // namespace millplan
