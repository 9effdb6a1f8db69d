// Run: groups of widths and thicknesses, their limits, the enumeration of
// every group into the pool, duplicate removal, the choice of the options,
// the side search and the output phase.
#include <cstdint>
#include <limits>

#include "bandsaw/band_optimizer.h"

namespace millplan {
namespace {

constexpr uint64_t kAllThicknesses = ~uint64_t{0};
constexpr int32_t kSetBits = 64;

CountRow ValueRow(int32_t value, int32_t index) {
  CountRow row;
  row.cc_value = value;
  row.cc_index = index;
  return row;
}

// Two count lists hold the same boards: equal board counts, equal summed
// extents, and every row of the shorter list matched by a row of the other
// with the same count and the same product. Rows with count 0 take part.
bool SameBoards(const std::vector<CountRow>& a, const std::vector<CountRow>& b) {
  const std::vector<CountRow>& p = a.size() <= b.size() ? a : b;
  const std::vector<CountRow>& q = a.size() <= b.size() ? b : a;
  auto count = [](const std::vector<CountRow>& rows) {
    int64_t n = 0;
    for (const CountRow& row : rows) n += row.cc_n;
    return n;
  };
  auto product = [](const std::vector<CountRow>& rows) {
    int64_t sum = 0;
    for (const CountRow& row : rows) sum += int64_t{row.cc_value} * row.cc_n;
    return sum;
  };
  if (count(p) != count(q) || product(p) != product(q)) return false;
  for (const CountRow& row : p) {
    bool matched = false;
    for (const CountRow& other : q) {
      if (other.cc_n == row.cc_n &&
          int64_t{other.cc_value} * other.cc_n == int64_t{row.cc_value} * row.cc_n) {
        matched = true;
      }
    }
    if (!matched) return false;
  }
  return true;
}

}  // namespace

JobResult BandOptimizer::Run() {
  blocks_.depth = input_->depth;
  // A depth below 1 asks for no option at all: nothing is searched or written.
  if (blocks_.depth >= 1) Search();
  JobResult result;
  WriteOptions(result);
  return result;
}

void BandOptimizer::Search() {
  blocks_.kept.assign(blocks_.depth, BlockVariant{});
  if (Lafet()) {
    BuildLafetGroups();
  } else {
    BuildPlainGroups();
  }
  blocks_.pool.clear();
  blocks_.options.assign(blocks_.depth + 1, PlanVariant{});
  for (const BlockGroup& group : blocks_.groups) EnumerateGroup(group);
  RemoveDuplicates();
  const int32_t chosen = ChooseOptions();
  if (Lafet()) {
    SearchSidesLafet();
  } else {
    // The variant without a central block: side layers on both sides of one
    // central kerf.
    blocks_.options[chosen].value = -1;
    blocks_.options[chosen].thick_extent = -kerf_;
    SearchSides(0);
  }
}

void BandOptimizer::BuildPlainGroups() {
  // Thickness set per width, from the sizes not flagged q. A thickness beyond
  // the 64th has no bit and so takes no part in any block.
  std::vector<uint64_t> sets(sizes_.w_count, 0);
  for (const SizeItem& size : sizes_.usable) {
    if (size.q) continue;
    const int32_t bit = IndexOf(sizes_.h_values, size.h);
    if (bit >= kSetBits) continue;
    sets[IndexOf(sizes_.w_values, size.w)] |= uint64_t{1} << bit;
  }

  std::vector<MaskEntry> entries;
  for (int32_t j = 0; j < sizes_.w_count; ++j) {
    for (int32_t m = 0; m <= sizes_.w_count - 1 - j; ++m) {
      const uint64_t set = m == 0 ? sets[j] : (sets[j] & sets[j + m]);
      if (set == 0) continue;
      entries.push_back({set, j, false});
      if (m > 0) entries.push_back({set, j + m, false});
    }
  }

  // Selection sort by set, then width index, each distinct pair once. The
  // all-ones set marks an exhausted list, so a set of all 64 thicknesses also
  // ends the sort (deliberate).
  std::vector<MaskEntry> sorted;
  for (;;) {
    uint64_t smallest = kAllThicknesses;
    for (const MaskEntry& entry : entries) {
      if (!entry.taken && entry.set < smallest) smallest = entry.set;
    }
    if (smallest == kAllThicknesses) break;
    int32_t width = std::numeric_limits<int32_t>::max();
    for (const MaskEntry& entry : entries) {
      if (!entry.taken && entry.set == smallest && entry.width_index < width) {
        width = entry.width_index;
      }
    }
    sorted.push_back({smallest, width, true});
    for (MaskEntry& entry : entries) {
      if (entry.set == smallest && entry.width_index == width) entry.taken = true;
    }
  }

  blocks_.groups.clear();
  for (size_t i = 0; i < sorted.size(); ++i) {
    if (i == 0 || sorted[i].set != sorted[i - 1].set) {
      BlockGroup group;
      for (int32_t bit = 0; bit < sizes_.h_count && bit < kSetBits; ++bit) {
        if (sorted[i].set & (uint64_t{1} << bit)) {
          group.thick_rows.push_back(ValueRow(sizes_.h_values[bit], bit));
        }
      }
      blocks_.groups.push_back(group);
    }
    const int32_t f = sorted[i].width_index;
    blocks_.groups.back().width_rows.push_back(ValueRow(sizes_.w_values[f], f));
  }
}

void BandOptimizer::BuildLafetGroups() {
  blocks_.groups.clear();
  const std::vector<SizeItem>& sizes = input_->lafet_sizes;
  for (size_t i = 0; i < sizes.size(); ++i) {
    const int32_t width = sizes[i].w;
    if (i > 0 && sizes[i - 1].w == width) {
      if (sizes[i - 1].h != sizes[i].h) {
        const int32_t index = IndexOf(sizes_.h_values, sizes[i].h);
        blocks_.groups.back().thick_rows.push_back(ValueRow(sizes[i].h, index < 0 ? 0 : index));
      }
      continue;
    }
    BlockGroup group;
    // A width that no usable size has leaves the width list empty: the group
    // then yields no variant.
    if (const int32_t index = IndexOf(sizes_.w_values, width); index >= 0) {
      group.width_rows.push_back(ValueRow(width, index));
    }
    const int32_t index = IndexOf(sizes_.h_values, sizes[i].h);
    group.thick_rows.push_back(ValueRow(sizes[i].h, index < 0 ? 0 : index));
    blocks_.groups.push_back(group);
  }
}

void BandOptimizer::SetThicknessLimits() {
  // Thickness boards are counted with the kerf truncated to whole millimetres
  // (deliberate: widths use the full kerf).
  const int32_t kt = static_cast<int32_t>(kerf_);
  for (CountRow& row : blocks_.thick_rows) SetRowLimits(row, true, kt);
}

void BandOptimizer::SetWidthLimits() {
  for (CountRow& row : blocks_.width_rows) SetRowLimits(row, false, kerf_);
}

void BandOptimizer::SetRowLimits(CountRow& row, bool thickness_row, double gap) {
  row.cc_cross_min = std::numeric_limits<int32_t>::max();
  row.cc_len_min = std::numeric_limits<int32_t>::max();
  row.cc_len_max = std::numeric_limits<int32_t>::min();
  for (const SizeItem& size : sizes_.usable) {
    if ((thickness_row ? size.h : size.w) != row.cc_value) continue;
    const int32_t cross = thickness_row ? size.w : size.h;
    if (cross < row.cc_cross_min) row.cc_cross_min = cross;
    if (size.l < row.cc_len_min) row.cc_len_min = size.l;
    if (size.l > row.cc_len_max) row.cc_len_max = size.l;
  }
  // Boards side by side across the chord 2c: the first takes its value, each
  // further one its value and the gap, while the rest stays at or above zero.
  row.cc_max = 0;
  const int32_t c = HalfChord(row.cc_cross_min / 2.0, row.cc_len_min);
  if (c < 1) return;
  // A board and gap of no positive size would never use up the chord.
  if (row.cc_value + gap <= 0) return;
  double rest = 2.0 * c - row.cc_value;
  while (rest >= 0) {
    ++row.cc_max;
    rest -= row.cc_value + gap;
  }
}

void BandOptimizer::EnumerateGroup(const BlockGroup& group) {
  blocks_.width_rows = group.width_rows;
  blocks_.thick_rows = group.thick_rows;
  SetThicknessLimits();
  SetWidthLimits();
  if (engine_ == BandEngine::kFast) PrepareFastGroup();
  const int32_t last_width = static_cast<int32_t>(blocks_.width_rows.size()) - 1;
  if (!Lafet()) {
    if (engine_ == BandEngine::kFast) {
      FastEnumWidths(last_width);
    } else {
      EnumWidths(last_width);
    }
    return;
  }
  blocks_.thick_work = blocks_.thick_rows;
  int32_t places = 0;
  for (const CountRow& row : blocks_.thick_rows) places += row.cc_max;
  blocks_.placed_rows.assign(places, PlaceRow{});
  // A lafet block has at most two boards across.
  for (CountRow& row : blocks_.width_rows) {
    if (row.cc_max > 2) row.cc_max = 2;
  }
  if (engine_ == BandEngine::kFast) {
    FastEnumWidths(last_width);
  } else {
    EnumLafetWidths(last_width);
  }
}

void BandOptimizer::RemoveDuplicates() {
  for (size_t a = 0; a < blocks_.pool.size(); ++a) {
    const double value = blocks_.pool[a].value;
    for (size_t b = a + 1; b < blocks_.pool.size(); ++b) {
      if (blocks_.pool[b].value != value) continue;
      if (SameBoards(blocks_.pool[a].width_list, blocks_.pool[b].width_list) &&
          SameBoards(blocks_.pool[a].thick_list, blocks_.pool[b].thick_list)) {
        blocks_.pool[a].value = -1;  // of two equivalent variants the earlier goes
        break;
      }
    }
  }
}

int32_t BandOptimizer::ChooseOptions() {
  int32_t chosen = 0;
  for (int32_t k = 0; k < blocks_.depth; ++k) {
    int32_t best = -1;
    double best_value = -1;
    for (size_t i = 0; i < blocks_.pool.size(); ++i) {
      if (blocks_.pool[i].value > best_value) {
        best_value = blocks_.pool[i].value;
        best = static_cast<int32_t>(i);
      }
    }
    if (best < 0) break;
    static_cast<BlockVariant&>(blocks_.options[k]) = blocks_.pool[best];
    blocks_.pool[best].value = -1;
    ++chosen;
  }
  return chosen;
}

void BandOptimizer::WriteOptions(JobResult& result) {
  for (int32_t k = 0; k < blocks_.depth; ++k) {
    int32_t found = -1;
    double best_score = 0;
    for (int32_t i = 0; i < blocks_.depth; ++i) {
      const PlanVariant& option = blocks_.options[i];
      if (option.thick_extent == 0) break;
      const double score = option.value + 2 * option.side0_value + 2 * option.side1_value;
      if (score > best_score) {
        best_score = score;
        found = i;
      }
    }
    if (found < 0) continue;
    WriteBlockBoards(result, k, found);
    WriteSideBoards(result, k, 0, found);
    WriteSideBoards(result, k, 1, found);
    blocks_.options[found].value = 0;
    blocks_.options[found].side0_value = 0;
    blocks_.options[found].side1_value = 0;
  }
  blocks_.pool.clear();
}

}  // namespace millplan
