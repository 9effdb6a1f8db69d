// The layers of the stored count vectors laid out once, in placing order,
// for the fast pair search: each layer's group, number, thickness, first size
// and the half-chord its first size meets, and the inner face of each layer.
// Only the vectors that stand for others (below) are laid out; the rest are
// only compared, so that the layout takes room for the distinct stacks alone.
//
// What a vector does as a stack depends only on the thicknesses of its layers
// in placing order and on whether its last layer sits at position 0 (its
// cursor is then exhausted one pass earlier): the groups of one thickness
// (the two halves of a split thickness) hold the same sizes. Vectors that
// agree in both are *alike*; the first of them stands for the others.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "radial/radial_optimizer.h"

namespace millplan {

// 16 bits a field keep a layer in 16 bytes (the layout and the tree of B
// stacks hold one per layer). Every value fits for a task within the input
// limits: groups and layer numbers as the count vectors hold them (16 bits),
// thicknesses and widths of at most 1000 mm; StackLayerField checks each.
struct StackLayer {
  int16_t g = 0;      // group
  int16_t k = 0;      // layer number within its position
  int16_t h = 0;      // thickness
  int16_t w = 0;      // width of the group's first size
  double half = 0.0;  // half-chord at the layer's outer face for the first size's length
};

// The value as a StackLayer field; std::length_error naming the field and
// the value when it does not fit 16 bits.
int16_t StackLayerField(int32_t value, const char* name);

class StackLayouts {
 public:
  // Lays out the distinct vectors among 0 ... vector_count - 1 of an
  // optimiser after EnumerateLayers. on_distinct, when given, gets the
  // distinct vectors before they are laid out: from then on only their rows
  // are read. Throws std::length_error when a group, layer number,
  // thickness or width does not fit a StackLayer.
  explicit StackLayouts(const RadialOptimizer& optimizer,
                        const std::function<void(const std::vector<int32_t>&)>& on_distinct = {});

  // Every accessor below takes a distinct vector t.
  std::span<const StackLayer> layers(int32_t t) const {
    const int32_t s = index_[t];
    return {layers_.data() + first_layer_[s],
            static_cast<size_t>(first_layer_[s + 1] - first_layer_[s])};
  }
  // Inner face of each layer and, last, where a further layer would start:
  // layer count + 1 offsets, from the stack's start offset on.
  std::span<const double> faces(int32_t t) const {
    const int32_t s = index_[t];
    return {faces_.data() + first_layer_[s] + s,
            static_cast<size_t>(first_layer_[s + 1] - first_layer_[s] + 1)};
  }
  // The same offsets as dense numbers: equal offsets (to the bit) share a number.
  std::span<const int32_t> face_numbers(int32_t t) const {
    const int32_t s = index_[t];
    return {face_numbers_.data() + first_layer_[s] + s,
            static_cast<size_t>(first_layer_[s + 1] - first_layer_[s] + 1)};
  }
  int32_t distinct_faces() const { return distinct_faces_; }
  // Where vector t's layers start among the layers laid out.
  int32_t first_layer(int32_t t) const { return first_layer_[index_[t]]; }
  int32_t total_layers() const { return static_cast<int32_t>(layers_.size()); }
  // The pass after which the stack's cursor is exhausted.
  int32_t exhausted_after(int32_t t) const { return exhausted_after_[index_[t]]; }
  // Whether the innermost layer's thickness is flagged `q`.
  bool inner_flagged(int32_t t) const { return inner_flagged_[index_[t]] != 0; }
  // The vectors that no earlier vector is alike to, ascending.
  const std::vector<int32_t>& distinct() const { return distinct_; }

 private:
  std::vector<int32_t> index_;  // per vector: its place among the distinct ones, or -1
  std::vector<StackLayer> layers_;
  std::vector<double> faces_;
  std::vector<int32_t> face_numbers_;
  int32_t distinct_faces_ = 0;
  std::vector<int32_t> first_layer_;  // per distinct vector, its first layer; one more at the end
  std::vector<int32_t> exhausted_after_;
  std::vector<uint8_t> inner_flagged_;
  std::vector<int32_t> distinct_;
};

}  // namespace millplan
