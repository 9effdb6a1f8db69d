// Packing of one side layer: every combination of board counts of its sizes,
// placed across the chord and kept when it is worth more than the best so far.
#include <algorithm>
#include <cmath>

#include "bandsaw/band_optimizer.h"

namespace millplan {
namespace {

void KeepAsBest(const std::vector<LayerRow>& rows, std::vector<LayerRow>& best) {
  for (size_t i = 0; i < rows.size(); ++i) {
    best[i].lc_n = rows[i].lc_n;
    best[i].sc_w = rows[i].sc_w;
    best[i].sc_h = rows[i].sc_h;
    best[i].sc_l = rows[i].sc_l;
  }
}

}  // namespace

void BandOptimizer::EnumLayerBoards(int32_t& prune, int32_t side, int32_t r, LayerSlot& layer,
                                    double& best_value, double y) {
  std::vector<LayerRow>& rows = layer.layer_rows;
  if (r >= 0) {
    LayerRow& row = rows[r];
    for (row.lc_n = 0; row.lc_n <= row.lc_max; ++row.lc_n) {
      EnumLayerBoards(prune, side, r - 1, layer, best_value, y);
    }
    return;
  }

  // After a rejection, skip every combination with at least as many boards of
  // each size as the rejected one, until one has fewer of a size it used.
  std::vector<LayerRow>& mark = layer.layer_mark;
  if (prune == 1) {
    bool fewer = false;
    for (size_t i = 0; i < rows.size() && !fewer; ++i) {
      fewer = mark[i].lc_n > 0 && mark[i].lc_n > rows[i].lc_n;
    }
    if (!fewer) return;
    prune = 0;
  }
  auto reject = [&] {
    prune = 1;
    for (size_t i = 0; i < rows.size(); ++i) mark[i].lc_n = rows[i].lc_n;
  };

  // Boards go alternately to the two ends of the chord, working inward.
  const TaskRow& task = context->task;
  double left = 0;
  double right = 0;
  double value = 0;
  double used = 0;
  int32_t board = 0;
  for (const LayerRow& row : rows) {
    const double w = row.sc_w;
    const double z = row.sc_h + y;
    const double len = row.sc_l;
    for (int32_t n = 0; n < row.lc_n; ++n, ++board) {
      if (board == 0) {
        const double hw = AvailableHalfWidth(z, len);
        if (conflict_check) {
          if (2 * hw < w) return;
          left = -hw + w + kerf;
        } else {
          // Clamped retry: the end boards stay within the block's faces.
          const double end = std::max(-static_cast<double>(clamp_half), -hw);
          if (2 * std::fabs(end) < w) return reject();
          left = end + w + kerf;
        }
      } else if (board == 1) {
        right = AvailableHalfWidth(z, len);
        if (!conflict_check) right = std::min(right, static_cast<double>(clamp_half));
        if (right - w < left) return reject();
        right = right - w - kerf;
      } else if (board % 2 == 0) {
        if (right - w < left || !CornerInside(right, z, len)) return reject();
        right = right - w - kerf;
      } else {
        if (right < w + left || !CornerInside(left, z, len)) return reject();
        left = left + w + kerf;
      }
      value += (len + task.dl) * (row.sc_h + task.dh) * (w + task.dw) * row.sc_stoim;
      used = used + kerf + w;
    }
  }

  if (!(value > best_value)) return;  // of equal values the first stays
  // Lafet side 1: the layer is no wider than the block it flanks.
  if (Lafet() && side == 1 && !(used - kerf <= CurrentOption().width_extent)) return;
  best_value = value;
  KeepAsBest(rows, layer.layer_best);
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

  // Boards in a row from half a kerf off the centre line outward, each
  // strictly inside the half-chord of its own length.
  double used = 0;
  double value = 0;
  bool first = true;
  for (int32_t i = static_cast<int32_t>(rows.size()) - 1; i >= 0; --i) {
    const LayerRow& row = rows[i];
    const double hw = AvailableHalfWidth(row.sc_h + y, row.sc_l);
    for (int32_t n = 0; n < row.lc_n; ++n) {
      used = used + (first ? kerf * 0.5 : kerf) + row.sc_w;
      first = false;
      if (used >= hw) return;
      // Deliberately without the task's allowances, unlike the full-chord packing.
      value += row.sc_h * row.sc_w * row.sc_l * row.sc_stoim;
    }
  }

  if (!(value > best_value)) return;
  if (width_limit && !(used <= CurrentOption().width_extent * 0.5)) return;
  best_value = value;
  KeepAsBest(rows, layer.layer_best);
}

}  // namespace millplan
