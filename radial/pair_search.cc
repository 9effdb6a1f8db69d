// The pair search: every ordered pair of count vectors is tried as stacks A
// and B; pairs that interleave are filled layer by layer, valued, and the best
// options are kept in a ring of depth + 1 slots.
#include <cmath>
#include <cstdlib>

#include "radial/layer_cursor.h"
#include "radial/radial_optimizer.h"

namespace millplan {

void RadialOptimizer::SearchPairs() {
  if (group_count_ == 0) return;
  best_value_ = 0.0;
  // A outer, B inner, both ascending: decides which of equal options comes first.
  for (int32_t a = 0; a < vector_count_; ++a) {
    for (int32_t b = 0; b < vector_count_; ++b) {
      if (PairCheck(a, b)) continue;
      // Exactly this grouping.
      pair_value_ = value_quad_ * 4.0 + ((value_double_ + value_double_) + value_single_);
      if (pair_value_ == 0.0 || pair_value_ < best_value_) continue;
      const int32_t sum_a = LayerSum(pair_a_);
      const int32_t sum_b = LayerSum(pair_b_);
      const int32_t boards = OptionBoards();
      if (pair_value_ == best_value_ &&
          TieDropsCandidate(boards, sum_a, sum_b, best_boards_, best_balance_, best_layers_a_)) {
        continue;
      }
      StoreOption(sum_a, sum_b, boards);
    }
  }
}

bool RadialOptimizer::TieDropsCandidate(int32_t boards, int32_t sum_a, int32_t sum_b,
                                        int32_t best_boards, int32_t best_balance,
                                        int32_t best_layers_a) {
  if (boards > best_boards) return true;
  return boards == best_boards &&
         (std::abs(sum_b - sum_a) > best_balance || sum_a <= best_layers_a);
}

int32_t RadialOptimizer::LayerSum(int32_t t) const {
  int32_t sum = 0;
  for (int32_t count : count_row(t)) sum += count;
  return sum;
}

// Calls visit(group, layer number) for every layer of vector t, in placing order.
template <typename Visit>
static void ForEachLayer(std::span<const VectorEntry> counts, std::span<const VectorEntry> groups,
                         Visit visit) {
  for (int32_t p = static_cast<int32_t>(counts.size()) - 1; p >= 0; --p) {
    for (int32_t k = 0; k < counts[p]; ++k) visit(groups[p], k);
  }
}

// Boards of the option just checked: every layer's best mix of both stacks.
int32_t RadialOptimizer::OptionBoards() const {
  int32_t boards = 0;
  auto add = [&](const CellTable& best) {
    return [&](int32_t g, int32_t k) {
      for (const SizeCell& cell : best.layer(g, k, layer_groups_[g].g_sizes)) {
        boards += cell.c_count;
      }
    };
  };
  ForEachLayer(count_row(pair_a_), order_row(pair_a_), add(best_a_));
  ForEachLayer(count_row(pair_b_), order_row(pair_b_), add(best_b_));
  return boards;
}

void RadialOptimizer::StoreOption(int32_t sum_a, int32_t sum_b, int32_t boards) {
  best_value_ = pair_value_;
  const int32_t s = ring_next_;
  ring_a_[s] = pair_a_;
  ring_b_[s] = pair_b_;
  best_layers_a_ = sum_a;
  best_layers_b_ = sum_b;
  best_boards_ = boards;
  // Only the counts are copied; the other columns hold the size data already.
  auto copy = [&](const CellTable& best, CellTable& ring) {
    return [&](int32_t g, int32_t k) {
      for (int32_t m = 0; m < layer_groups_[g].g_sizes; ++m) {
        ring.at(g, k, m).c_count = best.at(g, k, m).c_count;
      }
    };
  };
  ForEachLayer(count_row(pair_a_), order_row(pair_a_), copy(best_a_, ring_cells_a_[s]));
  ForEachLayer(count_row(pair_b_), order_row(pair_b_), copy(best_b_, ring_cells_b_[s]));
  best_balance_ = std::abs(best_layers_a_ - best_layers_b_);
  AdvanceRing();
}

void RadialOptimizer::AdvanceRing() {
  // The ring's last slot, depth for every depth of -1 or more; never past the ring.
  if (ring_next_ < static_cast<int32_t>(ring_a_.size()) - 1) {
    ++ring_next_;
  } else {
    ring_wrapped_ = true;
    ring_next_ = 0;
  }
}

int32_t RadialOptimizer::InnermostGroup(int32_t t) const {
  std::span<const VectorEntry> counts = count_row(t);
  for (int32_t p = group_count_ - 1; p >= 0; --p) {
    if (counts[p] != 0) return order_row(t)[p];
  }
  return -1;
}

void RadialOptimizer::StartOffsets(int32_t h_a, int32_t h_b, double& y_a, double& y_b) const {
  if (board_center()) {
    y_a = -0.5 * h_a;
    y_b = -0.5 * h_b;
  } else {
    y_a = y_b = kerf_ * 0.5;
  }
}

bool RadialOptimizer::PairCheck(int32_t a, int32_t b) {
  ++counters_.pair_checks;
  pair_a_ = a;
  pair_b_ = b;
  // A flagged thickness may not be the innermost layer of either stack.
  const int32_t inner_a = InnermostGroup(pair_a_);
  if (inner_a >= 0 && layer_groups_[inner_a].g_q == 1) return true;
  const int32_t inner_b = InnermostGroup(pair_b_);
  if (inner_b >= 0 && layer_groups_[inner_b].g_q == 1) return true;
  const int32_t h_a = inner_a >= 0 ? layer_groups_[inner_a].g_h : 0;
  const int32_t h_b = inner_b >= 0 ? layer_groups_[inner_b].g_h : 0;

  double y_a = 0.0;
  double y_b = 0.0;
  StartOffsets(h_a, h_b, y_a, y_b);
  core_clear_a_ = core_clear_b_ = core_radius_;
  placed_a_ = placed_b_ = 0;
  layer_value_ = 0.0;
  layer_boards_ = 0;
  value_single_ = value_double_ = value_quad_ = 0.0;
  if (group_count_ == 0 || input_->deviation_limit < 0) return true;

  if (!InterleaveFits(y_a, y_b)) return true;
  if (placed_a_ == 0 || (placed_a_ >= 2 && placed_b_ == 0)) return true;

  // The core clearances are not reset here (deliberate): the fill starts from
  // those the interleave test left.
  StartOffsets(h_a, h_b, y_a, y_b);
  FillLayers(y_a, y_b);
  ++counters_.accepted_pairs;
  return false;
}

// Places the layers alternately, A then B, each judged by its group's first
// size, and rejects the pair when a layer does not fit or the stacks drift
// apart by more than deviation_limit layers.
bool RadialOptimizer::InterleaveFits(double y_a, double y_b) {
  return WalkInterleaved(
      group_count_, count_row(pair_a_), count_row(pair_b_),
      [&](int32_t p, int32_t) {
        const int32_t g = order_row(pair_a_)[p];
        if (!LayerFitsA(g, y_a, y_b)) return false;
        ++placed_a_;
        y_a = y_a + (kerf_ + layer_groups_[g].g_h);
        return true;
      },
      [&](int32_t q, int32_t) {
        const int32_t g = order_row(pair_b_)[q];
        if (!LayerFitsB(g, y_a, y_b)) return false;
        ++placed_b_;
        y_b = y_b + (kerf_ + layer_groups_[g].g_h);
        return true;
      },
      [&] { return std::abs(placed_a_ - placed_b_) <= input_->deviation_limit; });
}

bool RadialOptimizer::LayerFitsA(int32_t g, double y_a, double y_b) {
  const SizeCell& cell = cells_a_.at(g, 0, 0);
  const int32_t h = layer_groups_[g].g_h;
  const double half = CircleHalfChord(SectionRadius(cell.c_l), h + y_a);
  if (has_core()) return !(cell.c_w + CoreStartA(y_b, y_a, h) > half);
  if (placed_a_ == 0 && board_center()) return !(cell.c_w > 2 * half);
  return !(cell.c_w + y_b > half);
}

bool RadialOptimizer::LayerFitsB(int32_t g, double y_a, double y_b) {
  const SizeCell& cell = cells_b_.at(g, 0, 0);
  const int32_t h = layer_groups_[g].g_h;
  const double half = CircleHalfChord(SectionRadius(cell.c_l), h + y_b);
  if (has_core()) return !(cell.c_w + CoreStartB(y_a, y_b, h) > half);
  return !(cell.c_w + y_a > half);
}

// Fills every layer with its best board mix and adds up the value parts:
// the central A row counts once (twice beside a core), B's first layer in
// centre mode twice, every other layer four times.
void RadialOptimizer::FillLayers(double y_a, double y_b) {
  placed_a_ = placed_b_ = 0;
  WalkInterleaved(
      group_count_, count_row(pair_a_), count_row(pair_b_),
      [&](int32_t p, int32_t k) {
        FillStackALayer(p, k, y_a, y_b);
        y_a = y_a + (kerf_ + layer_groups_[order_row(pair_a_)[p]].g_h);
        return true;
      },
      [&](int32_t q, int32_t k) {
        FillStackBLayer(q, k, y_a, y_b);
        y_b = y_b + (kerf_ + layer_groups_[order_row(pair_b_)[q]].g_h);
        return true;
      },
      [] { return true; });
}

// A layer without a kept mix must not inherit an earlier pair's boards.
void RadialOptimizer::ClearBestLayer(CellTable& best, int32_t g, int32_t k) const {
  for (SizeCell& cell : best.layer(g, k, layer_groups_[g].g_sizes)) cell.c_count = 0;
}

void RadialOptimizer::FillStackALayer(int32_t p, int32_t k, double y_a, double y_b) {
  const int32_t g = order_row(pair_a_)[p];
  const LayerGroup& group = layer_groups_[g];
  const int32_t h = group.g_h;
  const bool first_in_centre = board_center() && placed_a_ == 0;
  for (int32_t m = 0; m < group.g_sizes; ++m) {
    SizeCell& cell = cells_a_.at(g, k, m);
    const double half = CircleHalfChord(SectionRadius(cell.c_l), h + y_a);
    double room = 0.0;
    if (first_in_centre && !has_core()) {
      room = 2 * half;
    } else {
      const double start = has_core() ? CoreStartA(y_b, y_a, h) : y_b;
      room = half - start;
    }
    cell.c_fit = static_cast<int32_t>(std::floor(room / cell.c_w));
  }
  layer_value_ = 0.0;
  layer_boards_ = 0;
  ClearBestLayer(best_a_, g, k);
  FillLayerA(p, k, group.g_sizes - 1, y_b, y_a);
  if (first_in_centre) {
    value_single_ += has_core() ? layer_value_ * 2 : layer_value_;
  } else {
    value_quad_ += layer_value_;
  }
  ++placed_a_;
}

void RadialOptimizer::FillStackBLayer(int32_t q, int32_t k, double y_a, double y_b) {
  const int32_t g = order_row(pair_b_)[q];
  const LayerGroup& group = layer_groups_[g];
  const int32_t h = group.g_h;
  for (int32_t m = 0; m < group.g_sizes; ++m) {
    SizeCell& cell = cells_b_.at(g, k, m);
    const double half = CircleHalfChord(SectionRadius(cell.c_l), h + y_b);
    const double start = has_core() && core_radius_ > h + y_b + kerf_ ? core_radius_ : y_a;
    cell.c_fit = static_cast<int32_t>(std::floor((half - start) / cell.c_w));
  }
  layer_value_ = 0.0;
  layer_boards_ = 0;
  ClearBestLayer(best_b_, g, k);
  FillLayerB(q, k, group.g_sizes - 1, y_b, y_a);
  if (board_center() && placed_b_ == 0) {
    value_double_ += layer_value_;
  } else {
    value_quad_ += layer_value_;
  }
  ++placed_b_;
}

}  // namespace millplan
