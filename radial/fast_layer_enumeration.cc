// The fast layer-count enumeration: the vectors EnumerateLayers stores, in
// the same order, with the same stop at the combination limit.
//
// The levels of CountLevel fix the counts from the last position down, and
// the placement test reads the positions in that same order: the depth sum
// and the layers' placement of the positions fixed so far are the same for
// every combination below. They are carried down the levels, computed with
// the same operations in the same order, and a combination whose fixed
// positions already fail either test is not descended into; every vector
// below it would be rejected, and a rejected vector changes nothing.
#include "radial/radial_optimizer.h"

namespace millplan {

struct RadialOptimizer::Placement {
  double depth_limit = 0.0;  // outer_radius - y0
  double acc = 0.0;          // depth of the layers so far
  double y = 0.0;            // inner face of the next layer
  double e = 0.0;            // start of the next layer's first board
  bool first = true;         // no layer placed yet
};

void RadialOptimizer::EnumerateLayersFast() {
  if (group_count_ == 0) return;
  const int32_t n = group_count_;
  core_clear_a_ = core_clear_b_ = core_radius_;
  // With a central row the first layer straddles the axis, whatever its count.
  const double y0 = board_center() ? -0.5 * layer_groups_[group_pos_[n - 1]].g_h : kerf_ * 0.5;
  Placement start;
  start.depth_limit = outer_radius_ - y0;
  start.y = y0;
  start.e = y0;
  CountLevelFast(n - 1, start);
  AddReorderedVectors();
  ReleaseSpareVectorRows();
}

void RadialOptimizer::CountLevelFast(int32_t i, const Placement& outer) {
  if (i < 0) {
    StoreVector();
    return;
  }
  const int32_t g = group_pos_[i];
  LayerGroup& group = layer_groups_[g];
  const int32_t h = group.g_h;
  for (group.g_layers = 0; group.g_layers <= group.g_layers_max; ++group.g_layers) {
    const int32_t c = group.g_layers;
    Placement here = outer;
    bool fits = true;
    if (c != 0) {
      // The depth test's term for this position; the kerfs between groups
      // are not counted (as in PlacementTest).
      here.acc = here.acc + (static_cast<double>(h * c) + (c - 1) * kerf_);
      fits = !(here.acc >= here.depth_limit);
    }
    for (int32_t k = 0; k < c && fits; ++k) {
      const SizeCell& cell = cells_a_.at(g, k, 0);
      const double half = CircleHalfChord(SectionRadius(cell.c_l), h + here.y);
      if (has_core()) {
        const double start = CoreStartA(here.e, here.y, h);
        fits = !(cell.c_w + start > half);
      } else if (here.first && board_center()) {
        fits = !(cell.c_w > 2 * half);
        here.first = false;
      } else {
        fits = !(cell.c_w + here.e > half);
      }
      here.e = here.e + (min_thickness_ + kerf_);
      here.y = here.y + (h + kerf_);
    }
    if (fits) CountLevelFast(i - 1, here);
    if (combination_limit_reached_) return;
  }
}

}  // namespace millplan
