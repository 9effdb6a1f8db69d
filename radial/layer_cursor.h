// Walks the layers of one stack in placing order: from the innermost position
// (the last) out to position 0, each position giving as many layers as its
// count, numbered 0, 1, ... within the position.
#pragma once

#include <cstdint>
#include <span>

#include "radial/radial_records.h"

namespace millplan {

class LayerCursor {
 public:
  explicit LayerCursor(int32_t position_count) : pos_(position_count - 1) {}

  // The next layer: its position and its number within the position. False
  // when the stack is exhausted (and from then on).
  bool Next(std::span<const VectorEntry> counts, int32_t& position, int32_t& layer) {
    if (pos_ < 0) return false;
    int32_t p = pos_;
    // Position 0 ends the search whatever it holds.
    while (p > 0 && counts[p] == 0) --p;
    if (counts[p] == 0) {
      pos_ = -1;
      return false;
    }
    position = p;
    layer = run_ - 1;
    if (run_ >= counts[p]) {
      pos_ = p - 1;
      run_ = 1;
    } else {
      ++run_;
    }
    return true;
  }

  bool exhausted() const { return pos_ < 0; }

 private:
  int32_t pos_;
  int32_t run_ = 1;
};

// Walks two stacks the way they are laid out: in passes, the next layer of A
// then the next layer of B, until both are exhausted. on_a and on_b get a
// layer's position and number and return false to stop the walk; end_of_pass
// runs after every pass that leaves a stack unfinished and may stop it too.
// Returns whether the walk reached the end of both stacks.
template <typename OnA, typename OnB, typename EndOfPass>
bool WalkInterleaved(int32_t position_count, std::span<const VectorEntry> counts_a,
                     std::span<const VectorEntry> counts_b, OnA on_a, OnB on_b,
                     EndOfPass end_of_pass) {
  LayerCursor cursor_a(position_count);
  LayerCursor cursor_b(position_count);
  int32_t p = 0;
  int32_t k = 0;
  for (;;) {
    if (cursor_a.Next(counts_a, p, k) && !on_a(p, k)) return false;
    if (cursor_b.Next(counts_b, p, k) && !on_b(p, k)) return false;
    if (cursor_a.exhausted() && cursor_b.exhausted()) return true;
    if (!end_of_pass()) return false;
  }
}

}  // namespace millplan
