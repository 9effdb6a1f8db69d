// The layer fill of the radial optimiser (the board-mix search of one layer)
// as a pure function of everything it reads, computed once per set of inputs.
//
// A fill reads the layer's thickness (all groups of one thickness hold the
// same sizes), which of the three kinds of A layer it is, or that it is a B
// layer, the layer's inner face, its start and, with a core, the clearance
// the other stack left. It gives the best value, the best mix's board count
// and, with a core, the clearance it leaves; the mix's counts on request. The
// mixes are visited in the reference's order, so ties are decided alike;
// a branch of mixes is skipped only once it fails the length or the chord
// test, which every mix below it fails as well.
//
// One memo serves one optimiser instance on one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "radial/radial_optimizer.h"

namespace millplan {

enum class LayerKind : int32_t {
  kA,                // an A layer filled from its start outward
  kCentralRow,       // A's first layer in centre mode without a core: straddles the axis
  kFirstBesideCore,  // A's first layer in centre mode with a core: measured against d_ext
  kB,                // a B layer
};

struct LayerFill {
  double value = 0.0;         // the layer's best value (0 when no mix is kept)
  int32_t boards = 0;         // boards of the best mix
  bool leaves_clear = false;  // whether the fill sets the stack's core clearance
  double clear = 0.0;         // that clearance
};

class LayerFillMemo {
 public:
  // The optimiser must be prepared; it and its job and context outlive the memo.
  explicit LayerFillMemo(const RadialOptimizer& optimizer);

  // The fill of a layer of group g. For an A layer y is yA and start yB, for
  // a B layer y is yB and start yA; other_clear is the clearance of the other
  // stack (read only with a core).
  const LayerFill& Fill(LayerKind kind, int32_t g, double y, double start, double other_clear);

  // The same fill computed afresh and not kept, for a caller that keeps
  // fills by inputs of its own; with `counts`, its best mix's counts go there.
  LayerFill Compute(LayerKind kind, int32_t g, double y, double start, double other_clear,
                    std::vector<int32_t>* counts = nullptr);
  // Only the best value of that fill.
  double Value(LayerKind kind, int32_t g, double y, double start, double other_clear) {
    return Compute(kind, g, y, start, other_clear).value;
  }

  // The best mix's counts of that fill per size of group g, size numbers
  // ascending (all zero when no mix is kept). The fills keep no counts: only
  // the stored options need them, so they are computed again from the same
  // inputs, which give the same mix, and kept for the next option that has
  // that layer.
  const std::vector<int32_t>& Counts(LayerKind kind, int32_t g, double y, double start,
                                     double other_clear);

  int64_t fills() const { return computed_; }
  int64_t evaluations() const { return evaluations_; }

 private:
  struct Size {
    int32_t w = 0;
    int32_t l = 0;
    int32_t price = 0;
    int32_t radius = 0;  // SectionRadius of its length
  };
  struct Key {
    int32_t h = 0;
    LayerKind kind = LayerKind::kA;
    double y = 0.0;
    double start = 0.0;
    double other_clear = 0.0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct KeyHash {
    size_t operator()(const Key& key) const;
  };
  // The search of one fill: the working counts and the best so far.
  struct Search;

  // The key of a fill: its inputs, without those it does not read.
  Key KeyOf(LayerKind kind, int32_t g, double y, double start, double other_clear) const;
  void Enumerate(Search& search, int32_t m, double len, double x, double value,
                 int32_t boards) const;
  void EvaluateCentralRow(Search& search) const;
  static void Keep(Search& search, double value, int32_t boards, bool is_a);
  double BoardValue(const Size& size, int32_t h, int32_t n) const;

  const RadialOptimizer& optimizer_;
  const bool has_core_;
  const double kerf_;
  const double outer_radius_;
  const double core_radius_;
  const int32_t d_ext_;
  const int32_t dh_, dw_, dl_;
  std::vector<int32_t> thickness_;        // per group
  std::vector<std::vector<Size>> sizes_;  // per group, size numbers ascending
  std::unordered_map<Key, LayerFill, KeyHash> memo_;
  std::unordered_map<Key, std::vector<int32_t>, KeyHash> mixes_;  // Counts by key
  mutable int64_t evaluations_ = 0;
  int64_t computed_ = 0;
};

}  // namespace millplan
