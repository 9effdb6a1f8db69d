// The fast pair search: the ring SearchPairs would keep, option for option.
//
// Two shortcuts, each leaving every decision of the straightforward search
// as it was:
// - Of count vectors that are alike as stacks (stack_layout.h) only the first
//   is tried, as A and as B. A pair with a later alike vector has the same
//   value, boards and layer sums as the pair with the first one, which was
//   visited before it; such a pair is never stored, because it fails the
//   value test or the tie-break against that earlier pair or against any
//   option stored since with the same value (fewer boards, or as many boards
//   and more A layers). Pairs that are not stored change nothing.
// - Each layer fill is taken from a memo keyed by everything the fill reads
//   (layer_fill_memo.h).
// The interleave test reads the half-chords laid out once per vector; the
// value parts are added in the reference's order and grouping.
#include <cstdlib>

#include "radial/layer_fill_memo.h"
#include "radial/radial_optimizer.h"
#include "radial/stack_layout.h"

namespace millplan {

namespace {

// The interleave test of a pair: A's layer, then B's, pass by pass, each
// judged by its group's first size; rejected when a layer does not fit or
// the stacks drift apart. Leaves the core clearances as the test ends.
struct InterleaveTest {
  const RadialOptimizer& optimizer;
  bool has_core;
  bool board_center;
  int32_t deviation_limit;

