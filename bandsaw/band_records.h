// The records the band-saw optimiser works on: size rows, count rows of a
// block group, placement rows of a lafet block, block and plan variants, and
// the layer rows of the side search.
//
// A list of rows is a std::vector; its size is the list's row count. Member
// names follow the column names the optimiser has always used (`sc_w`,
// `cc_n`, `lc_max`, ...), so a row reads the same in every part of it.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace millplan {

// One entry of the size table: a board size that fits the log. All zero when
// no such size exists. Doubles, as the valuation reads them.
struct SizeRow {
  double sc_w = 0.0;
  double sc_h = 0.0;
  double sc_l = 0.0;
  double sc_stoim = 0.0;
  double sc_nn = 0.0;
  double sc_q = 0.0;  // 0 or 1
};

// One width (in a width list) or one thickness (in a thickness list) of a
// block group, with its count under enumeration.
struct CountRow {
  int32_t cc_value = 0;      // the width or thickness, mm
  int32_t cc_cross_min = 0;  // smallest other cross dimension of its usable sizes
  int32_t cc_max = 0;        // most boards of this value side by side
  int32_t cc_n = 0;          // the current count
  int32_t cc_index = 0;      // index into w_values or h_values
  int32_t cc_len_min = 0;    // shortest length of its usable sizes
  int32_t cc_len_max = 0;    // longest length of its usable sizes
};

// Lafet mode: one board of the block in the thickness direction, bottom face
// first. A row with thickness 0 is free.
struct PlaceRow {
  int32_t h = 0;        // thickness, mm
  int32_t l_index = 0;  // index into l_values
  int32_t h_index = 0;  // index into h_values
};

// One arrangement of the central block.
struct BlockVariant {
  std::vector<CountRow> width_list;
  std::vector<CountRow> thick_list;
  std::vector<PlaceRow> placed_list;  // lafet mode only
  double value = 0.0;                 // 0: empty entry; -1: discarded
  double thick_extent = 0.0;
  double width_extent = 0.0;
};

// Plain mode: the thicknesses shared by one width (a set over h_values
// indices), the width's index, and whether the sort has taken it.
struct MaskEntry {
  uint64_t set = 0;
  int32_t width_index = 0;
  bool taken = false;
};

// Widths and thicknesses that can be sawn together as one central block.
struct BlockGroup {
  std::vector<CountRow> width_rows;
  std::vector<CountRow> thick_rows;
};

// One size in a layer of the side search. In a stored layout only `sc_nn`,
// `sc_w`, `sc_h`, `sc_l` and `lc_n` carry meaning.
struct LayerRow {
  double sc_w = 0.0;
  double sc_h = 0.0;
  double sc_l = 0.0;
  double sc_stoim = 0.0;
  double sc_nn = 0.0;
  int32_t lc_max = 0;  // most boards of this size side by side in the layer
  int32_t lc_n = 0;    // the count under test, or the best count
};

// Per thickness group of the side search: its first size and layer counts.
struct GroupLayers {
  double sc_w = 0.0;
  double sc_h = 0.0;
  double sc_l = 0.0;
  int32_t gc_n = 0;    // current number of layers
  int32_t gc_max = 0;  // most layers that fit
};

// One layer of a stored side layout. The thickness is kept beside the rows so
// that a layer without rows still advances the stack by its thickness.
struct SideLayer {
  double h = 0.0;
  std::vector<LayerRow> rows;
};

using SideLayout = std::vector<SideLayer>;

// A chosen variant: the block fields, then the side fields of the side search.
struct PlanVariant : BlockVariant {
  std::optional<SideLayout> side0_layout;  // absent until one is stored
  int32_t side0_layers = 0;
  std::optional<SideLayout> side1_layout;
  int32_t side1_layers = 0;
  double side0_value = 0.0;  // one copy of side 0
  double side1_value = 0.0;  // one copy of side 1, times side1_mult
  double side0_clamp = 0.0;  // thick_extent x 0.5 once a better side-0 layout conflicted
  double side1_clamp = 0.0;  // width_extent x 0.5 once a better side-1 layout conflicted
};

}  // namespace millplan
