// Fast engine: the packing of one side layer, the same best value and counts
// as the enumeration of every combination, found without visiting them all.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bandsaw/band_optimizer.h"

namespace millplan {
namespace {

// Slack of the bounds for rounding: a gap and a value come from a few dozen
// additions of numbers below 10^4 mm and 10^10, whose rounding stays many
// orders of magnitude below these.
constexpr double kGapSlack = 1e-6;    // mm
constexpr double kValueSlack = 1e-9;  // relative

// The most a board of each row adds per mm it takes across the chord
// (its width and one kerf), over the rows from r on (`ascending`) or from r
// down; empty when a value is negative or a width and kerf take no room, as
// the bounds then do not hold.
std::vector<double> BestRatios(const std::vector<double>& board_value,
                               const std::vector<LayerRow>& rows, double kerf, bool ascending) {
  const int32_t n = static_cast<int32_t>(rows.size());
  std::vector<double> best(rows.size(), 0.0);
  double most = 0;
  for (int32_t k = 0; k < n; ++k) {
    const int32_t i = ascending ? n - 1 - k : k;
    const double room = rows[i].sc_w + kerf;
    if (!(board_value[i] >= 0) || !(room > 0)) return {};
    most = std::max(most, board_value[i] / room);
    best[i] = most;
  }
  return best;
}

// The full-chord packing (EnumLayerBoards).
//
// The enumeration runs the last row's count in the outermost loop, every
// count rising from 0, and keeps the first combination of greatest value of
// those it values. After a rejected combination it skips the following ones
// with at least as many boards of every size: these are exactly the rest of
// the loop of the rejected combination's first row with boards (the rows
// before it are at 0, and the first combination after that loop has 0 boards
// of that row). So a combination c is valued when, for every row j and every
// v from 1 to c_j, the combination with row j at v, the rows after j as in c
// and the rows before j at 0 is not rejected (Valued below).
//
// This search walks the counts in the order the boards are placed, row 0
// first, so that a branch extends its parent's placement. A branch ends when
// a board is refused (the combinations below it place the same boards first
// and fail at the same one) or when its bound stays under the best value
// found; of the combinations of greatest value it keeps the one the
// enumeration values first.
class ChordSearch {
 public:
  ChordSearch(const BandOptimizer& optimizer, int32_t side, const std::vector<LayerRow>& rows,
              double y)
      : optimizer_(optimizer), side_(side), rows_(rows), y_(y), counts_(rows.size(), 0) {
    const TaskRow& task = optimizer.input().task;
    std::vector<double> board_value;
    for (const LayerRow& row : rows) {
      // The value PlaceBoard adds, in its grouping.
      board_value.push_back((row.sc_l + task.dl) * (row.sc_h + task.dh) * (row.sc_w + task.dw) *
                            row.sc_stoim);
    }
    best_ratio_ = BestRatios(board_value, rows, optimizer.kerf(), true);
    widest_half_.assign(rows.size(), 0.0);
    double widest = 0;
    for (int32_t i = static_cast<int32_t>(rows.size()) - 1; i >= 0; --i) {
      widest = std::max(widest, optimizer.AvailableHalfWidth(rows[i].sc_h + y, rows[i].sc_l));
      widest_half_[i] = widest;
    }
  }

  // The best value (0 when no combination is kept) and its counts.
  double Run() {
    Branch(0, BandOptimizer::ChordPlacement{});
    return best_value_;
  }
  bool found() const { return found_; }
  const std::vector<int32_t>& best_counts() const { return best_counts_; }

 private:
  using Placement = BandOptimizer::Placement;

  void Branch(size_t r, const BandOptimizer::ChordPlacement& at) {
    if (r == rows_.size()) return Consider(at);
    if (!best_ratio_.empty() && Bound(r, at) < best_value_) return;
    Branch(r + 1, at);
    BandOptimizer::ChordPlacement next = at;
    for (int32_t v = 1; v <= rows_[r].lc_max; ++v) {
      if (optimizer_.PlaceBoard(next, rows_[r], y_) != Placement::kPlaced) break;
      // The width only grows with more boards.
      if (!optimizer_.ChordWidthAllowed(side_, next)) break;
      counts_[r] = v;
      Branch(r + 1, next);
    }
    counts_[r] = 0;
  }

