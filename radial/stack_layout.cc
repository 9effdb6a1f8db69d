#include "radial/stack_layout.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace millplan {

namespace {

// The signatures of the vectors laid out so far, end to end, each as its
// length, then its exhaustion pass relative to its layer count, then its
// thicknesses in placing order; a set of where they start.
class Signatures {
 public:
  Signatures() : seen_(0, Hash{&data_}, Equal{&data_}) {}

  // Adds the signature unless an equal one is there; whether it was added.
  bool Add(int32_t tail, std::span<const int32_t> thicknesses) {
    const int32_t at = static_cast<int32_t>(data_.size());
    data_.push_back(static_cast<int32_t>(thicknesses.size()));
    data_.push_back(tail);
    data_.insert(data_.end(), thicknesses.begin(), thicknesses.end());
    if (seen_.insert(at).second) return true;
    data_.resize(at);
    return false;
  }

 private:
  struct Hash {
    const std::vector<int32_t>* data;
    size_t operator()(int32_t at) const {
      uint64_t hash = 0xCBF29CE484222325ull;
      for (int32_t i = at; i < at + 2 + (*data)[at]; ++i) {
        hash = (hash ^ static_cast<uint32_t>((*data)[i])) * 0x100000001B3ull;
      }
      return static_cast<size_t>(hash ^ (hash >> 29));
    }
  };
  struct Equal {
    const std::vector<int32_t>* data;
    bool operator()(int32_t x, int32_t y) const {
      const auto first = data->begin();
      return std::equal(first + x, first + x + 2 + (*data)[x], first + y,
                        first + y + 2 + (*data)[y]);
    }
  };
  std::vector<int32_t> data_;
  std::unordered_set<int32_t, Hash, Equal> seen_;
};

}  // namespace

int16_t StackLayerField(int32_t value, const char* name) {
  if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max()) {
    throw std::length_error("radial search: a layer's " + std::string(name) + " of " +
                            std::to_string(value) + " exceeds the stack layout's 16-bit fields");
  }
  return static_cast<int16_t>(value);
}

StackLayouts::StackLayouts(const RadialOptimizer& optimizer,
                           const std::function<void(const std::vector<int32_t>&)>& on_distinct) {
  const int32_t count = optimizer.vector_count();
  const int32_t positions = optimizer.group_count();
  const std::vector<LayerGroup>& groups = optimizer.layer_groups();
  const bool board_center = optimizer.input().board_center;
  const double kerf = optimizer.kerf();
  struct GroupLayer {
    int32_t g;
    int32_t k;  // the layer number within its position
  };
  std::vector<GroupLayer> groups_in_order;
  // Vector t's layers in placing order; the position of its last layer.
  auto place = [&](int32_t t) {
    const std::span<const VectorEntry> counts = optimizer.count_row(t);
    const std::span<const VectorEntry> order = optimizer.order_row(t);
    groups_in_order.clear();
    int32_t last_position = -1;
    for (int32_t p = positions - 1; p >= 0; --p) {
      for (int32_t k = 0; k < counts[p]; ++k) {
        groups_in_order.push_back({order[p], k});
        last_position = p;
      }
    }
    return last_position;
  };

  // First the distinct vectors, then their layers, so that the caller may
  // give back the other vectors' rows in between.
  index_.assign(count, -1);
  size_t layer_total = 0;
  {
    Signatures seen;
    std::vector<int32_t> thicknesses;
    for (int32_t t = 0; t < count; ++t) {
      const int32_t last_position = place(t);
      const int32_t layer_count = static_cast<int32_t>(groups_in_order.size());
      // The cursor ends in the pass of a last layer at position 0, otherwise
      // one pass later, when it finds nothing more.
      const int32_t exhausted_after = last_position == 0 ? layer_count : layer_count + 1;
      thicknesses.clear();
      for (const GroupLayer& layer : groups_in_order) thicknesses.push_back(groups[layer.g].g_h);
      if (!seen.Add(exhausted_after - layer_count, thicknesses)) continue;
      index_[t] = static_cast<int32_t>(distinct_.size());
      distinct_.push_back(t);
      exhausted_after_.push_back(exhausted_after);
      layer_total += groups_in_order.size();
    }
  }
  if (on_distinct) on_distinct(distinct_);

  layers_.reserve(layer_total);
  faces_.reserve(layer_total + distinct_.size());
  first_layer_.reserve(distinct_.size() + 1);
  inner_flagged_.reserve(distinct_.size());
  for (const int32_t t : distinct_) {
    place(t);
    const int32_t layer_count = static_cast<int32_t>(groups_in_order.size());
    first_layer_.push_back(static_cast<int32_t>(layers_.size()));
    inner_flagged_.push_back(layer_count > 0 && groups[groups_in_order[0].g].g_q == 1);
    const int32_t inner_h = layer_count > 0 ? groups[groups_in_order[0].g].g_h : 0;
    double y = board_center ? -0.5 * inner_h : kerf * 0.5;
    for (const auto [g, k] : groups_in_order) {
      const int32_t h = groups[g].g_h;
      const SizeCell& first = optimizer.cells_a().at(g, 0, 0);
      faces_.push_back(y);
      layers_.push_back(
          {StackLayerField(g, "group"), StackLayerField(k, "layer number"),
           StackLayerField(h, "thickness"), StackLayerField(first.c_w, "width"),
           RadialOptimizer::CircleHalfChord(optimizer.SectionRadius(first.c_l), h + y)});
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
