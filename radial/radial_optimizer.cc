// Set-up of the radial optimiser and its geometry helpers.
#include "radial/radial_optimizer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace millplan {

int32_t VectorLimit(int32_t d_main) {
  static const struct {
    int32_t from;
    int32_t limit;
  } steps[] = {{650, 570000}, {600, 530000}, {550, 500000}, {500, 450000},
               {450, 380000}, {400, 300000}, {350, 220000}, {300, 150000},
               {250, 70000},  {200, 45000},  {150, 30000},  {100, 20000}};
  for (const auto& step : steps) {
    if (d_main >= step.from) return step.limit;
  }
  return 0;
}

// Saturates: a price whose code does not fit 32 bits (or is not a number)
// must not reach the conversion, which would be undefined.
int32_t PriceCode(double stoim) {
  const double code = std::ceil(stoim * 100.0);
  if (!(code > INT32_MIN)) return INT32_MIN;
  if (code >= INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(code);
}

// A layer count or a group as the count vectors' rows hold it. Neither can
// exceed 16 bits for a task within the input limits (thicknesses of 1 to
// 1000 mm, logs of at most 3000 mm, kerf 0 or more): a stored count c of
// thickness h has passed the depth test, c x h <= depth < d_ext / 2 + 500 mm
// <= 2000 mm, and the groups are the at most 1000 thicknesses and three split
// halves.
VectorEntry VectorEntryOf(int32_t value) {
  if (value < 0 || value > std::numeric_limits<VectorEntry>::max()) {
    throw std::length_error(
        "the radial search's count vectors hold layer counts and groups of "
        "0 to 32767, not " +
        std::to_string(value));
  }
  return static_cast<VectorEntry>(value);
}

void RadialOptimizer::Init() {
  ring_wrapped_ = false;
  ring_next_ = 0;
  extra_rows_ = 0;
  group_count_ = 0;
  vector_count_ = 0;
  placed_a_ = placed_b_ = 0;
  best_balance_ = 1000000;
  best_boards_ = 0;
  core_radius_ = 0.0;
  max_sizes_ = max_layers_ = min_thickness_ = 0;
  best_value_ = pair_value_ = 0.0;
  value_single_ = value_double_ = value_quad_ = 0.0;
  layer_value_ = 0.0;
  layer_boards_ = 0;
  best_layers_a_ = best_layers_b_ = 0;
  combination_limit_reached_ = false;
  counters_ = RadialCounters{};
}

// ---------------------------------------------------------------------------
// Geometry

int32_t RadialOptimizer::SectionRadius(int32_t len) const {
  const int32_t sapwood = job_->sapwood_diameter;
  const int32_t l = job_->l;
  // 32-bit integers, every division truncating, in exactly this grouping.
  return sapwood / 2 + ((l - len) * ((job_->d_ext - sapwood) / 2)) / l;
}

double RadialOptimizer::CircleHalfChord(double r, double y) {
  if (y < r) return std::sqrt(r * r - y * y);
  return 0.0;
}

double RadialOptimizer::ReachOf(double c, int32_t h, int32_t len) const {
  return CircleHalfChord(SectionRadius(len), h + c);
}

bool RadialOptimizer::FitsSapwood(int32_t h, int32_t w) const {
  const double dw = w;
  const double dh = h;
  return std::sqrt(dw * dw + dh * dh) <= job_->sapwood_diameter;
}

double RadialOptimizer::CoreStartA(double start, double y, int32_t h) {
  core_clear_a_ = CoreStart(start, y, h, core_clear_b_);
  return core_clear_a_;
}

double RadialOptimizer::CoreStartB(double start, double y, int32_t h) {
  core_clear_b_ = CoreStart(start, y, h, core_clear_a_);
  return core_clear_b_;
}

// Within the core's height the layer moves out to the core's edge s, unless
// the start already lies beyond s and the layer plus a kerf reaches past the
// clearance the other stack left.
double RadialOptimizer::CoreStart(double start, double y, int32_t h, double other_clear) const {
  const double yy = y < 0.0 ? 0.0 : y;
  if (yy >= core_radius_) return start;
  const double s = std::sqrt(core_radius_ * core_radius_ - yy * yy);
  if (start <= s || h + kerf_ <= other_clear - yy) return s;
  return start;
}

// ---------------------------------------------------------------------------
// Prepare

void RadialOptimizer::Prepare() {
  const DiameterJob& job = *job_;
  if (job.core_diameter > 0) core_radius_ = job.core_diameter * 0.5;
  min_thickness_ = job.sapwood_diameter;
  outer_radius_ = static_cast<double>(job.d_ext / 2);

  std::vector<SizeItem> usable;
  for (const SizeItem& size : input_->sizes) {
    if (FitsSapwood(size.h, size.w)) usable.push_back(size);
  }
  for (const SizeGroup& group : input_->size_groups) {
    if (FitsSapwood(group.h, group.w1)) order_list_.push_back({group.h, group.w, group.w1, 0});
  }
  // A log without length would divide by zero in SectionRadius: such a job is
  // treated like one without usable sizes and gets no rows.
  if (usable.empty() || job.l == 0) return;

  // Runs of equal thickness; the first size of each run stands for it.
  std::vector<size_t> run_starts;
  for (size_t i = 0; i < usable.size();) {
    size_t end = i;
    while (end < usable.size() && usable[end].h == usable[i].h) ++end;
    ++group_count_;
    min_thickness_ = std::min(min_thickness_, usable[i].h);
    max_sizes_ = std::max(max_sizes_, static_cast<int32_t>(end - i));
    run_starts.push_back(i);
    i = end;
  }
  std::vector<LayerGroup> first_table(group_count_);
  for (int32_t r = 0; r < group_count_; ++r) {
    const size_t begin = run_starts[r];
    const size_t end = r + 1 < group_count_ ? run_starts[r + 1] : usable.size();
    const SizeItem& first = usable[begin];
    first_table[r].g_h = first.h;
    first_table[r].g_layers_max = CountThicknessLayers(first);
    first_table[r].g_q = first.q ? 1 : 0;
    first_table[r].g_sizes = static_cast<int32_t>(end - begin);
  }

  vector_limit_ = VectorLimit(job.d_main);
  layer_groups_ = SplitThickest(first_table);
  group_count_ = static_cast<int32_t>(layer_groups_.size());
  for (const LayerGroup& group : layer_groups_) {
    max_layers_ = std::max(max_layers_, group.g_layers_max);
  }
  BuildTables(usable);
  MapPositions();
}

// How many layers of this thickness fit one stack, judged by its first size:
// each further layer lies one thickness and one kerf farther out, and its
// first board's far end moves out by the smallest thickness and one kerf.
int32_t RadialOptimizer::CountThicknessLayers(const SizeItem& first) const {
  const int32_t h = first.h;
  const int32_t w = first.w;
  const int32_t len = first.l;
  double c = 0.0;  // inner face of the layer
  double e = 0.0;  // far end of the layer's first board
  int32_t n = 0;
  // Layers that do not move outwards would be counted for ever.
  if (!(h + kerf_ > 0 && min_thickness_ + kerf_ > 0)) return 0;
  if (board_center()) {
    c = -(h * 0.5);
    e = w - h * 0.5;
    // The central board straddles the axis and needs the full chord.
    if (w > 2 * ReachOf(c, h, len)) return 0;
    n = 1;
    e = e + (min_thickness_ + kerf_);
    c = c + (h + kerf_);
  } else {
    c = kerf_ * 0.5;
    e = kerf_ * 0.5 + w;
  }
  while (e < ReachOf(c, h, len)) {
    ++n;
    e = e + (min_thickness_ + kerf_);
    c = c + (h + kerf_);
  }
  return n;
}

// Splits the (at most three) thickest thicknesses with more than two layers
// into two groups side by side: the added half (g_split 1, the larger half)
// before the remaining half, with a marked order-list entry just before the
// thickness's own entry.
std::vector<LayerGroup> RadialOptimizer::SplitThickest(const std::vector<LayerGroup>& groups) {
  const int32_t count = static_cast<int32_t>(groups.size());
  int32_t split_count = 0;
  for (int32_t r = count - 1; r >= 0; --r) {
    if (groups[r].g_layers_max > 2 && split_count < 3) ++split_count;
  }
  std::vector<LayerGroup> result(count + split_count);
  int32_t slot = count + split_count - 1;
  int32_t splits = 0;
  for (int32_t r = count - 1; r >= 0; --r) {
    const LayerGroup& record = groups[r];
    result[slot] = record;
    result[slot].g_split = 0;
    const int32_t n = record.g_layers_max;
    if (splits < 3 && n > 2) {
      result[slot - 1] = result[slot];
      result[slot - 1].g_split = 1;
      result[slot - 1].g_layers_max = n - n / 2;
      result[slot].g_layers_max = n / 2;
      const auto own_entry = std::find_if(order_list_.begin(), order_list_.end(),
                                          [&](const OrderEntry& e) { return e.h == record.g_h; });
      order_list_.insert(own_entry, OrderEntry{record.g_h, 0, 0, 1});
      ++splits;
      slot -= 2;
    } else {
      slot -= 1;
    }
  }
  return result;
}

// A negative `depth` (a stored maximum of 0 options) still gets one ring
// slot, so that storing stays inside the ring; such a ring is never emitted.
void RadialOptimizer::BuildTables(const std::vector<SizeItem>& usable) {
  // In 64 bits: depth + 1 must not wrap round to a ring of one slot.
  const int64_t ring_slots = std::max<int64_t>(int64_t{input_->depth} + 1, 1);
  ring_a_.assign(ring_slots, 0);
  ring_b_.assign(ring_slots, 0);
  const CellTable empty(group_count_, max_layers_, max_sizes_);
  ring_cells_a_.assign(ring_slots, empty);
  ring_cells_b_.assign(ring_slots, empty);
  cells_a_ = cells_b_ = best_a_ = best_b_ = empty;
  FillCells(usable);
  const int32_t rows = vector_rows_on_demand_ ? 0 : vector_limit_;
  count_rows_.assign(static_cast<size_t>(rows) * group_count_, 0);
  order_rows_.assign(static_cast<size_t>(rows) * group_count_, 0);
}

// Every layer number of a group holds the same size data; the two groups of a
// split thickness get the same cells.
void RadialOptimizer::FillCells(const std::vector<SizeItem>& usable) {
  for (int32_t g = 0; g < group_count_; ++g) {
    int32_t m = 0;
    for (const SizeItem& size : usable) {
      if (size.h != layer_groups_[g].g_h) continue;
      for (int32_t k = 0; k < max_layers_; ++k) {
        auto fill = [&](CellTable& table) {
          SizeCell& cell = table.at(g, k, m);
          cell.c_w = size.w;
          cell.c_l = size.l;
          cell.c_price = PriceCode(size.stoim);
          cell.c_nn = size.nn;
        };
        fill(cells_a_);
        fill(cells_b_);
        fill(best_a_);
        fill(best_b_);
        for (CellTable& table : ring_cells_a_) fill(table);
        for (CellTable& table : ring_cells_b_) fill(table);
      }
      ++m;
    }
  }
}

void RadialOptimizer::MapPositions() {
  group_pos_.assign(group_count_, 0);
  pos_group_.assign(group_count_, 0);
  const int32_t positions = std::min<int32_t>(group_count_, order_list_.size());
  for (int32_t g = 0; g < group_count_; ++g) {
    for (int32_t p = 0; p < positions; ++p) {
      if (order_list_[p].h == layer_groups_[g].g_h &&
          order_list_[p].split_mark == layer_groups_[g].g_split) {
        group_pos_[g] = p;
        pos_group_[p] = g;
      }
    }
  }
}

size_t RadialOptimizer::TableBytes() const {
  size_t bytes = cells_a_.bytes() + cells_b_.bytes() + best_a_.bytes() + best_b_.bytes();
  for (const CellTable& table : ring_cells_a_) bytes += table.bytes();
  for (const CellTable& table : ring_cells_b_) bytes += table.bytes();
  bytes += (count_rows_.capacity() + order_rows_.capacity()) * sizeof(VectorEntry);
  return bytes;
}

std::span<const VectorEntry> RadialOptimizer::count_row(int32_t t) const {
  return {count_rows_.data() + RowAt(t), static_cast<size_t>(group_count_)};
}

std::span<const VectorEntry> RadialOptimizer::order_row(int32_t t) const {
  return {order_rows_.data() + RowAt(t), static_cast<size_t>(group_count_)};
}

size_t RadialOptimizer::RowAt(int32_t t) const {
  const size_t row = kept_row_.empty() ? static_cast<size_t>(t) : static_cast<size_t>(kept_row_[t]);
  return row * group_count_;
}

void RadialOptimizer::KeepVectorRows(const std::vector<int32_t>& kept) {
  std::vector<VectorEntry> counts;
  std::vector<VectorEntry> orders;
  counts.reserve(kept.size() * group_count_);
  orders.reserve(kept.size() * group_count_);
  std::vector<int32_t> kept_row(vector_count_, -1);
  for (size_t i = 0; i < kept.size(); ++i) {
    const std::span<const VectorEntry> count = count_row(kept[i]);
    const std::span<const VectorEntry> order = order_row(kept[i]);
    counts.insert(counts.end(), count.begin(), count.end());
    orders.insert(orders.end(), order.begin(), order.end());
    kept_row[kept[i]] = static_cast<int32_t>(i);
  }
  count_rows_.swap(counts);
  order_rows_.swap(orders);
  kept_row_.swap(kept_row);
}

std::span<VectorEntry> RadialOptimizer::count_row_mut(int32_t t) {
  return {count_rows_.data() + static_cast<size_t>(t) * group_count_,
          static_cast<size_t>(group_count_)};
}

std::span<VectorEntry> RadialOptimizer::order_row_mut(int32_t t) {
  return {order_rows_.data() + static_cast<size_t>(t) * group_count_,
          static_cast<size_t>(group_count_)};
}

void RadialOptimizer::ReleaseSpareVectorRows() {
  if (!vector_rows_on_demand_) return;
  const size_t used = static_cast<size_t>(vector_count_) * group_count_;
  count_rows_.resize(used);
  order_rows_.resize(used);
  count_rows_.shrink_to_fit();
  order_rows_.shrink_to_fit();
  counters_.table_bytes = TableBytes();
}

void RadialOptimizer::EnsureVectorRows(int32_t rows) {
  const size_t needed = static_cast<size_t>(rows) * group_count_;
  if (count_rows_.size() >= needed) return;
  // Grow geometrically: reordering adds rows one at a time; within the room
  // reserved for them when that is known.
  size_t grown = std::max(needed, count_rows_.size() * 2);
  if (count_rows_.capacity() >= needed) grown = std::min(grown, count_rows_.capacity());
  count_rows_.resize(grown, 0);
  order_rows_.resize(grown, 0);
}

}  // namespace millplan