  // At most what a combination below the branch at row r is worth. Every
  // board placed after the second needs a gap between the edges at least its
  // width and narrows it by its width and a kerf, so the boards still to come
  // take, widths and kerfs, at most the gap plus one kerf. Before the second
  // board the right edge is at most H, the widest half-chord of the rows
  // still to vary (their boards alone come), and before the first the left
  // edge is at least -H as well: then the room is H - left + kerf, or 2 H +
  // kerf. Filled at the best value per mm of those rows, that room bounds
  // what they add.
  double Bound(size_t r, const BandOptimizer::ChordPlacement& at) const {
    const double kerf = optimizer_.kerf();
    double room = at.right - at.left + kerf;
    if (at.board == 0) room = 2 * widest_half_[r] + kerf;
    if (at.board == 1) room = widest_half_[r] - at.left + kerf;
    room = std::max(0.0, room + kGapSlack);
    return (at.value + room * best_ratio_[r]) * (1 + kValueSlack);
  }

  void Consider(const BandOptimizer::ChordPlacement& at) {
    if (!(at.value > 0) || !optimizer_.ChordWidthAllowed(side_, at)) return;
    if (found_ && (at.value < best_value_ ||
                   (at.value == best_value_ && !ValuedEarlier(counts_, best_counts_)))) {
      return;
    }
    if (!Valued()) return;
    found_ = true;
    best_value_ = at.value;
    best_counts_ = counts_;
  }

  // Whether the enumeration meets counts a before counts b.
  static bool ValuedEarlier(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    for (size_t i = a.size(); i-- > 0;) {
      if (a[i] != b[i]) return a[i] < b[i];
    }
    return false;
  }

  // Whether the enumeration values the current counts (see the class comment).
  bool Valued() const {
    std::vector<int32_t> probe = counts_;
    for (size_t j = 0; j < probe.size(); ++j) {
      for (int32_t v = 1; v <= counts_[j]; ++v) {
        probe[j] = v;
        if (Rejected(probe)) return false;
      }
      probe[j] = 0;
    }
    return true;
  }

  // Whether the enumeration's leaf rejects these counts (a dropped first board is no rejection).
  bool Rejected(const std::vector<int32_t>& counts) const {
    BandOptimizer::ChordPlacement at;
    for (size_t i = 0; i < rows_.size(); ++i) {
      for (int32_t n = 0; n < counts[i]; ++n) {
        const Placement placed = optimizer_.PlaceBoard(at, rows_[i], y_);
        if (placed != Placement::kPlaced) return placed == Placement::kRejected;
      }
    }
    return false;
  }

  const BandOptimizer& optimizer_;
  const int32_t side_;
  const std::vector<LayerRow>& rows_;
  const double y_;
  std::vector<double> best_ratio_;   // from row r on; empty: no value bound
  std::vector<double> widest_half_;  // from row r on
  std::vector<int32_t> counts_;
  std::vector<int32_t> best_counts_;
  double best_value_ = 0;
  bool found_ = false;
};

// The half-chord packing (EnumHalfLayerBoards). Its enumeration runs the
// last row outermost with every count falling, and places the boards in that
// very order, last row first: so this search is the enumeration itself, each
// branch extending its parent's placement, and a branch ends when a board
// leaves its half-chord (every combination below places it too) or when its
// bound reaches no more than the best value found (only a greater value is
// kept, and everything below comes later).
class HalfChordSearch {
 public:
  HalfChordSearch(const BandOptimizer& optimizer, const std::vector<LayerRow>& rows, double y,
                  double width_limit)
      : optimizer_(optimizer), rows_(rows), width_limit_(width_limit), counts_(rows.size(), 0) {
    std::vector<double> board_value;
    for (const LayerRow& row : rows) {
      half_chord_.push_back(optimizer.AvailableHalfWidth(row.sc_h + y, row.sc_l));
      board_value.push_back(row.sc_h * row.sc_w * row.sc_l * row.sc_stoim);
    }
    best_ratio_ = BestRatios(board_value, rows, optimizer.kerf(), false);
    widest_half_ = half_chord_;
    for (size_t i = 1; i < rows.size(); ++i) {
      widest_half_[i] = std::max(widest_half_[i], widest_half_[i - 1]);
    }
  }

