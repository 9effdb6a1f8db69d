// Packing of one side layer: every combination of board counts of its sizes,
// placed across the chord and kept when it is worth more than the best so far.
#include <algorithm>
#include <cmath>

#include "bandsaw/band_optimizer.h"

namespace millplan {

void BandOptimizer::KeepAsBest(const std::vector<LayerRow>& rows, std::vector<LayerRow>& best) {
  for (size_t i = 0; i < rows.size(); ++i) {
    best[i].lc_n = rows[i].lc_n;
    best[i].sc_w = rows[i].sc_w;
    best[i].sc_h = rows[i].sc_h;
    best[i].sc_l = rows[i].sc_l;
  }
}

void BandOptimizer::EnumLayerBoards(int32_t side, int32_t r, LayerSlot& layer, double& best_value,
                                    double y) {
  std::vector<LayerRow>& rows = layer.layer_rows;
  if (r >= 0) {
    LayerRow& row = rows[r];
    for (row.lc_n = 0; row.lc_n <= row.lc_max; ++row.lc_n) {
      EnumLayerBoards(side, r - 1, layer, best_value, y);
    }
    return;
  }

  // After a rejection, skip every combination with at least as many boards of
  // each size as the rejected one, until one has fewer of a size it used.
  std::vector<LayerRow>& mark = layer.layer_mark;
  if (layer.pruning) {
    bool fewer = false;
    for (size_t i = 0; i < rows.size() && !fewer; ++i) {
      fewer = mark[i].lc_n > 0 && mark[i].lc_n > rows[i].lc_n;
    }
    if (!fewer) return;
    layer.pruning = false;
  }
  auto reject = [&] {
    layer.pruning = true;
    for (size_t i = 0; i < rows.size(); ++i) mark[i].lc_n = rows[i].lc_n;
  };

  ChordPlacement at;
  for (const LayerRow& row : rows) {
    for (int32_t n = 0; n < row.lc_n; ++n) {
      const Placement placed = PlaceBoard(at, row, y);
      if (placed == Placement::kDropped) return;
      if (placed == Placement::kRejected) return reject();
    }
  }

  if (!(at.value > best_value)) return;  // of equal values the first stays
  if (!ChordWidthAllowed(side, at)) return;
  best_value = at.value;
  KeepAsBest(rows, layer.layer_best);
}

BandOptimizer::Placement BandOptimizer::PlaceBoard(ChordPlacement& at, const LayerRow& row,
                                                   double y) const {
  // Boards go alternately to the two ends of the chord, working inward.
  const TaskRow& task = input_->task;
  const double w = row.sc_w;
  const double z = row.sc_h + y;
  const double len = row.sc_l;
  if (at.board == 0) {
    const double hw = AvailableHalfWidth(z, len);
    if (sides_.conflict_check) {
      if (2 * hw < w) return Placement::kDropped;
      at.left = -hw + w + kerf_;
    } else {
      // Clamped retry: the end boards stay within the block's faces.
      const double end = std::max(-static_cast<double>(sides_.clamp_half), -hw);
      if (2 * std::fabs(end) < w) return Placement::kRejected;
      at.left = end + w + kerf_;
    }
  } else if (at.board == 1) {
    at.right = AvailableHalfWidth(z, len);
    if (!sides_.conflict_check) {
      at.right = std::min(at.right, static_cast<double>(sides_.clamp_half));
    }
    if (at.right - w < at.left) return Placement::kRejected;
    at.right = at.right - w - kerf_;
  } else if (at.board % 2 == 0) {
    if (at.right - w < at.left || !CornerInside(at.right, z, len)) return Placement::kRejected;
    at.right = at.right - w - kerf_;
  } else {
    if (at.right < w + at.left || !CornerInside(at.left, z, len)) return Placement::kRejected;
    at.left = at.left + w + kerf_;
  }
  at.value += (len + task.dl) * (row.sc_h + task.dh) * (w + task.dw) * row.sc_stoim;
  at.used = at.used + kerf_ + w;
  ++at.board;
  return Placement::kPlaced;
}

bool BandOptimizer::ChordWidthAllowed(int32_t side, const ChordPlacement& at) const {
  // Lafet side 1: the layer is no wider than the block it flanks.
  return !(Lafet() && side == 1) ||
         at.used - kerf_ <= blocks_.options[sides_.cur_option].width_extent;
}

void BandOptimizer::EnumHalfLayerBoards(bool width_limit, int32_t r, LayerSlot& layer,
                                        double& best_value, double y) {
  std::vector<LayerRow>& rows = layer.layer_rows;
  if (r >= 0) {
    LayerRow& row = rows[r];
    for (row.lc_n = row.lc_max; row.lc_n >= 0; --row.lc_n) {
      EnumHalfLayerBoards(width_limit, r - 1, layer, best_value, y);
    }
    return;
  }

  HalfPlacement at;
  for (int32_t i = static_cast<int32_t>(rows.size()) - 1; i >= 0; --i) {
    const LayerRow& row = rows[i];
    const double hw = AvailableHalfWidth(row.sc_h + y, row.sc_l);
    for (int32_t n = 0; n < row.lc_n; ++n) {
      if (!PlaceHalfBoard(at, row, hw)) return;
    }
  }

  if (!(at.value > best_value)) return;
  if (width_limit && !(at.used <= CurrentOption().width_extent * 0.5)) return;
  best_value = at.value;
  KeepAsBest(rows, layer.layer_best);
}

bool BandOptimizer::PlaceHalfBoard(HalfPlacement& at, const LayerRow& row, double hw) const {
  // Boards in a row from half a kerf off the centre line outward, each
  // strictly inside the half-chord of its own length.
  at.used = at.used + (at.first ? kerf_ * 0.5 : kerf_) + row.sc_w;
  at.first = false;
  if (at.used >= hw) return false;
  // Deliberately without the task's allowances, unlike the full-chord packing.
  at.value += row.sc_h * row.sc_w * row.sc_l * row.sc_stoim;
  return true;
}

}  // namespace millplan
