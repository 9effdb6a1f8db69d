// The side layer search: for every option, the stack of layers above and
// below the block (side 0) and left and right of it (side 1) whose packed
// layers are worth the most, with the test that the two sides do not meet at
// the block's corners.
#include <cmath>
#include <utility>

#include "bandsaw/band_optimizer.h"

namespace millplan {
namespace {

// The first row with boards in the innermost layer of a layout, or none.
const LayerRow* FirstBoardRow(const SideLayout& layout) {
  if (layout.empty()) return nullptr;
  for (const LayerRow& row : layout.front().rows) {
    if (row.lc_n > 0) return &row;
  }
  return nullptr;
}

const SideLayout* LayoutOf(const std::optional<SideLayout>& layout) {
  return layout ? &*layout : nullptr;
}

}  // namespace

void BandOptimizer::AllocSearch() {
  sides_.group_rows.assign(sizes_.h_count, {});
  sides_.group_layers.assign(sizes_.h_count, GroupLayers{});
  sides_.layers.clear();
}

void BandOptimizer::SearchSides(int32_t order) {
  sides_.side1_mult = 1;
  AllocSearch();
  const int32_t first = order == 0 ? 1 : 0;
  const int32_t second = 1 - first;
  for (sides_.cur_option = 0;
       sides_.cur_option < blocks_.depth && blocks_.options[sides_.cur_option].value != 0;
       ++sides_.cur_option) {
    sides_.clamp_half = 0;
    sides_.conflict_check = true;
    SearchSide(first, 2.0);
    SearchSide(second, 2.0);
    // The second side found nothing it could store beside the first: search it
    // again with its end boards held within the block's faces.
    const PlanVariant& option = blocks_.options[sides_.cur_option];
    const double clamp = second == 0 ? option.side0_clamp : option.side1_clamp;
    const double value = second == 0 ? option.side0_value : option.side1_value;
    if (clamp > 0 && value == 0) {
      sides_.conflict_check = false;
      sides_.clamp_half = static_cast<int32_t>(clamp);
      SearchSide(second, 2.0);
    }
  }
}

void BandOptimizer::SearchSidesLafet() {
  sides_.cur_option = 0;
  sides_.side1_mult = 1;
  AllocSearch();
  for (; sides_.cur_option < blocks_.depth && blocks_.options[sides_.cur_option].value != 0;
       ++sides_.cur_option) {
    const std::vector<CountRow>& widths = blocks_.options[sides_.cur_option].width_list;
    sides_.clamp_half = 0;
    sides_.conflict_check = true;
    if (!widths.empty() && widths[0].cc_n == 2) {
      // Two boards across: side 1 is packed by halves from the centre line.
      sides_.side1_mult = 2;
      SearchSide(1, 1.0);
      SearchSide(0, 2.0);
    } else {
      sides_.side1_mult = 1;
      SearchSide(0, 2.0);
      SearchSide(1, 2.0);
    }
  }
}

void BandOptimizer::SearchSide(int32_t side, double chord_factor) {
  const double f = chord_factor;
  const PlanVariant& option = CurrentOption();
  sides_.half_thick = 0.5 * option.thick_extent;
  sides_.half_width = 0.5 * option.width_extent;
  const double base = side == 1 ? sides_.half_thick : sides_.half_width;

  // Thickness groups of the sizes that fit the first layer.
  sides_.group_count = 0;
  for (int32_t hi = 0; hi < sizes_.h_count; ++hi) {
    std::vector<LayerRow>& rows = sides_.group_rows[sides_.group_count];
    rows.clear();
    for (int32_t li = 0; li < sizes_.l_count; ++li) {
      for (int32_t wi = 0; wi < sizes_.w_count; ++wi) {
        const SizeRow& size = SizeAt(hi, li, wi);
        if (!(size.sc_l > 0)) continue;
        const double y1 = static_cast<int32_t>(size.sc_h) + base + kerf_;
        const double hw = WholeHalfChord(y1, size.sc_l);
        if (static_cast<int32_t>(size.sc_w) > f * hw) continue;
        rows.push_back(LayerRow{size.sc_w, size.sc_h, size.sc_l, size.sc_stoim, size.sc_nn,
                                static_cast<int32_t>(std::floor(f * hw / size.sc_w)), 0});
      }
    }
    if (!rows.empty()) ++sides_.group_count;
  }
  if (sides_.group_count == 0) return;

  // Layer caps: how many layers of each group's first size fit, stacked alone.
  for (int32_t g = 0; g < sides_.group_count; ++g) {
    const LayerRow& first = sides_.group_rows[g][0];
    const int32_t h0 = static_cast<int32_t>(first.sc_h);
    const int32_t w0 = static_cast<int32_t>(first.sc_w);
    double y = base + kerf_;
    int32_t m = 0;
    // A board of no positive width always fits and a layer of no positive
    // thickness never moves out: such a size gets no layer rather than endless ones.
    while (w0 > 0 && h0 + kerf_ > 0 && f * WholeHalfChord(h0 + y, first.sc_l) >= w0) {
      ++m;
      y = y + h0 + kerf_;
    }
    sides_.group_layers[g] = GroupLayers{first.sc_w, first.sc_h, first.sc_l, 0, m};
  }

  sides_.side_best = 0;
  sides_.packed_layers.clear();
  const double f2 = sides_.side1_mult == 2 && side == 1 ? 1.0 : 2.0;
  EnumLayers(side, sides_.group_count - 1, f2);
}

void BandOptimizer::EnumLayers(int32_t side, int32_t g, double f2) {
  if (g >= 0) {
    GroupLayers& group = sides_.group_layers[g];
    for (group.gc_n = group.gc_max; group.gc_n >= 0; --group.gc_n) {
      // Fast engine: the leaf's stack test takes the groups from the last one
      // down, so when the groups fixed so far fail it, every leaf below fails
      // it with the same figures.
      if (engine_ == BandEngine::kFast && StackLayerCount(side, g, f2) < 0) continue;
      EnumLayers(side, g - 1, f2);
    }
    return;
  }
  if (sides_.group_count <= 0) return;
  const int32_t count = StackLayerCount(side, 0, f2);
  if (count <= 0) return;
  if (engine_ == BandEngine::kFast) {
    ValueStackFromPackings(side, count, f2);
    return;
  }
  const double base = side == 1 ? sides_.half_thick : sides_.half_width;

  // Build the layers, the thickest group next to the block.
  sides_.layers.resize(count);
  double y = base + kerf_;
  int32_t slot = 0;
  for (int32_t i = sides_.group_count - 1; i >= 0; --i) {
    const GroupLayers& group = sides_.group_layers[i];
    for (int32_t n = 0; n < group.gc_n; ++n) {
      BuildLayer(sides_.layers[slot++], i, y, f2);
      y = y + group.sc_h + kerf_;
    }
  }

  // Valuation: each layer packed in its best way.
  y = base + kerf_;
  double total = 0;
  for (LayerSlot& layer : sides_.layers) {
    total += PackLayer(side, layer, y);
    y = y + layer.h + kerf_;
  }

  if (!(total > sides_.side_best)) return;  // of equal totals the first found stays
  SideLayout layout;
  for (const LayerSlot& layer : sides_.layers) {
    layout.push_back(SideLayer{layer.h, layer.layer_best});
  }
  StoreSideLayout(side, std::move(layout), count, total);
}

int32_t BandOptimizer::StackLayerCount(int32_t side, int32_t first, double f2) const {
  // Stack test: the first size of every group must fit the group's outermost
  // layer (deliberately only the first; the layers are built from all sizes).
  double y = (side == 1 ? sides_.half_thick : sides_.half_width) + kerf_;
  int32_t count = 0;
  for (int32_t i = sides_.group_count - 1; i >= first; --i) {
    const GroupLayers& group = sides_.group_layers[i];
    const int32_t n = group.gc_n;
    if (n <= 0) continue;
    y = y + (n - 1) * kerf_ + group.sc_h * n;
    if (f2 * WholeHalfChord(y, group.sc_l) < static_cast<int32_t>(group.sc_w)) return -1;
    count += n;
    y = y + kerf_;
  }
  return count;
}

void BandOptimizer::BuildLayer(LayerSlot& layer, int32_t group, double y, double f2) {
  layer.h = sides_.group_layers[group].sc_h;
  layer.layer_rows.clear();
  layer.layer_best.clear();
  layer.layer_mark.clear();
  for (const LayerRow& row : sides_.group_rows[group]) {
    const double hw = WholeHalfChord(static_cast<int32_t>(row.sc_h) + y, row.sc_l);
    if (!(row.sc_w <= f2 * hw)) continue;
    LayerRow fitting = row;
    fitting.lc_max = static_cast<int32_t>(std::floor(f2 * hw / row.sc_w));
    fitting.lc_n = 0;
    layer.layer_rows.push_back(fitting);
    LayerRow best;
    best.sc_nn = row.sc_nn;
    best.sc_w = row.sc_w;
    best.sc_h = row.sc_h;
    layer.layer_best.push_back(best);
    LayerRow mark;
    mark.sc_nn = row.sc_nn;
    layer.layer_mark.push_back(mark);
  }
}

double BandOptimizer::PackLayer(int32_t side, LayerSlot& layer, double y) {
  if (engine_ == BandEngine::kFast) return FastPackLayer(side, layer, y);
  double best = 0;
  const int32_t last_row = static_cast<int32_t>(layer.layer_rows.size()) - 1;
  if (side == 1 && sides_.side1_mult == 2) {
    EnumHalfLayerBoards(true, last_row, layer, best, y);
  } else {
    layer.pruning = false;  // a mark left by an earlier packing bars nothing here
    EnumLayerBoards(side, last_row, layer, best, y);
  }
  return best;
}

void BandOptimizer::ValueStackFromPackings(int32_t side, int32_t count, double f2) {
  // The layers in the order the reference builds and values them; a layer is
  // built and packed only the first time its thickness and inner face occur.
  sides_.stack_packings.clear();
  double y = (side == 1 ? sides_.half_thick : sides_.half_width) + kerf_;
  double total = 0;
  for (int32_t i = sides_.group_count - 1; i >= 0; --i) {
    const GroupLayers& group = sides_.group_layers[i];
    for (int32_t n = 0; n < group.gc_n; ++n) {
      SideSearch::PackedLayer& packed = sides_.packed_layers[{group.sc_h, y}];
      if (!packed.done) {
        sides_.layers.resize(1);
        BuildLayer(sides_.layers[0], i, y, f2);
        packed.best_value = PackLayer(side, sides_.layers[0], y);
        packed.best = sides_.layers[0].layer_best;
        packed.h = sides_.layers[0].h;
        packed.done = true;
      }
      total += packed.best_value;
      sides_.stack_packings.push_back(&packed);
      y = y + group.sc_h + kerf_;
    }
  }

  if (!(total > sides_.side_best)) return;
  SideLayout layout;
  for (size_t slot = 0; slot < sides_.stack_packings.size(); ++slot) {
    layout.push_back(SideLayer{sides_.stack_packings[slot]->h, sides_.stack_packings[slot]->best});
  }
  StoreSideLayout(side, std::move(layout), count, total);
}

void BandOptimizer::StoreSideLayout(int32_t side, SideLayout layout, int32_t count, double total) {
  PlanVariant& option = CurrentOption();
  const bool test = !Lafet() && sides_.conflict_check;
  if (side == 0) {
    if (test && SidesConflict(&layout, LayoutOf(option.side1_layout), sides_.half_width + kerf_,
                              sides_.half_thick + kerf_)) {
      option.side0_clamp = option.thick_extent * 0.5;
      return;
    }
    option.side0_layout = std::move(layout);
    option.side0_layers = count;
    option.side0_value = total;
  } else {
    if (test && SidesConflict(LayoutOf(option.side0_layout), &layout, sides_.half_width + kerf_,
                              sides_.half_thick + kerf_)) {
      option.side1_clamp = option.width_extent * 0.5;
      return;
    }
    option.side1_layout = std::move(layout);
    option.side1_layers = count;
    option.side1_value = sides_.side1_mult * total;
  }
  sides_.side_best = total;
}

bool BandOptimizer::SidesConflict(const SideLayout* side0, const SideLayout* side1, double a,
                                  double b) const {
  if (side0 == nullptr || side1 == nullptr) return false;
  double fp = 0;
  double a2 = 0;
  if (const LayerRow* row = FirstBoardRow(*side0)) {
    fp = AvailableHalfWidth(row->sc_h + a, row->sc_l);
    a2 = a;
  }
  int32_t mq = 0;
  double t = 0;
  if (const LayerRow* row = FirstBoardRow(*side1)) {
    // Side 1's reach is truncated to whole millimetres, side 0's is not (deliberate).
    mq = static_cast<int32_t>(AvailableHalfWidth(row->sc_h + b, row->sc_l));
    t = sides_.half_thick;
  }
  return fp > t && mq > a2 - kerf_;
}

}  // namespace millplan
