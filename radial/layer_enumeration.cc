// The layer-count enumeration: every combination of layer counts per group
// that passes a single-stack placement test is stored as a count vector, then
// the groups of the innermost positions are reordered into added vectors.
#include <utility>

#include "radial/radial_optimizer.h"

namespace millplan {

void RadialOptimizer::EnumerateLayers() {
  if (group_count_ == 0) return;
  CountLevel(group_count_ - 1);
  AddReorderedVectors();
}

void RadialOptimizer::AddReorderedVectors() {
  counters_.stored_vectors = vector_count_;
  counters_.table_bytes = TableBytes();
  if (combination_limit_reached_ || vector_count_ == 0) return;

  perm_positions_.assign(group_count_, 0);
  perm_groups_.assign(group_count_, 0);
  const int32_t lo = group_count_ > 7 ? group_count_ - 7 : 0;
  const int32_t stored = vector_count_;
  if (vector_rows_on_demand_) ReserveReorderedRows(lo);
  for (int32_t t = 0; t < stored; ++t) {
    // List the positions among the innermost seven that hold layers, in
    // ascending order at the end of the scratch arrays.
    int32_t n = group_count_;
    for (int32_t p = group_count_ - 1; p >= 0; --p) {
      if (p >= lo && count_row(t)[p] != 0) {
        --n;
        perm_positions_[n] = p;
        perm_groups_[n] = pos_group_[p];
      }
      order_row_mut(t)[p] = VectorEntryOf(pos_group_[p]);
    }
    if (group_count_ - n > 1) {
      skip_identity_ = true;
      Reorder(t, n, n);
    }
  }
  vector_count_ += extra_rows_;
  counters_.added_vectors = extra_rows_;
  counters_.table_bytes = TableBytes();
}

// A vector with layers at m of the reordered positions gets m! - 1 more: room
// for all of them at once, so that the rows are not grown past their need.
void RadialOptimizer::ReserveReorderedRows(int32_t lo) {
  int64_t rows = vector_count_;
  for (int32_t t = 0; t < vector_count_; ++t) {
    int64_t arrangements = 1;
    int32_t m = 0;
    for (int32_t p = lo; p < group_count_; ++p) {
      if (count_row(t)[p] != 0) arrangements *= ++m;
    }
    rows += arrangements - 1;
  }
  const size_t needed = static_cast<size_t>(rows) * group_count_;
  count_rows_.reserve(needed);
  order_rows_.reserve(needed);
}

// Position group_count - 1 is the outermost loop, position 0 the innermost.
// Level i works on the group group_pos[i] although the order rows name
// pos_group[i] for position i; the two agree whenever the order list is in
// thickness order. Kept as is (deliberate): the result depends on it.
void RadialOptimizer::CountLevel(int32_t i) {
  if (i < 0) {
    PlacementTest();
    return;
  }
  LayerGroup& group = layer_groups_[group_pos_[i]];
  for (group.g_layers = 0; group.g_layers <= group.g_layers_max; ++group.g_layers) {
    CountLevel(i - 1);
    if (combination_limit_reached_) return;
  }
}

bool RadialOptimizer::PlacementTest() {
  const int32_t n = group_count_;
  auto group_at = [&](int32_t p) -> const LayerGroup& { return layer_groups_[group_pos_[p]]; };
  core_clear_a_ = core_clear_b_ = core_radius_;
  // With a central row the first layer straddles the axis, whatever its count.
  const double y0 = board_center() ? -0.5 * group_at(n - 1).g_h : kerf_ * 0.5;

  // Depth of the stack; the kerfs between groups are not counted (deliberate).
  double acc = 0.0;
  for (int32_t p = n - 1; p >= 0; --p) {
    const LayerGroup& group = group_at(p);
    const int32_t c = group.g_layers;
    if (c == 0) continue;
    acc = acc + (static_cast<double>(group.g_h * c) + (c - 1) * kerf_);
    if (acc >= outer_radius_ - y0) return false;
  }

  // Placement of every layer by the group's first size.
  double y = y0;
  double e = y0;
  bool first = true;
  for (int32_t p = n - 1; p >= 0; --p) {
    const int32_t g = group_pos_[p];
    const LayerGroup& group = layer_groups_[g];
    for (int32_t k = 0; k < group.g_layers; ++k) {
      const SizeCell& cell = cells_a_.at(g, k, 0);
      const int32_t h = group.g_h;
      const double half = CircleHalfChord(SectionRadius(cell.c_l), h + y);
      if (has_core()) {
        const double start = CoreStartA(e, y, h);
        if (cell.c_w + start > half) return false;
      } else if (first && board_center()) {
        if (cell.c_w > 2 * half) return false;
        first = false;
      } else {
        if (cell.c_w + e > half) return false;
      }
      e = e + (min_thickness_ + kerf_);
      y = y + (h + kerf_);
    }
  }

  return StoreVector();
}

bool RadialOptimizer::StoreVector() {
  // No room left: with a limit of 0 nothing is stored at all.
  if (vector_count_ >= vector_limit_) {
    combination_limit_reached_ = true;
    return false;
  }
  EnsureVectorRows(vector_count_ + 1);
  std::span<VectorEntry> row = count_row_mut(vector_count_);
  for (int32_t p = 0; p < group_count_; ++p) {
    row[p] = VectorEntryOf(layer_groups_[group_pos_[p]].g_layers);
  }
  ++vector_count_;
  if (vector_count_ >= vector_limit_) combination_limit_reached_ = true;
  return true;
}

// All arrangements of perm_groups[s ...] by swapping; the first arrangement
// reached is the unchanged one and is skipped. The counts stay with the
// positions; only the groups at the reordered positions change.
void RadialOptimizer::Reorder(int32_t t, int32_t s, int32_t k) {
  if (k == group_count_ - 1) {
    if (skip_identity_) {
      skip_identity_ = false;
      return;
    }
    const int32_t r = vector_count_ + extra_rows_;
    EnsureVectorRows(r + 1);
    // The groups were checked when vector t's order row was filled.
    std::span<VectorEntry> order = order_row_mut(r);
    std::span<VectorEntry> counts = count_row_mut(r);
    for (int32_t p = 0; p < group_count_; ++p) {
      order[p] = static_cast<VectorEntry>(pos_group_[p]);
      counts[p] = count_row(t)[p];
    }
    for (int32_t q = group_count_ - 1; q >= s; --q) {
      order[perm_positions_[q]] = static_cast<VectorEntry>(perm_groups_[q]);
    }
    ++extra_rows_;
  } else if (k < group_count_) {
    for (int32_t i = k; i < group_count_; ++i) {
      std::swap(perm_groups_[i], perm_groups_[k]);
      Reorder(t, s, k + 1);
      std::swap(perm_groups_[i], perm_groups_[k]);
    }
  }
}

}  // namespace millplan
