// The fast block enumeration: the combinations of EnumWidths and
// EnumThicknesses (and their lafet forms) in the same order, with the same
// leaf work, but without entering a branch in which no block can be offered.
//
// Why the cuts are safe. A count row adds n x value plus kerfs to an extent,
// so with a kerf and values of at least zero an extent only grows when a
// count grows, also in floating point, where rounding is monotone. The extent
// of the rows fixed so far, all rows still to vary at zero, is therefore a
// lower bound of every extent below, and the leaf tests (extent below d_ext,
// the rectangle inside the small-end circle, the lafet corners long enough)
// fail for every larger extent once they fail for it.
// Once the kept list is full, a leaf is taken only when its value is at least
// the kept list's worst, and that worst only rises until the list is reset.
// A branch whose blocks are all worth less than the worst (by an upper bound
// with a margin far above the rounding of the leaf's sum) offers nothing.
// A leaf that is not taken changes no state, so skipping it keeps every later
// decision: the kept entries, their ties and order, and the pool.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "bandsaw/band_optimizer.h"

namespace millplan {
namespace {

// Extents grow with the counts only when nothing subtracts from them.
bool ExtentsGrowWithCounts(const std::vector<CountRow>& rows, double kerf) {
  if (!(kerf >= 0)) return false;
  for (const CountRow& row : rows) {
    if (row.cc_value < 0) return false;
  }
  return true;
}

}  // namespace

double BandOptimizer::ExtentFrom(const std::vector<CountRow>& rows, int32_t first) const {
  // The grouping of ListExtent: rows before `first` add nothing to it.
  double extent = 0;
  for (size_t i = static_cast<size_t>(first); i < rows.size(); ++i) {
    const int32_t n = rows[i].cc_n;
    if (n <= 0) continue;
    const bool after_boards = extent > 0;
    extent += n * rows[i].cc_value + (n - 1) * kerf_;
    if (after_boards) extent += kerf_;
  }
  return extent;
}

bool BandOptimizer::WidthsMayFit(double x) const {
  if (x >= job_->d_ext) return false;
  if (Lafet()) return true;
  // Plain: y * y + x * x is at least x * x for every thickness extent y.
  const int32_t sapwood = job_->sapwood_diameter;
  return !(x * x > static_cast<double>(sapwood) * sapwood);
}

bool BandOptimizer::ThicknessesMayFit(double y, double x) const {
  if (y >= job_->d_ext) return false;
  if (!Lafet()) {
    const int32_t sapwood = job_->sapwood_diameter;
    return !(y * y + x * x > static_cast<double>(sapwood) * sapwood);
  }
  // The usable length at the corners shrinks as y grows only on a sound
  // frustum (a length, and a large end at least as wide as the small one).
  if (job_->l <= 0 || job_->d_ext < job_->sapwood_diameter || sizes_.l_values.empty()) return true;
  return UsableLength(x / 2, -y / 2) >= sizes_.l_values[0];
}

void BandOptimizer::FastEnumWidths(int32_t row) {
  if (row < 0) {
    EnumWidthLeaf(Lafet());
    return;
  }
  const bool may_cut = ExtentsGrowWithCounts(blocks_.width_rows, kerf_);
  CountRow& count = blocks_.width_rows[row];
  for (count.cc_n = 0; count.cc_n <= count.cc_max; ++count.cc_n) {
    if (may_cut && count.cc_n > 0 && !WidthsMayFit(ExtentFrom(blocks_.width_rows, row))) break;
    FastEnumWidths(row - 1);
  }
}

void BandOptimizer::FastEnumThicknesses(int32_t row, double x, double fixed_value) {
  if (row < 0) {
    if (Lafet()) {
      LafetBlockLeaf(x);
    } else {
      FastPlainBlockLeaf(x);
    }
    return;
  }
  const BlockSearch::BlockBound& bound = blocks_.block_bound;
  const double board_value = bound.on ? bound.board_value[row] : 0.0;
  CountRow& count = blocks_.thick_rows[row];
  for (count.cc_n = 0; count.cc_n <= count.cc_max; ++count.cc_n) {
    double y = 0;
    if (bound.extents_grow) {
      y = ExtentFrom(blocks_.thick_rows, row);
      if (count.cc_n > 0 && !ThicknessesMayFit(y, x)) break;
    }
    const double value = fixed_value + count.cc_n * board_value;
    if (BelowKeptWorst(row, value, y)) continue;
    FastEnumThicknesses(row - 1, x, value);
  }
}

void BandOptimizer::PrepareFastGroup() {
  const TaskRow& task = input_->task;
  blocks_.values_not_negative = true;
  for (const SizeItem& size : sizes_.usable) {
    if (!(size.l + task.dl >= 0 && size.h + task.dh >= 0 && size.w + task.dw >= 0 &&
          size.stoim >= 0)) {
      blocks_.values_not_negative = false;
    }
  }
  blocks_.pair_sizes.clear();
  if (Lafet()) return;
  for (const CountRow& width : blocks_.width_rows) {
    for (const CountRow& thickness : blocks_.thick_rows) {
      // A plain group pairs only widths and thicknesses that have a size together.
      const int32_t l_index = LongestLengthIndex(thickness.cc_index, width.cc_index);
      blocks_.pair_sizes.push_back(
          l_index < 0 ? nullptr : &SizeAt(thickness.cc_index, l_index, width.cc_index));
    }
  }
}

void BandOptimizer::PrepareBlockBound(double x) {
  BlockSearch::BlockBound& bound = blocks_.block_bound;
  const size_t rows = blocks_.thick_rows.size();
  bound.extents_grow = ExtentsGrowWithCounts(blocks_.thick_rows, kerf_);
  bound.on = bound.extents_grow && blocks_.values_not_negative;
  for (const CountRow& row : blocks_.thick_rows) {
    if (!(row.cc_value + kerf_ > 0)) bound.on = false;
  }
  bound.board_value.assign(rows, 0.0);
  bound.by_ratio.clear();
  if (!bound.on) return;

  const TaskRow& task = input_->task;
  if (!Lafet()) {
    // One board of a thickness adds a term for every width row, as the leaf values it.
    for (size_t k = 0; k < rows; ++k) {
      const CountRow& thickness = blocks_.thick_rows[k];
      double per_board = 0;
      for (size_t j = 0; j < blocks_.width_rows.size(); ++j) {
        const SizeRow* size = blocks_.pair_sizes[j * rows + k];
        if (size == nullptr) continue;
        const CountRow& width = blocks_.width_rows[j];
        const int64_t area =
            int64_t{thickness.cc_value + task.dh} * (width.cc_value + task.dw) * width.cc_n;
        per_board += (size->sc_l + task.dl) * area * size->sc_stoim;
      }
      bound.board_value[k] = per_board;
    }
    // An offered block lies inside the small-end circle: y * y + x * x <= sapwood^2,
    // with room for the rounding of that test.
    const double sapwood = job_->sapwood_diameter;
    const double room = sapwood * sapwood * (1 + 1e-9) - x * x;
    bound.extent_cap = std::min<double>(job_->d_ext, std::sqrt(std::max(0.0, room)) + 1e-6);
  } else {
    // A board of a lafet block has one of the lengths of its size: at most the dearest.
    const CountRow& width = blocks_.width_rows[0];
    for (size_t k = 0; k < rows; ++k) {
      const CountRow& thickness = blocks_.thick_rows[k];
      const int64_t area =
          int64_t{thickness.cc_value + task.dh} * (width.cc_value + task.dw) * width.cc_n;
      double most = 0;
      for (int32_t i = 0; i < sizes_.l_count; ++i) {
        const SizeRow& size = SizeAt(thickness.cc_index, i, width.cc_index);
        if (size.sc_l == 0) continue;
        most = std::max(most, (size.sc_l + task.dl) * area * size.sc_stoim);
      }
      bound.board_value[k] = most;
    }
    bound.extent_cap = job_->d_ext;
    // The corners need a usable length of at least the shortest length:
    // ceil(l x (delta - R) / delta) >= shortest gives R < delta x (1 - (shortest - 1) / l),
    // R being the corner's distance from the axis beyond the small-end radius.
    const double delta = (job_->d_ext - job_->sapwood_diameter) * 0.5;
    if (job_->l > 0 && delta > 0 && !sizes_.l_values.empty() && sizes_.l_values[0] > 0) {
      const double r0 = job_->sapwood_diameter / 2;
      const double reach =
          std::max(r0, r0 + delta * (1.0 - (sizes_.l_values[0] - 1.0) / job_->l)) + 0.01;
      const double half_squared = reach * reach - x * x / 4;
      const double corner_cap = half_squared > 0 ? 2 * std::sqrt(half_squared) + 0.01 : 0.01;
      bound.extent_cap = std::min(bound.extent_cap, corner_cap);
    }
  }

  for (size_t k = 0; k < rows; ++k) bound.by_ratio.push_back(static_cast<int32_t>(k));
  auto ratio = [&](int32_t k) {
    return bound.board_value[k] / (blocks_.thick_rows[k].cc_value + kerf_);
  };
  std::stable_sort(bound.by_ratio.begin(), bound.by_ratio.end(),
                   [&](int32_t a, int32_t b) { return ratio(a) > ratio(b); });
}

bool BandOptimizer::BelowKeptWorst(int32_t row, double fixed_value, double y) const {
  const BlockSearch::BlockBound& bound = blocks_.block_bound;
  if (!bound.on || blocks_.kept_full != 1) return false;
  // The rows below `row` add n x (thickness + kerf) to the extent, one kerf
  // less when the fixed rows have no board: at most extent_cap - y + kerf.
  double room = bound.extent_cap - y + kerf_ + 1e-6;
  double most = fixed_value;
  for (const int32_t k : bound.by_ratio) {
    if (k >= row) continue;
    if (room <= 0) break;
    const CountRow& free_row = blocks_.thick_rows[k];
    const double cost = free_row.cc_value + kerf_;
    const double all = free_row.cc_max * cost;
    if (all <= room) {
      most += free_row.cc_max * bound.board_value[k];
      room -= all;
    } else {
      most += room / cost * bound.board_value[k];
      room = 0;
    }
  }
  // The leaf sums its terms in floating point; the margin covers the rounding
  // of that sum and of this bound (all terms are at least zero).
  return most * (1 + 1e-9) < blocks_.kept_worst;
}

void BandOptimizer::FastPlainBlockLeaf(double x) {
  const double y = ListExtent(blocks_.thick_rows);
  const int32_t sapwood = job_->sapwood_diameter;
  if (y == 0 || y >= job_->d_ext || y * y + x * x > static_cast<double>(sapwood) * sapwood) return;

  const TaskRow& task = input_->task;
  const size_t rows = blocks_.thick_rows.size();
  double value = 0;
  for (size_t j = 0; j < blocks_.width_rows.size(); ++j) {
    const CountRow& width = blocks_.width_rows[j];
    for (size_t k = 0; k < rows; ++k) {
      const CountRow& thickness = blocks_.thick_rows[k];
      static const SizeRow kNoSize;
      const SizeRow* pair = blocks_.pair_sizes[j * rows + k];
      const SizeRow& size = pair ? *pair : kNoSize;
      const int64_t area = int64_t{thickness.cc_value + task.dh} * (width.cc_value + task.dw) *
                           width.cc_n * thickness.cc_n;
      value += (size.sc_l + task.dl) * area * size.sc_stoim;
    }
  }
  OfferVariant(value, y, x);
}

}  // namespace millplan