  bool Fits(const StackLayouts& stacks, int32_t a, int32_t b, double& clear_a,
            double& clear_b) const {
    const std::span<const StackLayer> layers_a = stacks.layers(a);
    const std::span<const StackLayer> layers_b = stacks.layers(b);
    const std::span<const double> faces_a = stacks.faces(a);
    const std::span<const double> faces_b = stacks.faces(b);
    const int32_t count_a = static_cast<int32_t>(layers_a.size());
    const int32_t count_b = static_cast<int32_t>(layers_b.size());
    const int32_t end_a = stacks.exhausted_after(a);
    const int32_t end_b = stacks.exhausted_after(b);
    int32_t placed_a = 0;
    int32_t placed_b = 0;
    for (int32_t pass = 1;; ++pass) {
      if (placed_a < count_a) {
        const StackLayer& layer = layers_a[placed_a];
        const double y_a = faces_a[placed_a];
        const double y_b = faces_b[placed_b];
        if (has_core) {
          const double start = optimizer.CoreStart(y_b, y_a, layer.h, clear_b);
          clear_a = start;
          if (layer.w + start > layer.half) return false;
        } else if (placed_a == 0 && board_center) {
          if (layer.w > 2 * layer.half) return false;
        } else if (layer.w + y_b > layer.half) {
          return false;
        }
        ++placed_a;
      }
      if (placed_b < count_b) {
        const StackLayer& layer = layers_b[placed_b];
        const double y_a = faces_a[placed_a];
        const double y_b = faces_b[placed_b];
        if (has_core) {
          const double start = optimizer.CoreStart(y_a, y_b, layer.h, clear_a);
          clear_b = start;
          if (layer.w + start > layer.half) return false;
        } else if (layer.w + y_a > layer.half) {
          return false;
        }
        ++placed_b;
      }
      if (pass >= end_a && pass >= end_b) return true;
      if (std::abs(placed_a - placed_b) > deviation_limit) return false;
    }
  }
};

}  // namespace

void RadialOptimizer::SearchPairsFast() {
  if (group_count_ == 0) return;
  best_value_ = 0.0;
  if (context_->deviation_limit < 0) return;  // every pair is rejected
  const StackLayouts stacks(*this);
  LayerFillMemo memo(*this);
  const InterleaveTest interleave{*this, has_core(), board_center(), context_->deviation_limit};
  const std::vector<int32_t>& distinct = stacks.distinct();
  counters_.distinct_stacks = static_cast<int64_t>(distinct.size());

  std::vector<const LayerFill*> fills_a;
  std::vector<const LayerFill*> fills_b;
  for (const int32_t a : distinct) {
    const int32_t count_a = static_cast<int32_t>(stacks.layers(a).size());
    // No A layer, or a flagged innermost thickness: every pair is rejected.
    if (count_a == 0 || stacks.inner_flagged(a)) continue;
    for (const int32_t b : distinct) {
      ++counters_.pair_checks;
      const int32_t count_b = static_cast<int32_t>(stacks.layers(b).size());
      if (stacks.inner_flagged(b) || (count_a >= 2 && count_b == 0)) continue;
      double clear_a = core_radius_;
      double clear_b = core_radius_;
      if (!interleave.Fits(stacks, a, b, clear_a, clear_b)) continue;
      ++counters_.accepted_pairs;

      // The fill starts from the clearances the interleave test left.
      const std::span<const StackLayer> layers_a = stacks.layers(a);
      const std::span<const StackLayer> layers_b = stacks.layers(b);
      const std::span<const double> faces_a = stacks.faces(a);
      const std::span<const double> faces_b = stacks.faces(b);
      fills_a.clear();
      fills_b.clear();
      double value_single = 0.0;
      double value_double = 0.0;
      double value_quad = 0.0;
      int32_t placed_a = 0;
      int32_t placed_b = 0;
      while (placed_a < count_a || placed_b < count_b) {
        if (placed_a < count_a) {
          const bool first_in_centre = board_center() && placed_a == 0;
          const LayerKind kind = !first_in_centre ? LayerKind::kA
                                 : has_core()     ? LayerKind::kFirstBesideCore
                                                  : LayerKind::kCentralRow;
          const LayerFill& fill = memo.Fill(kind, layers_a[placed_a].g, faces_a[placed_a],
                                            faces_b[placed_b], clear_b);
          if (fill.leaves_clear) clear_a = fill.clear;
          if (first_in_centre) {
            value_single += has_core() ? fill.value * 2 : fill.value;
          } else {
            value_quad += fill.value;
          }
          fills_a.push_back(&fill);
          ++placed_a;
        }
        if (placed_b < count_b) {
          const LayerFill& fill = memo.Fill(LayerKind::kB, layers_b[placed_b].g,
                                            faces_b[placed_b], faces_a[placed_a], clear_a);
          if (fill.leaves_clear) clear_b = fill.clear;
          if (board_center() && placed_b == 0) {
            value_double += fill.value;
          } else {
            value_quad += fill.value;
          }
          fills_b.push_back(&fill);
          ++placed_b;
        }
      }

      // Exactly this grouping, as SearchPairs.
      const double pair_value = value_quad * 4.0 + ((value_double + value_double) + value_single);
      if (pair_value == 0.0 || pair_value < best_value_) continue;
      const int32_t sum_a = LayerSum(a);
      const int32_t sum_b = LayerSum(b);
      int32_t boards = 0;
      for (const LayerFill* fill : fills_a) boards += fill->boards;
      for (const LayerFill* fill : fills_b) boards += fill->boards;
      if (pair_value == best_value_ &&
          TieDropsCandidate(boards, sum_a, sum_b, best_boards_, best_balance_, best_layers_a_)) {
        continue;
      }
      // Store as SearchPairs does, from the best mixes of this pair's layers.
      for (int32_t i = 0; i < count_a; ++i) {
        const StackLayer& layer = layers_a[i];
        const std::span<const int32_t> counts = memo.counts(*fills_a[i], layer.g);
        for (size_t m = 0; m < counts.size(); ++m) {
          best_a_.at(layer.g, layer.k, static_cast<int32_t>(m)).c_count = counts[m];
        }
      }
      for (int32_t i = 0; i < count_b; ++i) {
        const StackLayer& layer = layers_b[i];
        const std::span<const int32_t> counts = memo.counts(*fills_b[i], layer.g);
        for (size_t m = 0; m < counts.size(); ++m) {
          best_b_.at(layer.g, layer.k, static_cast<int32_t>(m)).c_count = counts[m];
        }
      }
      pair_a_ = a;
      pair_b_ = b;
      pair_value_ = pair_value;
      value_single_ = value_single;
      value_double_ = value_double;
      value_quad_ = value_quad;
      StoreOption(sum_a, sum_b, boards);
    }
  }
  counters_.layer_fills = memo.fills();
  counters_.layer_evaluations = memo.evaluations();
}

}  // namespace millplan
