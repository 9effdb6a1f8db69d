// The fast pair search: the ring SearchPairs would keep, option for option.
//
// Its shortcuts, each leaving every decision of the straightforward search
// as it was:
// - Of count vectors that are alike as stacks (stack_layout.h) only the first
//   is tried, as A and as B. A pair with a later alike vector has the same
//   value, boards and layer sums as the pair with the first one, which was
//   visited before it; such a pair is never stored, because it fails the
//   value test or the tie-break against that earlier pair or against any
//   option stored since with the same value (fewer boards, or as many boards
//   and more A layers). Pairs that are not stored change nothing.
// - Whether the balance test rejects a pair follows from the layer counts
//   alone (DriftsApart); the fit test runs without it.
// - Without a core, the B stacks a stack interleaves with are found by one
//   walk of a tree of thickness sequences (StackTree); a failing layer
//   rejects every B below it. All rejections are alike, so the order in which
//   they are found does not matter; the pairs found are valued in ascending
//   B order, as they are visited.
// - Each layer fill is taken from a memo keyed by everything the fill reads
//   (layer_fill_memo.h), without a core through rows indexed by the other
//   stack's offset (FillLookup).
// The interleave test reads the half-chords laid out once per vector; the
// value parts are added in the reference's order and grouping.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <unordered_map>

#include "radial/layer_fill_memo.h"
#include "radial/radial_optimizer.h"
#include "radial/stack_layout.h"

namespace millplan {

namespace {

// Whether the balance test rejects the pair. It runs at the end of every
// pass but the last (the one after which both cursors are exhausted), and
// the difference of the placed counts never shrinks from pass to pass, so
// only the last tested pass matters. A pair it rejects is rejected whether
// or not a layer fails before that pass; a pair it passes never fails it.
bool DriftsApart(const StackLayouts& stacks, int32_t a, int32_t count_a, int32_t b,
                 int32_t count_b, int32_t deviation_limit) {
  const int32_t last_tested = std::max(stacks.exhausted_after(a), stacks.exhausted_after(b)) - 1;
  if (last_tested < 1) return false;
  return std::abs(std::min(last_tested, count_a) - std::min(last_tested, count_b)) >
         deviation_limit;
}

// The fit part of the interleave test: A's layer, then B's, pass by pass,
// each judged by its group's first size. Leaves the core clearances as the
// test ends.
struct InterleaveTest {
  const RadialOptimizer& optimizer;
  bool has_core;
  bool board_center;

