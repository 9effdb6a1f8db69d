#include "radial/stack_layout.h"

#include <bit>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace millplan {

StackLayouts::StackLayouts(const RadialOptimizer& optimizer) {
  const int32_t count = optimizer.vector_count();
  const int32_t positions = optimizer.group_count();
  const std::vector<LayerGroup>& groups = optimizer.layer_groups();
  const bool board_center = optimizer.context().board_center;
  const double kerf = optimizer.kerf();
  index_.assign(count, -1);
  // Signatures seen so far: the thicknesses in placing order and the
  // exhaustion pass relative to the layer count, as bytes.
  std::unordered_set<std::string> seen;
  std::string signature;
  struct GroupLayer {
    int32_t g;
    int32_t k;  // the layer number within its position
  };
  std::vector<GroupLayer> groups_in_order;
  for (int32_t t = 0; t < count; ++t) {
    const std::span<const int32_t> counts = optimizer.count_row(t);
    const std::span<const int32_t> order = optimizer.order_row(t);
    groups_in_order.clear();
    int32_t last_position = -1;
    for (int32_t p = positions - 1; p >= 0; --p) {
      for (int32_t k = 0; k < counts[p]; ++k) {
        groups_in_order.push_back({order[p], k});
        last_position = p;
      }
    }
    const int32_t layer_count = static_cast<int32_t>(groups_in_order.size());
    // The cursor ends in the pass of a last layer at position 0, otherwise
    // one pass later, when it finds nothing more.
    const int32_t exhausted_after = last_position == 0 ? layer_count : layer_count + 1;

    signature.clear();
    const int32_t tail = exhausted_after - layer_count;
    signature.append(reinterpret_cast<const char*>(&tail), sizeof tail);
    for (const GroupLayer& layer : groups_in_order) {
      signature.append(reinterpret_cast<const char*>(&groups[layer.g].g_h), sizeof(int32_t));
    }
    if (!seen.insert(signature).second) continue;

    index_[t] = static_cast<int32_t>(distinct_.size());
    distinct_.push_back(t);
    first_layer_.push_back(static_cast<int32_t>(layers_.size()));
    exhausted_after_.push_back(exhausted_after);
    inner_flagged_.push_back(layer_count > 0 && groups[groups_in_order[0].g].g_q == 1);
    const int32_t inner_h = layer_count > 0 ? groups[groups_in_order[0].g].g_h : 0;
    double y = board_center ? -0.5 * inner_h : kerf * 0.5;
    for (const auto [g, k] : groups_in_order) {
      const int32_t h = groups[g].g_h;
      const SizeCell& first = optimizer.cells_a().at(g, 0, 0);
      faces_.push_back(y);
      layers_.push_back({g, k, h, first.c_w,
                         RadialOptimizer::CircleHalfChord(optimizer.SectionRadius(first.c_l),
                                                          h + y)});
      y = y + (kerf + h);
    }
    faces_.push_back(y);
  }
  first_layer_.push_back(static_cast<int32_t>(layers_.size()));

  std::unordered_map<uint64_t, int32_t> numbers;
  face_numbers_.reserve(faces_.size());
  for (const double face : faces_) {
    const auto [it, added] = numbers.try_emplace(std::bit_cast<uint64_t>(face), distinct_faces_);
    if (added) ++distinct_faces_;
    face_numbers_.push_back(it->second);
  }
}

}  // namespace millplan
