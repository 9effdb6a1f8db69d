// Walks the layers of one stack in placing order: from the innermost position
// (the last) out to position 0, each position giving as many layers as its
// count, numbered 0, 1, ... within the position.
#pragma once

#include <cstdint>
#include <span>

namespace millplan {

class LayerCursor {
 public:
  explicit LayerCursor(int32_t position_count) : pos_(position_count - 1) {}

  // The next layer: its position and its number within the position. False
  // when the stack is exhausted (and from then on).
  bool Next(std::span<const int32_t> counts, int32_t& position, int32_t& layer) {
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

}  // namespace millplan