  bool Fits(const StackLayouts& stacks, int32_t a, int32_t b, double& clear_a,
            double& clear_b) const {
    const std::span<const StackLayer> layers_a = stacks.layers(a);
    const std::span<const StackLayer> layers_b = stacks.layers(b);
    const std::span<const double> faces_a = stacks.faces(a);
    const std::span<const double> faces_b = stacks.faces(b);
    const int32_t count_a = static_cast<int32_t>(layers_a.size());
    const int32_t count_b = static_cast<int32_t>(layers_b.size());
    for (int32_t i = 0; i < count_a || i < count_b; ++i) {
      if (i < count_a) {
        const StackLayer& layer = layers_a[i];
        const double y_a = faces_a[i];
        const double y_b = faces_b[std::min(i, count_b)];
        if (has_core) {
          const double start = optimizer.CoreStart(y_b, y_a, layer.h, clear_b);
          clear_a = start;
          if (layer.w + start > layer.half) return false;
        } else if (i == 0 && board_center) {
          if (layer.w > 2 * layer.half) return false;
        } else if (layer.w + y_b > layer.half) {
          return false;
        }
      }
      if (i < count_b) {
        const StackLayer& layer = layers_b[i];
        const double y_a = faces_a[std::min(i + 1, count_a)];
        const double y_b = faces_b[i];
        if (has_core) {
          const double start = optimizer.CoreStart(y_a, y_b, layer.h, clear_a);
          clear_b = start;
          if (layer.w + start > layer.half) return false;
        } else if (layer.w + y_a > layer.half) {
          return false;
        }
      }
    }
    return true;
  }
};

// Without a core a fill reads, besides its layer, only the other stack's
// offset: the fills are kept in rows per kind of layer (thickness, kind,
// inner face), indexed by the number of that offset, so that a pair looks
// its fills up without hashing. With a core the memo is asked directly.
class FillLookup {
 public:
  FillLookup(LayerFillMemo& memo, const StackLayouts& stacks, bool has_core, bool board_center)
      : memo_(memo), stacks_(stacks), direct_(!has_core), has_core_(has_core),
        board_center_(board_center) {
    if (!direct_) return;
    slot_a_.assign(stacks.total_layers(), -1);
    slot_b_.assign(stacks.total_layers(), -1);
    std::unordered_map<uint64_t, int32_t> slots_a;
    std::unordered_map<uint64_t, int32_t> slots_b;
    for (const int32_t t : stacks.distinct()) {
      const std::span<const StackLayer> layers = stacks.layers(t);
      const std::span<const int32_t> faces = stacks.face_numbers(t);
      for (int32_t i = 0; i < static_cast<int32_t>(layers.size()); ++i) {
        const uint64_t own = (static_cast<uint64_t>(layers[i].h) << 34) |
                             static_cast<uint64_t>(static_cast<uint32_t>(faces[i]));
        const uint64_t key_a = own | (static_cast<uint64_t>(KindA(i)) << 32);
        const int32_t index = stacks.first_layer(t) + i;
        slot_a_[index] = slots_a.try_emplace(key_a, static_cast<int32_t>(slots_a.size()))
                             .first->second;
        slot_b_[index] = slots_b.try_emplace(own, static_cast<int32_t>(slots_b.size()))
                             .first->second;
      }
    }
    rows_a_.resize(slots_a.size());
    rows_b_.resize(slots_b.size());
  }

  LayerKind KindA(int32_t i) const {
    if (!board_center_ || i != 0) return LayerKind::kA;
    return has_core_ ? LayerKind::kFirstBesideCore : LayerKind::kCentralRow;
  }

  // A's layer i of vector a beside B's layer count placed_b of vector b.
  const LayerFill& FillA(int32_t a, int32_t i, int32_t b, int32_t placed_b, double other_clear) {
    const StackLayer& layer = stacks_.layers(a)[i];
    const double y = stacks_.faces(a)[i];
    const double start = stacks_.faces(b)[placed_b];
    if (!direct_) return memo_.Fill(KindA(i), layer.g, y, start, other_clear);
    return Lookup(rows_a_[slot_a_[stacks_.first_layer(a) + i]],
                  stacks_.face_numbers(b)[placed_b], KindA(i), layer.g, y, start);
  }

  // B's layer i of vector b beside A's layer count placed_a of vector a.
  const LayerFill& FillB(int32_t b, int32_t i, int32_t a, int32_t placed_a, double other_clear) {
    const StackLayer& layer = stacks_.layers(b)[i];
    const double y = stacks_.faces(b)[i];
    const double start = stacks_.faces(a)[placed_a];
    if (!direct_) return memo_.Fill(LayerKind::kB, layer.g, y, start, other_clear);
    return Lookup(rows_b_[slot_b_[stacks_.first_layer(b) + i]],
                  stacks_.face_numbers(a)[placed_a], LayerKind::kB, layer.g, y, start);
  }

 private:
  const LayerFill& Lookup(std::vector<const LayerFill*>& row, int32_t other_face, LayerKind kind,
                          int32_t g, double y, double start) {
    if (row.empty()) row.assign(stacks_.distinct_faces(), nullptr);
    const LayerFill*& fill = row[other_face];
    if (fill == nullptr) fill = &memo_.Fill(kind, g, y, start, 0.0);
    return *fill;
  }

