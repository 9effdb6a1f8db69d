// A three-level table [group][layer number][size number] of size cells,
// allocated once at its full size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "radial/radial_records.h"

namespace millplan {

class CellTable {
 public:
  CellTable() = default;
  CellTable(int32_t groups, int32_t layers, int32_t sizes)
      : layers_(layers), sizes_(sizes), cells_(static_cast<size_t>(groups) * layers * sizes) {}

  SizeCell& at(int32_t g, int32_t k, int32_t m) { return cells_[Index(g, k, m)]; }
  const SizeCell& at(int32_t g, int32_t k, int32_t m) const { return cells_[Index(g, k, m)]; }

  // The first `count` cells of layer k of group g.
  std::span<SizeCell> layer(int32_t g, int32_t k, int32_t count) {
    return {cells_.data() + Index(g, k, 0), static_cast<size_t>(count)};
  }
  std::span<const SizeCell> layer(int32_t g, int32_t k, int32_t count) const {
    return {cells_.data() + Index(g, k, 0), static_cast<size_t>(count)};
  }

  size_t bytes() const { return cells_.capacity() * sizeof(SizeCell); }

 private:
  size_t Index(int32_t g, int32_t k, int32_t m) const {
    return (static_cast<size_t>(g) * layers_ + k) * sizes_ + m;
  }

  int32_t layers_ = 0;
  int32_t sizes_ = 0;
  std::vector<SizeCell> cells_;
};

}  // namespace millplan
