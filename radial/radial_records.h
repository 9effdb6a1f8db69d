// The fixed-length records of the radial optimiser: a thickness group, one size
// cell of a layer, and an entry of the order list. Every column is a 32-bit
// integer, as the search reads and writes them; only the entries of the count
// vectors' rows are narrower, and are widened wherever they are read.
#pragma once

#include <cstdint>

namespace millplan {

// One thickness of the task, or one half of a split thickness.
struct LayerGroup {
  int32_t g_h = 0;           // board thickness, mm
  int32_t g_layers_max = 0;  // most layers of this thickness in one stack
  int32_t g_layers = 0;      // current layer count: the variable of the enumeration
  int32_t g_sizes = 0;       // usable sizes of this thickness
  int32_t g_q = 0;           // `q` flag (0 or 1) of the thickness's first usable size
  int32_t g_split = 0;       // 1 for the added half of a split thickness

  friend bool operator==(const LayerGroup&, const LayerGroup&) = default;
};

// One size of one layer of a group.
struct SizeCell {
  int32_t c_w = 0;      // width, mm
  int32_t c_l = 0;      // length, mm
  int32_t c_price = 0;  // price in hundredths, rounded up
  int32_t c_fit = 0;    // most boards of this width the layer's room takes (may be negative)
  int32_t c_count = 0;  // boards of this size in the layer
  int32_t c_nn = 0;     // size id `nn`
};

// One position of the order list: a thickness, or the marked added half of a
// split thickness (w and w1 then 0).
struct OrderEntry {
  int32_t h = 0;
  int32_t w = 0;
  int32_t w1 = 0;
  int32_t split_mark = 0;

  friend bool operator==(const OrderEntry&, const OrderEntry&) = default;
};

// One entry of a count vector's rows: a layer count or a group. There are
// about a million vectors at the largest logs; 16 bits halve their rows
// (the enumeration checks every entry it stores).
using VectorEntry = int16_t;

}  // namespace millplan