  LayerFillMemo& memo_;
  const StackLayouts& stacks_;
  const bool direct_;
  const bool has_core_;
  const bool board_center_;
  std::vector<int32_t> slot_a_;  // per layer of a distinct vector: its row as an A layer
  std::vector<int32_t> slot_b_;  // ... and as a B layer
  std::vector<std::vector<const LayerFill*>> rows_a_;
  std::vector<std::vector<const LayerFill*>> rows_b_;
};

// Without a core the fit test of a pair reads, for B, only the thicknesses
// of B's layers in placing order: its offsets, widths and half-chords follow
// from them. The distinct vectors are kept as a tree of their thickness
// sequences, and for one vector as A the tree is walked once: a layer that
// fails rejects every B below it at once.
class StackTree {
 public:
  StackTree(const StackLayouts& stacks, bool board_center, int32_t deviation_limit)
      : stacks_(stacks), board_center_(board_center), deviation_limit_(deviation_limit) {
    nodes_.emplace_back();  // the root: no B layer yet
    for (const int32_t b : stacks.distinct()) {
      const std::span<const StackLayer> layers = stacks.layers(b);
      const std::span<const double> faces = stacks.faces(b);
      int32_t node = 0;
      for (int32_t i = 0; i < static_cast<int32_t>(layers.size()); ++i) {
        node = Child(node, layers[i], faces[i + 1]);
      }
      nodes_[node].ends.push_back(b);
    }
  }

  // Every distinct B that vector a as A interleaves with, passing also the
  // flag, count and balance tests, in no particular order.
  void Collect(int32_t a, std::vector<int32_t>& passed) const {
    layers_a_ = stacks_.layers(a);
    faces_a_ = stacks_.faces(a);
    a_ = a;
    Visit(0, 0, passed);
  }

 private:
  struct Node {
    StackLayer layer;    // B's layer this node adds (not for the root)
    double face = 0.0;   // B's offset after this node's layers (not for the root)
    int32_t first_child = -1;
    int32_t next_sibling = -1;
    std::vector<int32_t> ends;  // the vectors whose layers end here, ascending
  };

  int32_t Child(int32_t node, const StackLayer& layer, double face) {
    for (int32_t c = nodes_[node].first_child; c >= 0; c = nodes_[c].next_sibling) {
      if (nodes_[c].layer.h == layer.h) return c;
    }
    const int32_t c = static_cast<int32_t>(nodes_.size());
    Node child;
    child.layer = layer;
    child.face = face;
    child.next_sibling = nodes_[node].first_child;
    nodes_.push_back(std::move(child));
    nodes_[node].first_child = c;
    return c;
  }

  // A's layer i beside B at offset y_b, as the fit test judges it.
  bool AFits(int32_t i, double y_b) const {
    const StackLayer& layer = layers_a_[i];
    if (i == 0 && board_center_) return !(layer.w > 2 * layer.half);
    return !(layer.w + y_b > layer.half);
  }

  // At a node of depth i B has placed i layers. Every B below shares the
  // tests of the first i passes and A's step of the next one.
  void Visit(int32_t node, int32_t i, std::vector<int32_t>& passed) const {
    const int32_t count_a = static_cast<int32_t>(layers_a_.size());
    // B's with more layers than A has plus deviation_limit + 1 drift apart.
    if (i > count_a + deviation_limit_ + 1) return;
    const Node& here = nodes_[node];
    // A's step of pass i + 1. At the root only A's first layer is judged,
    // which reads B's offset only without a central row, and that offset is
    // then half a kerf for every B.
    if (i < count_a && !AFits(i, node == 0 ? faces_a_[0] : here.face)) return;
    for (const int32_t b : here.ends) {
      ++pairs_examined_;
      if (stacks_.inner_flagged(b) || (count_a >= 2 && i == 0)) continue;
      if (DriftsApart(stacks_, a_, count_a, b, i, deviation_limit_)) continue;
      const double y_b = stacks_.faces(b)[i];
      bool fits = true;
      for (int32_t j = i + 1; j < count_a && fits; ++j) fits = AFits(j, y_b);
      if (fits) passed.push_back(b);
    }
    const double y_a = faces_a_[std::min(i + 1, count_a)];
    for (int32_t c = here.first_child; c >= 0; c = nodes_[c].next_sibling) {
      const StackLayer& layer = nodes_[c].layer;
      if (layer.w + y_a > layer.half) continue;
      Visit(c, i + 1, passed);
    }
  }

