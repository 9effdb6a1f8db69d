// The output of one option: one row of `moving` per board (two per side
// board, four per half-packed lafet side-1 board), positions in
// half-millimetres, the vertical axis along the block's widths.
#include <algorithm>
#include <cmath>

#include "bandsaw/band_optimizer.h"

namespace millplan {
namespace {

// Conversions to the row's integers truncate toward zero.
int32_t Half(double v) { return static_cast<int32_t>(v); }

constexpr double kNoLowerLimit = -2147483648.0;

}  // namespace

void BandOptimizer::WriteBlockBoards(JobResult& result, int32_t k, int32_t i) const {
  const PlanVariant& option = blocks_.options[i];
  if (option.value <= -1 || option.width_list.empty()) return;
  const int32_t d_main = 2 * job_->d_main;
  double g = 0.5 * option.width_extent;  // upper edge of the next board
  const double e0 = -0.5 * option.thick_extent;
  for (const CountRow& width : option.width_list) {
    for (int32_t n = 0; n < width.cc_n; ++n) {
      const int32_t topx = Half(2 * g);
      double e = e0;
      if (!Lafet()) {
        for (const CountRow& thickness : option.thick_list) {
          const SizeRow& size =
              SizeAt(thickness.cc_index, LongestLengthIndex(thickness.cc_index, width.cc_index),
                     width.cc_index);
          for (int32_t b = 0; b < thickness.cc_n; ++b) {
            result.Add(static_cast<int32_t>(size.sc_nn), d_main, topx, Half(2 * e), true, k);
            e = e + thickness.cc_value + kerf_;
          }
        }
      } else if (!option.placed_list.empty() && option.placed_list[0].h != 0) {
        for (const PlaceRow& place : option.placed_list) {
          if (place.h == 0) break;
          const SizeRow& size = SizeAt(place.h_index, place.l_index, width.cc_index);
          result.Add(static_cast<int32_t>(size.sc_nn), d_main, topx, Half(2 * e), true, k);
          e = e + place.h + kerf_;
        }
      }
      g = g - (width.cc_value + kerf_);
    }
  }
}

void BandOptimizer::WriteSideBoards(JobResult& result, int32_t k, int32_t side, int32_t i) const {
  const PlanVariant& option = blocks_.options[i];
  const std::optional<SideLayout>& layout = side == 0 ? option.side0_layout : option.side1_layout;
  if (!layout) return;
  const int32_t across = option.width_list.empty() ? 0 : option.width_list[0].cc_n;
  if (Lafet() && side == 1 && across == 2) {
    WriteHalfLayerBoards(result, k, option);
    return;
  }
  // Lafet, one board across: the first board keeps within the block's width
  // (the second is deliberately not held), and further boards alternate from
  // the left end.
  const bool lafet_single = Lafet() && side == 1 && across == 1;
  const double half_width = 0.5 * option.width_extent;
  const int32_t d_main = 2 * job_->d_main;
  double y0 = (side == 0 ? half_width : 0.5 * option.thick_extent) + kerf_;
  const double clamp = side == 0 ? option.side0_clamp : option.side1_clamp;
  const double lower = clamp != 0 ? -clamp : kNoLowerLimit;

  for (const SideLayer& layer : *layout) {
    double left = 0;
    double right = 0;
    int32_t board = 0;
    for (const LayerRow& row : layer.rows) {
      const double w = row.sc_w;
      const double h = row.sc_h;
      const double hw = AvailableHalfWidth(h + y0, row.sc_l);
      for (int32_t n = 0; n < row.lc_n; ++n, ++board) {
        double x = 0;  // the board's lower coordinate along the chord
        if (board == 0) {
          left = std::max(lower, -hw);
          if (lafet_single && std::fabs(left) > half_width) left = -half_width;
          x = left;
          left = left + w + kerf_;
        } else if (board == 1) {
          // The right end at the half-chord truncated to whole millimetres
          // (deliberate: the packing placed it at the exact half-chord).
          right = std::min(-lower, std::trunc(hw));
          x = right - w;
          right = right - w - kerf_;
        } else if ((board % 2 == 1) != lafet_single) {
          x = left;
          left = left + w + kerf_;
        } else {
          x = right - w;
          right = right - w - kerf_;
        }
        const int32_t nn_mov = static_cast<int32_t>(row.sc_nn);
        if (side == 0) {
          result.Add(nn_mov, d_main, Half(2 * (h + y0)), Half(2 * x), false, k);
          result.Add(nn_mov, d_main, Half(-2 * y0), Half(2 * x), false, k);
        } else {
          result.Add(nn_mov, d_main, Half(-2 * x), Half(2 * y0), true, k);
          result.Add(nn_mov, d_main, Half(-2 * x), Half(-2 * (y0 + h)), true, k);
        }
      }
    }
    y0 = y0 + layer.h + kerf_;
  }
}

void BandOptimizer::WriteHalfLayerBoards(JobResult& result, int32_t k,
                                         const PlanVariant& option) const {
  const int32_t d_main = 2 * job_->d_main;
  double y0 = 0.5 * option.thick_extent + kerf_;
  for (const SideLayer& layer : *option.side1_layout) {
    double p = 0.5 * kerf_;  // the other half of the central kerf is the mirror's
    for (auto row = layer.rows.rbegin(); row != layer.rows.rend(); ++row) {
      const double w = row->sc_w;
      const double h = row->sc_h;
      const int32_t nn_mov = static_cast<int32_t>(row->sc_nn);
      for (int32_t n = 0; n < row->lc_n; ++n) {
        const int32_t inner = Half(-2 * p);
        const int32_t outer = Half(std::ceil(2 * (w + p)));
        const int32_t right = Half(2 * y0);
        const int32_t left = Half(-2 * (h + y0));
        result.Add(nn_mov, d_main, inner, right, true, k);
        result.Add(nn_mov, d_main, outer, right, true, k);
        result.Add(nn_mov, d_main, outer, left, true, k);
        result.Add(nn_mov, d_main, inner, left, true, k);
        p = p + w + kerf_;
      }
    }
    y0 = y0 + layer.h + kerf_;
  }
}

}  // namespace millplan
