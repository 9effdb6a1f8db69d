#include "radial/layer_fill_memo.h"

#include <bit>
#include <cmath>
#include <utility>

namespace millplan {

struct LayerFillMemo::Search {
  explicit Search(const std::vector<Size>& sizes_of_group) : sizes(sizes_of_group) {}

  const std::vector<Size>& sizes;
  int32_t h = 0;
  double y = 0.0;
  LayerKind kind = LayerKind::kA;
  double limit = 0.0;          // the length test's limit
  std::vector<double> half;    // per size: half-chord at the outer face for its length
  std::vector<int32_t> fit;    // per size: most boards the room takes
  std::vector<int32_t> count;  // the mix being visited
  std::vector<int32_t> best;   // the best mix so far
  double best_value = 0.0;
  int32_t best_boards = 0;
};

namespace {

// A 64-bit finaliser (splitmix64): offsets that differ only in their low
// mantissa bits still land in different buckets.
uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

size_t LayerFillMemo::KeyHash::operator()(const Key& key) const {
  uint64_t hash = Mix((static_cast<uint64_t>(static_cast<uint32_t>(key.h)) << 8) |
                      static_cast<uint64_t>(key.kind));
  for (double part : {key.y, key.start, key.other_clear}) {
    hash = Mix(hash ^ std::bit_cast<uint64_t>(part));
  }
  return static_cast<size_t>(hash);
}

LayerFillMemo::LayerFillMemo(const RadialOptimizer& optimizer)
    : optimizer_(optimizer),
      has_core_(optimizer.job().core_diameter > 0),
      kerf_(optimizer.kerf()),
      outer_radius_(optimizer.outer_radius()),
      core_radius_(optimizer.core_radius()),
      d_ext_(optimizer.job().d_ext),
      dh_(optimizer.input().task.dh),
      dw_(optimizer.input().task.dw),
      dl_(optimizer.input().task.dl) {
  const std::vector<LayerGroup>& groups = optimizer.layer_groups();
  for (int32_t g = 0; g < static_cast<int32_t>(groups.size()); ++g) {
    thickness_.push_back(groups[g].g_h);
    std::vector<Size>& sizes = sizes_.emplace_back();
    // Without a single layer the cell tables hold nothing, and nothing is filled.
    if (optimizer.max_layers() == 0) continue;
    for (const SizeCell& cell : optimizer.cells_a().layer(g, 0, groups[g].g_sizes)) {
      sizes.push_back({cell.c_w, cell.c_l, cell.c_price, optimizer.SectionRadius(cell.c_l)});
    }
  }
}

LayerFillMemo::Key LayerFillMemo::KeyOf(LayerKind kind, int32_t g, double y, double start,
                                        double other_clear) const {
  // Inputs the fill does not read are left out of the key.
  if (kind == LayerKind::kCentralRow) start = 0.0;
  // Beyond the core's height the core moves neither the start nor the room;
  // within it a start inside the core's half-width moves to that edge alike.
  if (!has_core_) other_clear = 0.0;
  if (has_core_) {
    const double yy = y < 0.0 ? 0.0 : y;
    if (yy >= core_radius_ || start <= std::sqrt(core_radius_ * core_radius_ - yy * yy)) {
      other_clear = 0.0;
    }
  }
  return {thickness_[g], kind, y, start, other_clear};
}

const LayerFill& LayerFillMemo::Fill(LayerKind kind, int32_t g, double y, double start,
                                     double other_clear) {
  const Key key = KeyOf(kind, g, y, start, other_clear);
  const auto found = memo_.find(key);
  if (found != memo_.end()) return found->second;
  return memo_.emplace(key, Compute(kind, g, key.y, key.start, key.other_clear)).first->second;
}

const std::vector<int32_t>& LayerFillMemo::Counts(LayerKind kind, int32_t g, double y, double start,
                                                  double other_clear) {
  const Key key = KeyOf(kind, g, y, start, other_clear);
  const auto found = mixes_.find(key);
  if (found != mixes_.end()) return found->second;
  std::vector<int32_t> counts;
  Compute(kind, g, key.y, key.start, key.other_clear, &counts);
  return mixes_.emplace(key, std::move(counts)).first->second;
}

// The price-weighted volume of n boards, allowances included, in this order.
double LayerFillMemo::BoardValue(const Size& size, int32_t h, int32_t n) const {
  const double a = static_cast<double>((size.w + dw_) * (h + dh_)) * n;
  double b = static_cast<double>(size.l + dl_) * a;
  b = b / 1000.0;
  double v = static_cast<double>(size.price) * b;
  v = v / 100.0;
  return v;
}

LayerFill LayerFillMemo::Compute(LayerKind kind, int32_t g, double y, double start,
                                 double other_clear, std::vector<int32_t>* counts) {
  ++computed_;
  const std::vector<Size>& sizes = sizes_[g];
  const int32_t count = static_cast<int32_t>(sizes.size());
  Search search(sizes);
  search.h = thickness_[g];
  search.y = y;
  search.kind = kind;
  search.half.resize(count);
  search.fit.resize(count);
  search.count.assign(count, 0);
  search.best.assign(count, 0);
  const int32_t h = search.h;

  LayerFill fill;
  // Where the row starts, and the start the room is measured from.
  double x = start;
  double room_start = start;
  if (kind == LayerKind::kB) {
    if (has_core_) x = optimizer_.CoreStart(start, y, h, other_clear);
    room_start = has_core_ && core_radius_ > h + y + kerf_ ? core_radius_ : start;
    search.limit = outer_radius_ - start;
  } else {
    if (has_core_) {
      x = optimizer_.CoreStart(start, y, h, other_clear);
      room_start = x;
      // Every A fill sets its clearance while measuring the room.
      fill.leaves_clear = true;
      fill.clear = x;
    }
    search.limit = kind == LayerKind::kA ? outer_radius_ - start : static_cast<double>(d_ext_);
  }
  bool any_mix = true;
  for (int32_t m = 0; m < count; ++m) {
    const Size& size = sizes[m];
    search.half[m] = RadialOptimizer::CircleHalfChord(size.radius, h + y);
    const double room =
        kind == LayerKind::kCentralRow ? 2 * search.half[m] : search.half[m] - room_start;
    search.fit[m] = static_cast<int32_t>(std::floor(room / size.w));
    if (search.fit[m] < 0) any_mix = false;
  }
  if (any_mix) {
    // A B fill sets its clearance once it evaluates a mix, and the all-zero
    // mix always gets that far.
    if (kind == LayerKind::kB && has_core_) {
      fill.leaves_clear = true;
      fill.clear = x;
    }
    Enumerate(search, count - 1, 0.0, x, 0.0, 0);
  }
  fill.value = search.best_value;
  fill.boards = search.best_boards;
  if (counts != nullptr) *counts = std::move(search.best);
  return fill;
}

// Sizes with larger numbers vary slowest and each count runs from 0 up, as
// in the reference. The length and the row are built up size by size in the
// order the reference evaluates them, so every partial sum is the same; a
// count whose partial length or row end fails drops every mix it leads to.
void LayerFillMemo::Enumerate(Search& search, int32_t m, double len, double x, double value,
                              int32_t boards) const {
  const bool is_a = search.kind != LayerKind::kB;
  if (m < 0) {
    ++evaluations_;
    if (search.kind == LayerKind::kCentralRow) {
      EvaluateCentralRow(search);
    } else {
      Keep(search, value, boards, is_a);
    }
    return;
  }
  const Size& size = search.sizes[m];
  for (int32_t n = 0; n <= search.fit[m]; ++n) {
    search.count[m] = n;
    if (n == 0) {
      Enumerate(search, m - 1, len, x, value, boards);
      continue;
    }
    // The two stacks group the length sum differently (kept as is).
    const double grown = is_a ? (n - 1) * kerf_ + (len + static_cast<double>(size.w * n))
                              : (len + static_cast<double>(size.w * n)) + (n - 1) * kerf_;
    if (grown >= search.limit) continue;
    if (search.kind == LayerKind::kCentralRow) {
      Enumerate(search, m - 1, grown, x, value, boards);
      continue;
    }
    const double end = x + ((n - 1) * kerf_ + static_cast<double>(size.w * n));
    if (search.half[m] < end) continue;
    Enumerate(search, m - 1, grown, end + kerf_, value + BoardValue(size, search.h, n), boards + n);
  }
  search.count[m] = 0;
}

// The central row: boards alternately at the left and the right end of the
// chord, then inward, sizes ascending.
void LayerFillMemo::EvaluateCentralRow(Search& search) const {
  double value = 0.0;
  int32_t boards = 0;
  int32_t cnt = 0;
  double left = 0.0;
  double right = 0.0;
  for (int32_t m = 0; m < static_cast<int32_t>(search.sizes.size()); ++m) {
    const int32_t n = search.count[m];
    if (n <= 0) continue;
    const Size& size = search.sizes[m];
    const int32_t w = size.w;
    for (int32_t j = 0; j < n; ++j) {
      if (cnt == 0) {
        const double half = search.half[m];
        left = w - half;
        if (left > half) return;
        left += kerf_;
      } else if (cnt == 1) {
        const double half = search.half[m];
        right = half - w;
        if (left > right) return;
        right -= kerf_;
      } else if (cnt % 2 == 0) {
        left += w;
        if (left > right) return;
        left += kerf_;
      } else {
        right -= w;
        if (left > right) return;
        right -= kerf_;
      }
      value += BoardValue(size, search.h, 1);
      ++cnt;
    }
    boards += n;
  }
  Keep(search, value, boards, true);
}

// A's rule skips a value of 0 outright; B's lets it through to the board
// count, which never prefers it. Among equal values fewer boards win, and
// among full ties the first found stays.
void LayerFillMemo::Keep(Search& search, double value, int32_t boards, bool is_a) {
  if (is_a && value == 0.0) return;
  if (!(value >= search.best_value)) return;
  if (value > search.best_value) {
    search.best_value = value;
    search.best_boards = boards;
  } else if (boards < search.best_boards) {
    search.best_boards = boards;
  } else {
    return;
  }
  search.best = search.count;
}

}  // namespace millplan