  const StackLayouts& stacks_;
  const bool board_center_;
  const int32_t deviation_limit_;
  std::vector<Node> nodes_;
  // The A stack of the walk under way.
  mutable std::span<const StackLayer> layers_a_;
  mutable std::span<const double> faces_a_;
  mutable int32_t a_ = 0;

 public:
  mutable int64_t pairs_examined_ = 0;
};

}  // namespace

void RadialOptimizer::SearchPairsFast() {
  if (group_count_ == 0) return;
  best_value_ = 0.0;
  if (context_->deviation_limit < 0) return;  // every pair is rejected
  const StackLayouts stacks(*this);
  LayerFillMemo memo(*this);
  const InterleaveTest interleave{*this, has_core(), board_center()};
  FillLookup fills(memo, stacks, has_core(), board_center());
  const int32_t deviation_limit = context_->deviation_limit;
  const std::vector<int32_t>& distinct = stacks.distinct();
  counters_.distinct_stacks = static_cast<int64_t>(distinct.size());

  // Without a core the pairs that interleave are found by walking the tree
  // of B stacks; with one, the fit test chains the core clearances through
  // both stacks and runs pair by pair.
  std::optional<StackTree> tree;
  if (!has_core()) tree.emplace(stacks, board_center(), deviation_limit);
  struct Interleaved {
    int32_t b;
    double clear_a;  // the core clearances the fit test left
    double clear_b;
  };
  std::vector<Interleaved> interleaved;
  std::vector<int32_t> found;
  std::vector<const LayerFill*> fills_a;
  std::vector<const LayerFill*> fills_b;
  for (const int32_t a : distinct) {
    const int32_t count_a = static_cast<int32_t>(stacks.layers(a).size());
    // No A layer, or a flagged innermost thickness: every pair is rejected.
    if (count_a == 0 || stacks.inner_flagged(a)) continue;
    interleaved.clear();
    if (tree) {
      found.clear();
      tree->Collect(a, found);
      // B ascending, as the pairs are visited.
      std::sort(found.begin(), found.end());
      for (const int32_t b : found) interleaved.push_back({b, core_radius_, core_radius_});
    } else {
      for (const int32_t b : distinct) {
        ++counters_.pair_checks;
        const int32_t count_b = static_cast<int32_t>(stacks.layers(b).size());
        if (stacks.inner_flagged(b) || (count_a >= 2 && count_b == 0)) continue;
        if (DriftsApart(stacks, a, count_a, b, count_b, deviation_limit)) continue;
        double clear_a = core_radius_;
        double clear_b = core_radius_;
        if (!interleave.Fits(stacks, a, b, clear_a, clear_b)) continue;
        interleaved.push_back({b, clear_a, clear_b});
      }
    }
    for (const Interleaved& pair : interleaved) {
      const int32_t b = pair.b;
      const int32_t count_b = static_cast<int32_t>(stacks.layers(b).size());
      double clear_a = pair.clear_a;
      double clear_b = pair.clear_b;
      ++counters_.accepted_pairs;

      // The fill starts from the clearances the interleave test left.
      const std::span<const StackLayer> layers_a = stacks.layers(a);
      const std::span<const StackLayer> layers_b = stacks.layers(b);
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
          const LayerFill& fill = fills.FillA(a, placed_a, b, placed_b, clear_b);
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
          const LayerFill& fill = fills.FillB(b, placed_b, a, placed_a, clear_a);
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
  if (tree) counters_.pair_checks = tree->pairs_examined_;
  counters_.layer_fills = memo.fills();
  counters_.layer_evaluations = memo.evaluations();
}

}  // namespace millplan
