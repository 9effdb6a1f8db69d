// The tests' hold on the band-saw optimiser: its single steps and the state
// each phase leaves, which the optimiser keeps to itself for everyone else.
// The fields keep the optimiser's names, so a test reads as the steps do.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "bandsaw/band_optimizer.h"

namespace millplan {

class BandOptimizerPeer {
 public:
  using LayerSlot = BandOptimizer::LayerSlot;

  explicit BandOptimizerPeer(BandOptimizer& optimizer)
      : o_(optimizer),
        engine(optimizer.engine_),
        h_values(optimizer.sizes_.h_values),
        w_values(optimizer.sizes_.w_values),
        l_values(optimizer.sizes_.l_values),
        h_count(optimizer.sizes_.h_count),
        w_count(optimizer.sizes_.w_count),
        l_count(optimizer.sizes_.l_count),
        size_table(optimizer.sizes_.size_table),
        usable_count(optimizer.sizes_.usable_count),
        budget(optimizer.sizes_.budget),
        depth(optimizer.blocks_.depth),
        groups(optimizer.blocks_.groups),
        width_rows(optimizer.blocks_.width_rows),
        thick_rows(optimizer.blocks_.thick_rows),
        thick_work(optimizer.blocks_.thick_work),
        placed_rows(optimizer.blocks_.placed_rows),
        kept(optimizer.blocks_.kept),
        kept_found(optimizer.blocks_.kept_found),
        pool(optimizer.blocks_.pool),
        options(optimizer.blocks_.options),
        side1_mult(optimizer.sides_.side1_mult),
        side_best(optimizer.sides_.side_best),
        cur_option(optimizer.sides_.cur_option),
        conflict_check(optimizer.sides_.conflict_check),
        clamp_half(optimizer.sides_.clamp_half),
        half_thick(optimizer.sides_.half_thick) {}

  // Prepare and its geometry.
  void Prepare() { o_.Prepare(); }
  int32_t UsableLength(double x, double y) const { return o_.UsableLength(x, y); }
  int32_t HalfChord(double a, double len) const { return o_.HalfChord(a, len); }
  double RadiusExact(double len) const { return o_.RadiusExact(len); }
  double AvailableHalfWidth(double a, double len) const { return o_.AvailableHalfWidth(a, len); }

  // The block enumeration.
  void BuildPlainGroups() { o_.BuildPlainGroups(); }
  void BuildLafetGroups() { o_.BuildLafetGroups(); }
  void SetThicknessLimits() { o_.SetThicknessLimits(); }
  void SetWidthLimits() { o_.SetWidthLimits(); }
  void EnumerateGroup(const BlockGroup& group) { o_.EnumerateGroup(group); }
  void EnumThicknesses(int32_t row, double x) { o_.EnumThicknesses(row, x); }
  void EnumLafetThicknesses(int32_t row, double x) { o_.EnumLafetThicknesses(row, x); }
  void OfferVariant(double value, double thick_extent, double width_extent) {
    o_.OfferVariant(value, thick_extent, width_extent);
  }
  double ListExtent(const std::vector<CountRow>& rows) const { return o_.ListExtent(rows); }
  void RemoveDuplicates() { o_.RemoveDuplicates(); }
  int32_t ChooseOptions() { return o_.ChooseOptions(); }

  // The side search and the packing of its layers.
  void AllocSearch() { o_.AllocSearch(); }
  void SearchSide(int32_t side, double chord_factor) { o_.SearchSide(side, chord_factor); }
  bool SidesConflict(const SideLayout* side0, const SideLayout* side1, double a, double b) const {
    return o_.SidesConflict(side0, side1, a, b);
  }
  double PackLayer(int32_t side, LayerSlot& layer, double y) {
    return o_.PackLayer(side, layer, y);
  }
  void EnumLayerBoards(int32_t side, int32_t r, LayerSlot& layer, double& best_value, double y) {
    o_.EnumLayerBoards(side, r, layer, best_value, y);
  }
  void EnumHalfLayerBoards(bool width_limit, int32_t r, LayerSlot& layer, double& best_value,
                           double y) {
    o_.EnumHalfLayerBoards(width_limit, r, layer, best_value, y);
  }

  // The rows of one side of an option.
  void WriteSideBoards(JobResult& result, int32_t k, int32_t side, int32_t i) const {
    o_.WriteSideBoards(result, k, side, i);
  }

 private:
  BandOptimizer& o_;

 public:
  // Set-up.
  BandEngine& engine;
  // Prepare.
  std::vector<int32_t>& h_values;
  std::vector<int32_t>& w_values;
  std::vector<int32_t>& l_values;
  int32_t& h_count;
  int32_t& w_count;
  int32_t& l_count;
  std::vector<SizeRow>& size_table;
  int32_t& usable_count;
  int32_t& budget;
  // The block enumeration.
  int32_t& depth;
  std::vector<BlockGroup>& groups;
  std::vector<CountRow>& width_rows;
  std::vector<CountRow>& thick_rows;
  std::vector<CountRow>& thick_work;
  std::vector<PlaceRow>& placed_rows;
  std::vector<BlockVariant>& kept;
  int32_t& kept_found;
  std::vector<BlockVariant>& pool;
  std::vector<PlanVariant>& options;
  // The side search.
  int32_t& side1_mult;
  double& side_best;
  int32_t& cur_option;
  bool& conflict_check;
  int32_t& clamp_half;
  double& half_thick;
};

}  // namespace millplan