  double Run() {
    Branch(static_cast<int32_t>(rows_.size()) - 1, BandOptimizer::HalfPlacement{});
    return best_value_;
  }
  bool found() const { return found_; }
  const std::vector<int32_t>& best_counts() const { return best_counts_; }

 private:
  void Branch(int32_t r, const BandOptimizer::HalfPlacement& at) {
    if (r < 0) {
      if (!(at.value > best_value_) || !(at.used <= width_limit_)) return;
      found_ = true;
      best_value_ = at.value;
      best_counts_ = counts_;
      return;
    }
    if (!best_ratio_.empty() && Bound(r, at) <= best_value_) return;
    // The placements of 0, 1, ... boards of row r, as far as they fit.
    std::vector<BandOptimizer::HalfPlacement> placed(1, at);
    for (int32_t v = 1; v <= rows_[r].lc_max; ++v) {
      BandOptimizer::HalfPlacement next = placed.back();
      if (!optimizer_.PlaceHalfBoard(next, rows_[r], half_chord_[r])) break;
      placed.push_back(next);
    }
    for (int32_t v = static_cast<int32_t>(placed.size()) - 1; v >= 0; --v) {
      counts_[r] = v;
      Branch(r - 1, placed[v]);
    }
    counts_[r] = 0;
  }

  // At most what a combination below the branch at row r is worth. Each
  // board still to come keeps `used` under the widest half-chord H of rows r
  // down to 0, and a kept one ends no further out than half the block's
  // width; each adds its width and a kerf to it, only the layer's first
  // board half a kerf. So those boards take, widths and whole kerfs, at most
  // min(H, limit) - used, plus half a kerf while no board is placed.
  double Bound(int32_t r, const BandOptimizer::HalfPlacement& at) const {
    const double kerf = optimizer_.kerf();
    double room = std::min(widest_half_[r], width_limit_) - at.used + (at.first ? kerf * 0.5 : 0);
    room = std::max(0.0, room + kGapSlack);
    return (at.value + room * best_ratio_[r]) * (1 + kValueSlack);
  }

  const BandOptimizer& optimizer_;
  const std::vector<LayerRow>& rows_;
  const double width_limit_;
  std::vector<double> half_chord_;   // per row
  std::vector<double> widest_half_;  // from row r down
  std::vector<double> best_ratio_;   // from row r down; empty: no value bound
  std::vector<int32_t> counts_;
  std::vector<int32_t> best_counts_;
  double best_value_ = 0;
  bool found_ = false;
};

// Keeps the counts found as the layer's best, as the enumeration does.
template <typename Search>
double Keep(const Search& search, double value, BandOptimizer::LayerSlot& layer) {
  if (!search.found()) return value;
  for (size_t i = 0; i < layer.layer_rows.size(); ++i) {
    layer.layer_rows[i].lc_n = search.best_counts()[i];
  }
  BandOptimizer::KeepAsBest(layer.layer_rows, layer.layer_best);
  return value;
}

}  // namespace

double BandOptimizer::FastPackLayer(int32_t side, LayerSlot& layer, double y) {
  if (side == 1 && sides_.side1_mult == 2) {
    HalfChordSearch search(*this, layer.layer_rows, y, CurrentOption().width_extent * 0.5);
    const double value = search.Run();
    return Keep(search, value, layer);
  }
  ChordSearch search(*this, side, layer.layer_rows, y);
  const double value = search.Run();
  return Keep(search, value, layer);
}

}  // namespace millplan
