#include "layered/layered_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>
#include <map>
#include <queue>
#include <unordered_map>

namespace millplan::layered {
namespace {

constexpr double kCubicMmPerCubicM = 1e9;
// Slack for the floating square roots when a position is turned in the
// pattern's favour (the bound); the search takes no slack.
constexpr double kEpsilon = 1e-9;
// How the layer programmes turn the roundings to the half-millimetre grid.
enum class Rounding {
  kSound,    // every board where it may lie: the search (LayerSearch)
  kRelaxed,  // every rounding in the pattern's favour: the bound (LayerBound)
};

// A pair of cuts that bound a band, and the most a band with columns between
// them may bring: the band runs from -low to high, half-millimetres from the axis.
struct CutPair {
  double most = 0.0;
  int32_t high = 0;
  int32_t low = 0;
};

// A layer of a stack: which layer thickness (an index of the programmes'
// layers) and its lower face, half-millimetres from the axis.
struct StackedLayer {
  size_t n = 0;
  int32_t y2 = 0;
};

// The log's radius at distance `len` from the large end, as the full check has it.
double SectionRadius(const DiameterJob& job, double len) {
  const double large = job.d_ext / 2.0;
  const double small = job.sapwood_diameter / 2.0;
  return job.l > 0 ? large - (large - small) * len / job.l : small;
}

// One way a size can lie in a layer.
struct Piece {
  SizeItem size;
  bool upright = false;
  int32_t along = 0;  // extent along the layer, mm
  double radius = 0;  // the section at the board's length, mm
  double value = 0;
  int32_t step = 0;  // half-millimetres from its left edge to the next board's
};

// The pieces of one layer thickness.
struct Layer {
  int32_t thickness = 0;  // mm, across the layer
  int32_t step = 0;       // half-millimetres from its lower face to the next layer's
  std::vector<Piece> pieces;
};

// A board of a layer, as the layer's programme places it.
struct Placed {
  size_t piece = 0;
  int32_t left2 = 0;  // left edge, half-millimetres
};

// The two dynamic programmes, over the stack of layers and over the boards of
// one layer, shared by the search and the bound; every position on the grid
// of half-millimetres (the names ending in 2).
//
// Why the relaxed programme bounds every layered pattern. Take any pattern at
// real positions: layers with lower faces y1 < y2 < ..., y(i+1) >= yi + Hi + k,
// and in a layer boards with left edges a1 < a2 < ..., a(j+1) >= aj + ej + k,
// each inside [-c, c] with c = sqrt(R(len)² - u²), u the distance of the
// layer's outer face from the axis and R(len) the section at the board's
// length. Move every edge down to the grid: a' = floor(2a) / 2, y' likewise.
//  - Order and kerfs: floor(2a + 2e + 2k) >= floor(2a) + floor(2e + 2k), so
//    the moved boards and layers are at least floor(2e + 2k) half-millimetres
//    apart: the relaxed steps.
//  - Section: a' + e <= a + e <= c still holds; a' >= a - 0.5 >= -c - 0.5,
//    the relaxed left limit.
//  - A layer's faces move down by less than half a millimetre: its upper face
//    y' + H <= y + H and its lower face |y'| - 0.5 < |y| below the axis, so
//    its outer face u >= max(y' + H, -y' - 0.5): the relaxed layer is valued
//    there (ValuedAt), where its chord is at least the true one. A layer
//    above the axis is valued at its face on the grid.
// So the moved pattern is one the relaxed programmes allow, with the same
// boards; their optimum is at least its value. The search's programmes place
// boards only where they lie whole inside their sections with full kerfs.
class LayerProgrammes {
 public:
  LayerProgrammes(const LayeredTask& task, Rounding rounding)
      : rounding_(rounding), kerf_(task.kerf) {
    std::map<int32_t, Layer> layers;  // by thickness, ascending
    for (const SizeItem& size : task.sizes) {
      if (size.h <= 0 || size.w <= 0 || size.l <= 0 || size.l > task.job.l) continue;
      const double value = BoardValue(size, task.task);
      if (!(value > 0.0)) continue;
      const double radius = SectionRadius(task.job, size.l);
      if (radius <= 0.0) continue;
      AddPiece(layers, task.kerf, {size, false, size.w, radius, value, 0}, size.h);
      if (size.w != size.h)
        AddPiece(layers, task.kerf, {size, true, size.h, radius, value, 0}, size.w);
      outer2_ = std::max(outer2_, static_cast<int32_t>(std::ceil(2 * radius)));
    }
    for (auto& [thickness, layer] : layers) {
      layer.step = 2 * thickness + KerfSteps(task.kerf);
      layers_.push_back(std::move(layer));
    }
    values_.assign(layers_.size(), std::vector<double>(outer2_ + 1, -1.0));
  }

  // Per lower face y2 from -outer2_ (index 0) up, the best total of layers
  // whose lower faces lie at or above it; `choice` the layer that starts there (-1: none).
  std::vector<double> Stack(std::vector<int32_t>* choice) {
    return StackOf([this](size_t n, int32_t u2) { return LayerValue(n, u2); }, choice);
  }

  // The same stack programme with layer `n` worth value(n, u2) when its outer
  // face lies u2 half-millimetres from the axis (ValuedAt).
  template <typename Value>
  std::vector<double> StackOf(const Value& value, std::vector<int32_t>* choice) const {
    const int32_t count = 2 * outer2_ + 1;
    std::vector<double> best(count + 1, 0.0);
    if (choice != nullptr) choice->assign(count + 1, -1);
    for (int32_t i = count - 1; i >= 0; --i) {
      const int32_t y2 = i - outer2_;
      best[i] = best[i + 1];
      for (size_t n = 0; n < layers_.size(); ++n) {
        const int32_t u2 = ValuedAt(y2, layers_[n].thickness);
        if (u2 > outer2_ + 1) continue;
        const double layer = value(n, u2);
        if (layer <= 0.0) continue;
        const int32_t next = i + layers_[n].step;
        const double total = layer + (next <= count ? best[next] : 0.0);
        if (total > best[i]) {
          best[i] = total;
          if (choice != nullptr) (*choice)[i] = static_cast<int32_t>(n);
        }
      }
    }
    return best;
  }

  // The layers `choice` (from Stack or BandStack) holds from lower face y2 up.
  void Walk(const std::vector<int32_t>& choice, int32_t y2,
            std::vector<StackedLayer>* chosen) const {
    const int32_t count = static_cast<int32_t>(choice.size()) - 1;
    for (int32_t i = std::max(0, y2 + outer2_); i < count;) {
      if (choice[i] < 0) {
        ++i;
        continue;
      }
      chosen->push_back({static_cast<size_t>(choice[i]), i - outer2_});
      i += layers_[choice[i]].step;
    }
  }

  int32_t kerf_steps() const { return KerfSteps(kerf_); }
  int32_t outer2() const { return outer2_; }

  // The boards of layer `n` whose outer face lies u2 half-millimetres from the
  // axis, held within [from2, to2] (half-millimetres) along it.
  double PackLayer(size_t n, int32_t u2, std::vector<Placed>* placed,
                   int32_t from2 = std::numeric_limits<int32_t>::min(),
                   int32_t to2 = std::numeric_limits<int32_t>::max()) const {
    int32_t low = 0;
    std::vector<int32_t> choice;
    const std::vector<double> best =
        PackFromRight(n, u2, from2, to2, &low, placed != nullptr ? &choice : nullptr);
    if (best.empty()) return 0.0;
    if (placed != nullptr) {
      const int32_t count = static_cast<int32_t>(best.size()) - 1;
      for (int32_t i = 0; i < count;) {
        if (choice[i] < 0) {
          ++i;
          continue;
        }
        placed->push_back({static_cast<size_t>(choice[i]), low + i});
        i += layers_[n].pieces[choice[i]].step;
      }
    }
    return best[0];
  }

  // PackLayer's programme: per left edge x2 from `low` (set here) up the best
  // boards whose left edges lie at or right of it, so that entry i is the
  // layer held within [low + i, to2] (empty when no board fits). A band's
  // left cut only takes the entries left of it away: one programme serves
  // every left cut of one right cut.
  std::vector<double> PackFromRight(size_t n, int32_t u2, int32_t from2, int32_t to2,
                                    int32_t* low_out,
                                    std::vector<int32_t>* choice = nullptr) const {
    std::vector<double> best;
    PackFromRightInto(n, u2, from2, to2, low_out, choice, best);
    return best;
  }

  // PackFromRight into `best`, whose room a caller keeps from one layer to
  // the next (no fresh zeros for every row of every pass).
  void PackFromRightInto(size_t n, int32_t u2, int32_t from2, int32_t to2, int32_t* low_out,
                         std::vector<int32_t>* choice, std::vector<double>& best) const {
    const Layer& layer = layers_[n];
    const double u = u2 / 2.0;
    // Per piece the half-millimetre left edges it may take.
    std::vector<std::pair<int32_t, int32_t>> span(layer.pieces.size());
    int32_t low = std::numeric_limits<int32_t>::max();
    int32_t high = std::numeric_limits<int32_t>::min();
    for (size_t p = 0; p < layer.pieces.size(); ++p) {
      const Piece& piece = layer.pieces[p];
      span[p] = {1, 0};
      if (u >= piece.radius) continue;
      const double c = std::sqrt(piece.radius * piece.radius - u * u);
      span[p] = rounding_ == Rounding::kSound
                    ? std::pair{static_cast<int32_t>(std::ceil(-2 * c)),
                                static_cast<int32_t>(std::floor(2 * (c - piece.along)))}
                    : std::pair{static_cast<int32_t>(std::ceil(-2 * c - 1 - kEpsilon)),
                                static_cast<int32_t>(std::floor(2 * (c - piece.along) + kEpsilon))};
      span[p].first = std::max(span[p].first, from2);
      if (to2 != std::numeric_limits<int32_t>::max()) {
        span[p].second = std::min(span[p].second, to2 - 2 * piece.along);
      }
      if (span[p].first > span[p].second) continue;
      low = std::min(low, span[p].first);
      high = std::max(high, span[p].second);
    }
    *low_out = low;
    if (low > high) {
      best.clear();
      return;
    }
    const int32_t count = high - low + 1;
    if (choice == nullptr) {
      BestFromRight(layer, span, low, count, best);
      return;
    }
    best.assign(count + 1, 0.0);
    choice->assign(count + 1, -1);
    for (int32_t i = count - 1; i >= 0; --i) {
      const int32_t x2 = low + i;
      best[i] = best[i + 1];
      for (size_t p = 0; p < layer.pieces.size(); ++p) {
        if (x2 < span[p].first || x2 > span[p].second) continue;
        const int32_t next = i + layer.pieces[p].step;
        const double total = layer.pieces[p].value + (next <= count ? best[next] : 0.0);
        if (total > best[i]) {
          best[i] = total;
          if (choice != nullptr) (*choice)[i] = static_cast<int32_t>(p);
        }
      }
    }
  }

  // PackFromRight's entries without its choices, the same values found
  // faster. Entry i is the largest of entry i + 1 and, per piece whose span
  // holds low + i, its value plus entry i + step (0 past the end): a largest
  // value, whatever order it is taken in. No step is shorter than the least,
  // so the pieces' terms of a block of that many entries read only entries
  // right of it, already final: they are taken piece by piece over the
  // block (no entry waits on the one beside it), then the block carried
  // leftward.
  static void BestFromRight(const Layer& layer,
                            const std::vector<std::pair<int32_t, int32_t>>& span, int32_t low,
                            int32_t count, std::vector<double>& best) {
    // A piece whose span another's holds, with no longer a step and no less
    // a value, never gives the largest term: the other's term at each entry
    // is at least its own (the entries only shrink rightward). Of pieces
    // alike the first is kept.
    const auto covers = [&](size_t q, size_t p) {
      const Piece& a = layer.pieces[q];
      const Piece& b = layer.pieces[p];
      return span[q].first <= span[p].first && span[q].second >= span[p].second &&
             a.step <= b.step && a.value >= b.value;
    };
    std::vector<size_t> kept;
    for (size_t p = 0; p < layer.pieces.size(); ++p) {
      if (span[p].first > span[p].second) continue;
      bool covered = false;
      for (size_t q = 0; q < layer.pieces.size() && !covered; ++q) {
        covered =
            q != p && span[q].first <= span[q].second && covers(q, p) && (q < p || !covers(p, q));
      }
      if (!covered) kept.push_back(p);
    }
    int32_t least_step = std::numeric_limits<int32_t>::max(), most_step = 0;
    for (const size_t p : kept) {
      least_step = std::min(least_step, layer.pieces[p].step);
      most_step = std::max(most_step, layer.pieces[p].step);
    }
    // Zeros past the end stand for the entries there (the layer holds nothing
    // beyond it); every entry before it is written below.
    best.resize(count + 1 + most_step);
    std::fill(best.begin() + count, best.end(), 0.0);
    const int32_t block = std::max(1, least_step);
    std::vector<double> terms(block);
    for (int32_t top = count - 1; top >= 0; top -= block) {
      const int32_t bottom = std::max(0, top - block + 1);
      // Every entry is at least 0, so 0 stands for "no piece here".
      std::fill(terms.begin(), terms.begin() + (top - bottom + 1), 0.0);
      for (const size_t p : kept) {
        const int32_t from = std::max(bottom, span[p].first - low);
        const int32_t to = std::min(top, span[p].second - low);
        const double value = layer.pieces[p].value;
        const double* after = best.data() + layer.pieces[p].step;
        double* term = terms.data() - bottom;
        int32_t i = from;
#if defined(__SSE2__)
        // Two entries at once: the same sums, and the larger of two values
        // (neither a NaN nor a negative zero) is the one std::max takes.
        const __m128d values = _mm_set1_pd(value);
        for (; i + 1 <= to; i += 2) {
          const __m128d sum = _mm_add_pd(values, _mm_loadu_pd(after + i));
          _mm_storeu_pd(term + i, _mm_max_pd(sum, _mm_loadu_pd(term + i)));
        }
#endif
        for (; i <= to; ++i) term[i] = std::max(term[i], value + after[i]);
      }
      for (int32_t i = top; i >= bottom; --i) best[i] = std::max(best[i + 1], terms[i - bottom]);
    }
    best.resize(count + 1);
  }

  const Layer& layer(size_t n) const { return layers_[n]; }
  size_t layer_count() const { return layers_.size(); }

  // The distance (half-millimetres) from the axis a layer `thickness` mm
  // across with its lower face at y2 is valued at: its outer face, which the
  // bound lets come half a millimetre nearer where it lies below the axis
  // (moved down to the grid, a face above the axis only comes nearer).
  int32_t ValuedAt(int32_t y2, int32_t thickness) const {
    return rounding_ == Rounding::kSound ? std::max(std::abs(y2), std::abs(y2 + 2 * thickness))
                                         : std::max(y2 + 2 * thickness, -y2 - 1);
  }

 protected:
  // Half-millimetres a kerf takes: at least the kerf in the search, at most in the bound.
  int32_t KerfSteps(double kerf) const {
    return rounding_ == Rounding::kSound ? static_cast<int32_t>(std::ceil(2 * kerf - kEpsilon))
                                         : static_cast<int32_t>(std::floor(2 * kerf + kEpsilon));
  }

  void AddPiece(std::map<int32_t, Layer>& layers, double kerf, Piece piece,
                int32_t thickness) const {
    piece.step = 2 * piece.along + KerfSteps(kerf);
    Layer& layer = layers[thickness];
    layer.thickness = thickness;
    layer.pieces.push_back(piece);
  }

  double LayerValue(size_t n, int32_t u2) {
    if (u2 > outer2_) return 0.0;
    double& value = values_[n][u2];
    if (value < 0.0) value = PackLayer(n, u2, nullptr);
    return value;
  }

  Rounding rounding_;
  double kerf_ = 0.0;
  std::vector<Layer> layers_;  // ascending thickness
  int32_t outer2_ = 0;         // the largest section radius, half-millimetres, rounded up
  std::vector<std::vector<double>> values_;  // [layer][u2]: packed value, -1 until packed
};

// The search: the most valuable layered pattern on the grid, and bands with
// columns between given cuts, every board lying whole inside its section.
class LayerSearch : public LayerProgrammes {
 public:
  explicit LayerSearch(const LayeredTask& task) : LayerProgrammes(task, Rounding::kSound) {}

  // The best stack of layers and the layers chosen, bottom first.
  double Plan(std::vector<StackedLayer>* chosen) {
    std::vector<int32_t> choice;
    const std::vector<double> best = Stack(&choice);
    Walk(choice, -outer2_, chosen);
    return best[0];
  }

  // The best stack of layers held within [from2, to2] along them (a band
  // between two cuts), with its choices for Walk.
  double BandStack(int32_t from2, int32_t to2, std::vector<int32_t>* choice) const {
    std::map<std::pair<size_t, int32_t>, double> packed;
    const auto value = [&](size_t n, int32_t u2) {
      if (u2 > outer2_) return 0.0;
      auto found = packed.find({n, u2});
      if (found == packed.end()) {
        found = packed.emplace(std::pair{n, u2}, PackLayer(n, u2, nullptr, from2, to2)).first;
      }
      return found->second;
    };
    return StackOf(value, choice)[0];
  }

  // The stack from lower face y2 up (Stack), solved once: the columns.
  double StackFrom(int32_t y2) {
    if (stack_.empty()) stack_ = Stack(&stack_choice_);
    const int32_t i = std::max(0, y2 + outer2_);
    return i < static_cast<int32_t>(stack_.size()) ? stack_[i] : 0.0;
  }
  const std::vector<int32_t>& stack_choice() {
    StackFrom(0);
    return stack_choice_;
  }

  // The most a band with columns brings on the grid with the band from -low
  // to high (half-millimetres, low >= -high) and the columns beyond it.
  // Solved with its neighbours: one programme per layer and distance, from
  // the right cut leftward, gives the band's layers for every left cut, so
  // the pairs of one right cut nearest `low` are solved together and kept.
  double PairValue(int32_t high, int32_t low) {
    // A right cut left of the whole section leaves no band: the column holds it all.
    if (-high > outer2_ + 1) return StackFrom(high + kerf_steps());
    // Never narrower than nothing; past the section's edge a left cut changes nothing.
    low = std::clamp(low, -high, outer2_ + 1);
    const auto key = std::pair{high, low};
    if (const auto found = pair_values_.find(key); found != pair_values_.end()) {
      return found->second;
    }
    std::vector<int32_t> lows;
    for (int32_t l = std::max(-high, low - kPairsTogether / 2);
         l <= std::min(outer2_ + 1, low + kPairsTogether / 2); ++l) {
      if (pair_values_.count({high, l}) == 0) lows.push_back(l);
    }
    const std::vector<double> bands = BandStacks(high, lows);
    for (size_t k = 0; k < lows.size(); ++k) {
      pair_values_[{high, lows[k]}] =
          StackFrom(high + kerf_steps()) + StackFrom(lows[k] + kerf_steps()) + bands[k];
    }
    ++passes_;
    return pair_values_.at(key);
  }
  int32_t passes() const { return passes_; }

 private:
  // How many left cuts one pass of PairValue solves.
  static constexpr int32_t kPairsTogether = 64;

  // BandStack(-low, high) for each of `lows`.
  std::vector<double> BandStacks(int32_t high, const std::vector<int32_t>& lows) {
    const size_t count = lows.size();
    if (count == 0) return {};
    const auto [least_low, most_low] = std::minmax_element(lows.begin(), lows.end());
    const int32_t from2 = -*most_low;
    const int32_t rows = outer2_ + 1;
    if (free_rows_.empty()) free_rows_.assign(layers_.size(), std::vector<FreeRow>(rows));
    // [k][layer][u2]: the layer's boards within [-lows[k], high], every
    // entry written below; each left cut's stack reads its own rows in order.
    std::vector<double>& values = pass_values_;
    const size_t plane = layers_.size() * rows;
    values.resize(plane * count);
    std::vector<double> best;
    for (size_t n = 0; n < layers_.size(); ++n) {
      for (int32_t u2 = 0; u2 < rows; ++u2) {
        double* at = &values[n * rows + u2];
        const auto out = [at, plane](size_t k) -> double& { return at[k * plane]; };
        FreeRow& row = free_rows_[n][u2];
        if (high >= FreeFrom(n, u2, row)) {
          // The right cut takes no board away: the row kept for a window of left cuts.
          if (row.values.empty() || *least_low < row.first_low ||
              *most_low >= row.first_low + static_cast<int32_t>(row.values.size())) {
            FillFreeRow(n, u2, *least_low - kFreeWindow, *most_low + kFreeWindow, row);
          }
          for (size_t k = 0; k < count; ++k) out(k) = row.values[lows[k] - row.first_low];
          continue;
        }
        int32_t low = 0;
        PackFromRightInto(n, u2, from2, high, &low, nullptr, best);
        for (size_t k = 0; k < count; ++k) {
          const int32_t i = std::max(0, -lows[k] - low);
          out(k) = i < static_cast<int32_t>(best.size()) ? best[i] : 0.0;
        }
      }
    }
    std::vector<double> bands(count);
    for (size_t k = 0; k < count; ++k) {
      const double* own = &values[k * plane];
      bands[k] = StackOf([&](size_t n, int32_t u2) { return u2 < rows ? own[n * rows + u2] : 0.0; },
                         nullptr)[0];
    }
    return bands;
  }

  // A layer at one distance whose boards a right cut from `free_from` on
  // leaves whole: held within [-low, high] it is the layer held from -low
  // alone. PackFromRight's entry for a left edge depends only on the edges
  // right of it, and its spans are the same with such a right cut or none, so
  // its entries are those of the programme with no cuts; `values` keeps them
  // for the left cuts from `first_low` on.
  struct FreeRow {
    bool known = false;
    int32_t free_from = 0;
    int32_t first_low = 0;
    std::vector<double> values;
  };
  // Left cuts kept either side of those a pass asks for.
  static constexpr int32_t kFreeWindow = 64;

  // The least right cut that leaves every board of layer `n` at u2 whole:
  // each piece's last left edge plus its extent, as PackFromRight spans it.
  int32_t FreeFrom(size_t n, int32_t u2, FreeRow& row) const {
    if (row.known) return row.free_from;
    row.known = true;
    row.free_from = std::numeric_limits<int32_t>::min();
    const double u = u2 / 2.0;
    for (const Piece& piece : layers_[n].pieces) {
      if (u >= piece.radius) continue;
      const double c = std::sqrt(piece.radius * piece.radius - u * u);
      row.free_from = std::max(
          row.free_from, static_cast<int32_t>(std::floor(2 * (c - piece.along))) + 2 * piece.along);
    }
    return row.free_from;
  }

  // `row`'s values for the left cuts from `first` to `last`, the layer held
  // within [-low, the section's edge], as BandStacks reads PackFromRight.
  void FillFreeRow(size_t n, int32_t u2, int32_t first, int32_t last, FreeRow& row) const {
    int32_t low = 0;
    const std::vector<double> best =
        PackFromRight(n, u2, -last, std::numeric_limits<int32_t>::max(), &low);
    row.first_low = first;
    row.values.assign(last - first + 1, 0.0);
    for (int32_t l = first; l <= last; ++l) {
      const int32_t i = std::max(0, -l - low);
      row.values[l - first] = i < static_cast<int32_t>(best.size()) ? best[i] : 0.0;
    }
  }

  std::vector<double> stack_;
  std::vector<int32_t> stack_choice_;
  std::map<std::pair<int32_t, int32_t>, double> pair_values_;  // PairValue by (high, low)
  std::vector<std::vector<FreeRow>> free_rows_;                // [layer][u2]: BandStacks
  std::vector<double> pass_values_;                            // BandStacks' working space
  int32_t passes_ = 0;
};

// NestedFill's values kept by their keys (layer, distance and band ends in
// one word), in one table of slots probed in turn from the key's hash: a
// lookup reads one slot or a few side by side, where a node per value would
// cost a read from afar or two. Three quarters full at most: a probe soon
// meets an empty slot, and the table takes less room than the nodes did.
class NestedValues {
 public:
  // The value kept for `key`, nullptr where none is.
  const double* Find(uint64_t key) const {
    if (slots_.empty()) return nullptr;
    for (size_t at = Home(key);; at = Next(at)) {
      const Slot& slot = slots_[at];
      if (slot.value < 0.0) return nullptr;
      if (slot.key == key) return &slot.value;
    }
  }

  // Keeps `value` (at least 0, as every fill is) for `key`, which has none yet.
  void Insert(uint64_t key, double value) {
    if (4 * (used_ + 1) > 3 * slots_.size()) Grow();
    Place(key, value);
    ++used_;
  }

 private:
  struct Slot {
    uint64_t key = 0;
    double value = -1.0;  // below 0: empty
  };

  size_t Home(uint64_t key) const {
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
  }
  size_t Next(size_t at) const { return (at + 1) & (slots_.size() - 1); }

  void Place(uint64_t key, double value) {
    size_t at = Home(key);
    while (!(slots_[at].value < 0.0)) at = Next(at);
    slots_[at] = {key, value};
  }

  void Grow() {
    const std::vector<Slot> old = std::move(slots_);
    bits_ = old.empty() ? 12 : bits_ + 1;
    slots_.assign(size_t{1} << bits_, Slot{});
    for (const Slot& slot : old) {
      if (!(slot.value < 0.0)) Place(slot.key, slot.value);
    }
  }

  std::vector<Slot> slots_;  // 2^bits_ of them, or none before the first value
  int32_t bits_ = 0;
  size_t used_ = 0;
};

// The bound: the same programmes relaxed, and the columns beside every band.
class LayerBound : public LayerProgrammes {
 public:
  explicit LayerBound(const LayeredTask& task) : LayerProgrammes(task, Rounding::kRelaxed) {
    fills_.resize(layers_.size());
    chords_.assign(layers_.size(), std::vector<std::vector<double>>(outer2_ + 1));
    rows_.assign(layers_.size() * (outer2_ + 1), Row{});
    lengths_.resize(layers_.size());
  }

  // At least the value of every pattern of a band of layers between two
  // parallel cuts with columns beside it (layers a quarter turn round,
  // outward from each cut), the cuts anywhere, whose cuts give H and M:
  // PairBound(H, M).
  //
  // Why. Let the cuts lie at xlo <= xhi, H = floor(2 xhi) and M = floor(-2 xlo),
  // so xhi < (H + 1) / 2, xlo > -(M + 1) / 2 and a real band has H + M >= -2.
  // The columns beyond xhi are a stack of layers turned round whose first
  // face lies at least xhi + k from the axis, so on the grid at least H + k2
  // (k2 the relaxed kerf steps, by the floor rule of the proof above): they
  // are worth at most the relaxed stack from H + k2; the columns before xlo,
  // mirrored, at most the stack from M + k2. A layer of the band holds boards
  // inside the band and inside their chords, so it is worth at most the
  // whole-chord layer and at most NestedFill(H + 1, M + 1), which holds each
  // board to the band's part of its own chord; the band's layers, a stack,
  // at most BandLayers(H + 1, M + 1). The largest sum over H and M (from
  // FirstEnd, below which the columns hold the whole section, up to the
  // section's edge) bounds every such pattern (SearchCutPairs finds it); a
  // band over the whole section, without columns, is the layered pattern,
  // bound by the relaxed stack alone.
  //
  // That stack only grows with either end, and the columns only shrink as a
  // cut moves out, so RangeBound bounds a whole range of pairs at once.

  // H or M below it adds nothing (half-millimetres, see PairBound).
  int32_t FirstEnd() const { return -outer2_ - kerf2(); }
  int32_t kerf2() const { return KerfSteps(kerf_); }

  // The relaxed stack of layers whose lower faces lie at or above y2
  // (half-millimetres): it only shrinks as y2 grows.
  double StackFrom(int32_t y2) {
    if (stack_.empty()) stack_ = Stack(nullptr);
    const int32_t i = std::max(0, y2 + outer2_);
    return i < static_cast<int32_t>(stack_.size()) ? stack_[i] : 0.0;
  }

  // At least every pattern of a band with columns whose cuts give H = `high`
  // and M = `low` (the proof at PairBound).
  double PairBound(int32_t high, int32_t low) {
    return StackFrom(high + kerf2()) + StackFrom(low + kerf2()) + Band(high + 1, low + 1);
  }

  // At least every pattern of a band with columns whose H lies in [h0, h1] and
  // M in [l0, l1]: the columns only lose as a cut moves out and the band's
  // layers only gain (PairBound), so the nearest cuts' columns and the
  // farthest cuts' band bound every pair of the range.
  double RangeBound(int32_t h0, int32_t h1, int32_t l0, int32_t l1) {
    return StackFrom(h0 + kerf2()) + StackFrom(l0 + kerf2()) + Band(h1 + 1, l1 + 1);
  }

  // The band stack between ends `a` and `b` (BandLayers), solved once.
  double Band(int32_t a, int32_t b) {
    // Band ends past the section's largest half-chord change nothing.
    a = std::min(a, outer2_ + 1);
    b = std::min(b, outer2_ + 1);
    if (a > b) std::swap(a, b);  // the stack is the same mirrored
    auto found = solved_.find({a, b});
    if (found == solved_.end()) found = solved_.emplace(std::pair{a, b}, BandLayers(a, b)).first;
    return found->second;
  }
  size_t bands_solved() const { return solved_.size(); }

  // BandLayers' value of the layer `thickness` mm across valued at u2 (ValuedAt) in a band
  // reaching `right` half-millimetres right of the axis and `left` left of it
  // (0: no such layer).
  double BandLayer(int32_t thickness, int32_t u2, int32_t right, int32_t left) {
    for (size_t n = 0; n < layers_.size(); ++n) {
      if (layers_[n].thickness == thickness) return BandLayerValue(n, u2, right, left);
    }
    return 0.0;
  }

 private:
  // The relaxed stack of the layers of a band reaching `right` and `left`
  // half-millimetres from the axis, each worth at most its whole-chord value
  // and NestedFill (see PairBound).
  double BandLayers(int32_t right, int32_t left) {
    // Each layer at each distance once: the stack asks for it above and below the axis.
    const size_t row = outer2_ + 2;
    std::vector<double>& values = band_values_;
    values.assign(layers_.size() * row, -1.0);
    const auto value = [&](size_t n, int32_t u2) {
      double& known = values[n * row + u2];
      if (known < 0.0) known = BandLayerValue(n, u2, right, left);
      return known;
    };
    return StackOf(value, nullptr)[0];
  }

  // A band layer `n` at u2: at most the whole-chord layer and at most NestedFill.
  double BandLayerValue(size_t n, int32_t u2, int32_t right, int32_t left) {
    const double whole = LayerValue(n, u2);
    if (whole <= 0.0) return 0.0;
    return std::min(whole, NestedFill(n, u2, right, left));
  }

  // The best fill of layer `n`'s boards at u2 half-millimetres from the axis
  // in a band reaching `right` and `left` half-millimetres from it, each board
  // taking its step, where the boards of each length take no more room, with
  // their kerfs, than the band's part of their own chord plus a kerf.
  //
  // Why this bounds a band layer. In a band [xlo, xhi] a board of length len
  // lies inside I(len), the band's part of its own chord [-c, c], of length
  // min(xhi, c) + min(-xlo, c). Chords are centred on the axis, so these
  // parts are nested: take the lengths in the order of their chords, narrowest
  // first. Laid side by side from one end in that order, a kerf apart, the
  // boards still fit, and those of the first j lengths end within |I| plus a
  // kerf of that end, I the j-th part (they all lay in it). By the floor rule
  // of LayerProgrammes each board's step, an integer, is at most its real extent
  // plus a kerf, so the steps of the first j lengths sum to at most
  // 2 (|I| + kerf) <= reach = min(H + 1, 2c) + min(M + 1, 2c) + 2 kerf, with
  // H + 1 = `right`, M + 1 = `left` (PairBound; 2c on the relaxed grid is at
  // least the true chord). Where an end takes part in the min, 2 xhi < H + 1
  // (or -2 xlo < M + 1) makes that strict, and an integer strictly below reach
  // is at most ceil(reach) - 1; otherwise at most floor(reach): the cap. A
  // prefix programme with each board's end held to its own cap is worth at
  // least the band layer. Below the least cap no cap binds and it is the Fill
  // of the boards that fit at u.
  double NestedFill(size_t n, int32_t u2, int32_t right, int32_t left) {
    // Band ends past the widest chord change nothing: keep one key for them
    // (one past it, so that no cap takes such an end for one that binds).
    // What most calls need, kept together per layer and distance.
    Row& row = rows_[n * (outer2_ + 1) + u2];
    if (row.widest < 0) {
      row.widest = static_cast<int32_t>(std::ceil(Chord2(n, u2))) + 1;
      const LayerLengths& lengths = Lengths(n);
      if (lengths.first[u2] < lengths.first[u2 + 1]) {
        row = {row.widest, lengths.lengths[lengths.first[u2]].chord, lengths.fill[u2]};
      }
    }
    right = std::min(right, row.widest);
    left = std::min(left, row.widest);
    if (right > left) std::swap(right, left);  // the caps are the same mirrored
    if (row.fill == nullptr) return 0.0;       // no board has a chord here
    const double* fill = row.fill;
    // A band no wider on either side than the narrowest chord binds every
    // length alike (right <= left <= each chord): one cap for all.
    if (left <= row.least_chord) {
      const int32_t cap = static_cast<int32_t>(std::ceil(right + left + 2 * kerf_ - kEpsilon)) - 1;
      return cap < 0 ? 0.0 : fill[cap];
    }
    // Boards of one length share a chord and so a cap: the caps by length.
    const LayerLengths& lengths = lengths_[n];
    const Length* groups = &lengths.lengths[lengths.first[u2]];
    const size_t count = lengths.first[u2 + 1] - lengths.first[u2];
    // Per length the end its steps may reach: twice the band's part of its
    // chord plus a kerf, half-millimetres.
    std::vector<int32_t>& cap = cap_;
    cap.resize(count);
    int32_t least = std::numeric_limits<int32_t>::max(), most = -1;
    for (size_t g = 0; g < count; ++g) {
      const double chord = groups[g].chord;
      const double reach =
          std::min<double>(right, chord) + std::min<double>(left, chord) + 2 * kerf_;
      // Where a band end binds, the steps' integer sum stays strictly below reach.
      const bool binds = right <= chord || left <= chord;
      cap[g] = binds ? static_cast<int32_t>(std::ceil(reach - kEpsilon)) - 1
                     : static_cast<int32_t>(std::floor(reach + kEpsilon));
      least = std::min(least, cap[g]);
      // A length none of whose boards has room in the band adds nothing.
      if (cap[g] >= groups[g].least_step) most = std::max(most, cap[g]);
    }
    if (most < 0) return 0.0;
    // Up to the least cap of every length (fitting or not) no cap binds:
    // there the programme is the Fill of every board with a chord.
    least = std::max(least, 0);
    if (least >= most) return fill[most];
    // The capped programme lies between the Fill at the least cap (where it
    // starts) and at the last (it takes fewer boards at each room, and the
    // Fill only grows with room): where those agree, it is that value.
    if (fill[least] == fill[most]) return fill[least];
    // Where no two steps fit between the least cap and the last, at most one
    // board ends past the least cap: the best is that board, as late as its
    // cap lets it end, after the Fill before it (Fill only grows with room).
    int32_t shortest = std::numeric_limits<int32_t>::max();
    for (size_t g = 0; g < count; ++g) {
      if (cap[g] > least) shortest = std::min(shortest, groups[g].least_step);
    }
    if (most - least < shortest) {
      double value = fill[least];
      for (size_t g = 0; g < count; ++g) {
        if (cap[g] <= least) continue;
        const int32_t end = std::min(cap[g], most);
        // No board of the Fill ending at `end` beats the Fill there.
        if (fill[end] <= value) continue;
        for (uint32_t k = groups[g].begin; k < groups[g].end; ++k) {
          const LengthPiece& piece = lengths.pieces[k];
          if (end >= piece.step) value = std::max(value, fill[end - piece.step] + piece.value);
        }
      }
      return value;
    }
    const uint64_t key = (static_cast<uint64_t>(n) << 48) | (static_cast<uint64_t>(u2) << 32) |
                         (static_cast<uint64_t>(static_cast<uint16_t>(right)) << 16) |
                         static_cast<uint16_t>(left);
    if (const double* known = nested_.Find(key); known != nullptr) return *known;
    std::vector<double>& best = best_;
    best.assign(fill, fill + least + 1);
    best.resize(most + 1, 0.0);
    for (int32_t room = least + 1; room <= most; ++room) {
      best[room] = best[room - 1];
      for (size_t g = 0; g < count; ++g) {
        if (room > cap[g]) continue;
        for (uint32_t k = groups[g].begin; k < groups[g].end; ++k) {
          const LengthPiece& piece = lengths.pieces[k];
          if (piece.step > room) continue;
          best[room] = std::max(best[room], best[room - piece.step] + piece.value);
        }
      }
    }
    nested_.Insert(key, best[most]);
    return best[most];
  }

  // Per layer, at every distance, the pieces with a chord there by length
  // (one chord per length), narrowest chord first, and the Fill of all of
  // them; all distances side by side, as the band stack asks for them.
  struct Length {
    double chord = 0.0;
    int32_t least_step = 0;       // its shortest step
    uint32_t begin = 0, end = 0;  // its pieces in LayerLengths::pieces
  };
  struct LengthPiece {
    int32_t step = 0;
    double value = 0.0;
  };
  struct LayerLengths {
    std::vector<uint32_t> first;  // distance u2's lengths: lengths[first[u2]] to [first[u2 + 1]]
    std::vector<Length> lengths;
    std::vector<LengthPiece> pieces;
    std::vector<const double*> fill;  // per distance, nullptr where no piece has a chord
  };
  const LayerLengths& Lengths(size_t n) {
    LayerLengths& lengths = lengths_[n];
    if (!lengths.first.empty()) return lengths;
    const std::vector<Piece>& pieces = layers_[n].pieces;
    for (int32_t u2 = 0; u2 <= outer2_; ++u2) {
      lengths.first.push_back(static_cast<uint32_t>(lengths.lengths.size()));
      const std::vector<double>& chords = PieceChords2(n, u2);
      std::vector<bool> fits(chords.size(), false);
      std::vector<uint32_t> order;
      for (size_t p = 0; p < chords.size(); ++p) {
        if (chords[p] > 0.0) {
          fits[p] = true;
          order.push_back(static_cast<uint32_t>(p));
        }
      }
      lengths.fill.push_back(order.empty() ? nullptr : Fill(n, fits).data());
      std::stable_sort(order.begin(), order.end(),
                       [&](uint32_t a, uint32_t b) { return chords[a] < chords[b]; });
      for (size_t k = 0; k < order.size(); ++k) {
        const double chord = chords[order[k]];
        const int32_t step = pieces[order[k]].step;
        const uint32_t at = static_cast<uint32_t>(lengths.pieces.size());
        if (k == 0 || chord != lengths.lengths.back().chord) {
          lengths.lengths.push_back({chord, step, at, at});
        }
        Length& length = lengths.lengths.back();
        length.least_step = std::min(length.least_step, step);
        lengths.pieces.push_back({step, pieces[order[k]].value});
        length.end = at + 1;
      }
    }
    lengths.first.push_back(static_cast<uint32_t>(lengths.lengths.size()));
    return lengths;
  }

  // Twice the widest chord of layer `n` at u2 half-millimetres from the axis.
  double Chord2(size_t n, int32_t u2) {
    const std::vector<double>& chords = PieceChords2(n, u2);
    return chords.empty() ? 0.0 : *std::max_element(chords.begin(), chords.end());
  }

  // Per piece of layer `n` twice its half-chord at u2 half-millimetres from
  // the axis (0 where it does not fit).
  const std::vector<double>& PieceChords2(size_t n, int32_t u2) {
    std::vector<double>& chords = chords_[n][u2];
    if (!chords.empty() || layers_[n].pieces.empty()) return chords;
    const double u = u2 / 2.0;
    for (const Piece& piece : layers_[n].pieces) {
      chords.push_back(u < piece.radius ? 2 * std::sqrt(piece.radius * piece.radius - u * u) : 0.0);
    }
    return chords;
  }

  // Per room in half-millimetres the best fill of layer `n`'s boards that
  // `fits` marks, each taking its step, lengths and chords aside.
  const std::vector<double>& Fill(size_t n, const std::vector<bool>& fits) {
    std::vector<double>& fill = fills_[n][fits];
    if (!fill.empty()) return fill;
    const int32_t most = 4 * outer2_ + 2 * KerfSteps(kerf_) + 2;
    fill.assign(most + 1, 0.0);
    const std::vector<Piece>& pieces = layers_[n].pieces;
    for (int32_t room = 1; room <= most; ++room) {
      fill[room] = fill[room - 1];
      for (size_t p = 0; p < pieces.size(); ++p) {
        if (fits[p] && pieces[p].step <= room) {
          fill[room] = std::max(fill[room], fill[room - pieces[p].step] + pieces[p].value);
        }
      }
    }
    return fill;
  }

  // [layer][boards that fit][room]: the band bound's fills, on demand
  std::vector<std::unordered_map<std::vector<bool>, std::vector<double>>> fills_;
  std::vector<LayerLengths> lengths_;  // [layer]: Lengths
  // NestedFill's working space, kept between calls.
  std::vector<int32_t> cap_;
  std::vector<double> best_;
  std::vector<std::vector<std::vector<double>>> chords_;  // [layer][u2][piece]: PieceChords2
  // Per layer and distance: Chord2 rounded up and one more (-1 until known),
  // the narrowest chord there and the Fill of the boards with a chord (none
  // where no board has one).
  struct Row {
    int32_t widest = -1;
    double least_chord = 0.0;
    const double* fill = nullptr;
  };
  std::vector<Row> rows_;            // [layer x (outer2_ + 1) + u2]
  std::vector<double> band_values_;  // BandLayers' working space, kept between bands
  NestedValues nested_;              // NestedFill by layer, u2 and band ends
  std::vector<double> stack_;        // the relaxed Stack, once asked for
  std::map<std::pair<int32_t, int32_t>, double> solved_;  // Band by its ends, lower first
};

}  // namespace

double BoardValue(const SizeItem& size, const TaskRow& task) {
  const double priced =
      static_cast<double>(size.h + task.dh) * (size.w + task.dw) * (size.l + task.dl) * size.stoim;
  return priced / kCubicMmPerCubicM;
}

namespace {

// The boards of `layers` as `planner` packs them, each within [from2, to2];
// `place` turns a board (piece, left edge along the layer, lower face) into the log's frame.
template <typename Place>
void AddLayers(const LayerProgrammes& planner, const std::vector<StackedLayer>& layers,
               int32_t from2, int32_t to2, const Place& place, LayeredPattern& pattern) {
  for (const auto& [n, y2] : layers) {
    const int32_t thickness = planner.layer(n).thickness;
    const int32_t u2 = std::max(std::abs(y2), std::abs(y2 + 2 * thickness));
    std::vector<Placed> placed;
    planner.PackLayer(n, u2, &placed, from2, to2);
    for (const Placed& board : placed) {
      const Piece& piece = planner.layer(n).pieces[board.piece];
      pattern.boards.push_back(place(piece, board.left2 / 2.0, y2 / 2.0, thickness));
      pattern.value += piece.value;
    }
  }
}

// A range of pairs of cuts, H in [h0, h1] and M in [l0, l1] (PairBound's
// names), with at least the value of every pattern of its pairs.
struct CutRange {
  double most = 0.0;
  int32_t h0 = 0, h1 = 0, l0 = 0, l1 = 0;
  bool operator<(const CutRange& other) const { return most < other.most; }
};

// The searched pair's value within this share of the bound proves it close enough.
constexpr double kTolerance = 1e-3;
// Where the best found lies farther than this share below the bound, the
// bound is taken again on the finer grid (FinerLayeredBound).
constexpr double kFinerGap = 5e-3;
// The most band stacks one search solves for ranges of pairs: past it the
// search stops with pairs left open and says so (the bound is then the
// largest bound of a range left open).
constexpr size_t kMostBands = 20000;
// The most passes of LayerSearch::PairValue one search takes, likewise.
constexpr int32_t kMostPairPasses = 400;

struct CutPairsFound {
  double bound = 0.0;  // at least every band with columns and every layered pattern
  double found = 0.0;  // the best pair's value (or the value given, when none beats it)
  // The best pair's cuts, half-millimetres: the band from -low to high.
  int32_t high = 0, low = 0;
  bool has_pair = false;
  int32_t searched = 0;
  bool closed = false;
};

// The pairs of cuts as ranges, best first: a range whose bound (`range_bound`
// of its cuts) exceeds `floor()` is split until it is one pair, handed to
// `pair` (which returns false to stop), and a range whose bound is at most
// `floor()` is closed. Returns false where it stopped at kMostBands band
// stacks (`bounds`) with ranges left open, `*open_most` then their largest bound.
template <typename RangeBound, typename Floor, typename Pair>
bool SplitCutRanges(LayerBound& bounds, const RangeBound& range_bound, const Floor& floor,
                    const Pair& pair, double* open_most) {
  const int32_t first = bounds.FirstEnd();
  const int32_t last = bounds.outer2();
  // From the first cut beyond which the bound's columns hold nothing on, a
  // pair's bound only grows as that cut moves out, and so does its searched
  // value (the search's columns lie within the bound's, its band only gains):
  // the section's edge stands for every such cut. Ranges run over the cuts
  // up to `edge`, which means `last`.
  int32_t edge = first;
  while (edge < last && bounds.StackFrom(edge + bounds.kerf2()) > 0.0) ++edge;
  const auto cut = [edge, last](int32_t end) { return end >= edge ? last : end; };
  std::priority_queue<CutRange> open;
  const auto push = [&](int32_t h0, int32_t h1, int32_t l0, int32_t l1) {
    if (l0 > h1) return;                 // the mirror image of pairs with H >= M
    if (cut(l1) < -2 - cut(h1)) return;  // no band: H + M >= -2
    const double most = range_bound(cut(h0), cut(h1), cut(l0), cut(l1));
    if (most > floor()) open.push({most, h0, h1, l0, l1});
  };
  push(first, edge, first, edge);
  while (!open.empty()) {
    const CutRange range = open.top();
    if (range.most <= floor()) break;
    if (bounds.bands_solved() >= kMostBands) {
      *open_most = range.most;
      return false;
    }
    open.pop();
    if (range.h0 == range.h1 && range.l0 == range.l1) {
      if (!pair(cut(range.h0), cut(range.l0), range.most)) return true;
      continue;
    }
    // Split the longer side in two: the upper half keeps the range's bound's band.
    if (range.h1 - range.h0 >= range.l1 - range.l0) {
      const int32_t mid = range.h0 + (range.h1 - range.h0) / 2;
      push(range.h0, mid, range.l0, range.l1);
      push(mid + 1, range.h1, range.l0, range.l1);
    } else {
      const int32_t mid = range.l0 + (range.l1 - range.l0) / 2;
      push(range.h0, range.h1, range.l0, mid);
      push(range.h0, range.h1, mid + 1, range.l1);
    }
  }
  return true;
}

// The bound on every band with columns and layered pattern: the largest
// pair's bound, found as the first pair the ranges reach (ranges below the
// relaxed stack, which holds the layered patterns, closed at once).
// `ranges`, when given, gets every range bounded and its bound.
double CutPairsBound(LayerBound& bounds, std::vector<CutRangeCheck>* ranges = nullptr) {
  const double whole = bounds.StackFrom(-bounds.outer2());
  double bound = whole;
  double open_most = 0.0;
  const bool done = SplitCutRanges(
      bounds,
      [&](int32_t h0, int32_t h1, int32_t l0, int32_t l1) {
        const double most = bounds.RangeBound(h0, h1, l0, l1);
        if (ranges != nullptr) ranges->push_back({h0, h1, l0, l1, most, false, 0.0});
        return most;
      },
      [whole] { return whole; },
      [&](int32_t, int32_t, double most) {
        bound = std::max(bound, most);
        return false;
      },
      &open_most);
  // At the limit every pair lies in a range left open, the largest of them open_most.
  return done ? bound : std::max(whole, open_most);
}

// The search of the bands with columns: once the bound is known, the ranges
// again, each bound by the search's own columns (sound: they hold every
// column the search lays) beside the bound's band, above the best found;
// every pair reached is searched. Ends when every range is closed or the
// best lies within kTolerance of the bound. `found`: the layered pattern's value.
// `ranges`, when given, gets every range bounded (the bound's and the search's)
// and its bound; `close_none` then splits every range down to its pairs.
CutPairsFound SearchCutPairs(LayerBound& bounds, LayerSearch& planner, double found,
                             std::vector<CutRangeCheck>* ranges = nullptr,
                             bool close_none = false) {
  CutPairsFound result;
  result.found = found;
  result.bound = CutPairsBound(bounds, ranges);
  const int32_t kerf2 = planner.kerf_steps();
  const int32_t last = planner.outer2();
  bool stopped = false;
  const auto floor = [&] {
    if (close_none) return -1.0;
    // Within the tolerance nothing is left to search: every range counts as closed.
    return result.found >= (1 - kTolerance) * result.bound ? std::numeric_limits<double>::max()
                                                           : result.found;
  };
  double open_most = 0.0;
  const bool done = SplitCutRanges(
      bounds,
      [&](int32_t h0, int32_t h1, int32_t l0, int32_t l1) {
        const double most = planner.StackFrom(h0 + kerf2) + planner.StackFrom(l0 + kerf2) +
                            bounds.Band(h1 + 1, l1 + 1);
        if (ranges != nullptr) ranges->push_back({h0, h1, l0, l1, most, true, 0.0});
        return most;
      },
      floor,
      [&](int32_t high, int32_t low_end, double) {
        if (planner.passes() >= kMostPairPasses) {
          stopped = true;
          return false;
        }
        // One pair: its band on the grid as the search packs it, never narrower than nothing.
        const int32_t low = std::min(std::max(low_end, -high), last + 1);
        const double value = planner.PairValue(high, low);
        ++result.searched;
        if (value > result.found) {
          result.found = value;
          result.high = high;
          result.low = low;
          result.has_pair = true;
        }
        return true;
      },
      &open_most);
  result.closed = done && !stopped;
  return result;
}

// The boards of the band with columns at (high, low), low >= -high.
LayeredPattern PairPattern(LayerSearch& planner, int32_t high, int32_t low) {
  const auto flat = [](const Piece& piece, double along, double face, int32_t) {
    return LayeredBoard{piece.size, piece.upright, along, face};
  };
  const int32_t kerf2 = planner.kerf_steps();
  const int32_t outer2 = planner.outer2();
  LayeredPattern pattern;
  std::vector<int32_t> band_choice;
  planner.BandStack(-low, high, &band_choice);
  std::vector<StackedLayer> band, right, left;
  planner.Walk(band_choice, -outer2, &band);
  AddLayers(planner, band, -low, high, flat, pattern);
  // Columns are layers a quarter turn round: across them runs x, along them y.
  const std::vector<int32_t>& choice = planner.stack_choice();
  planner.Walk(choice, high + kerf2, &right);
  AddLayers(
      planner, right, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
      [](const Piece& piece, double along, double face, int32_t) {
        return LayeredBoard{piece.size, !piece.upright, face, along};
      },
      pattern);
  planner.Walk(choice, low + kerf2, &left);
  AddLayers(
      planner, left, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
      [](const Piece& piece, double along, double face, int32_t thickness) {
        return LayeredBoard{piece.size, !piece.upright, -face - thickness, along};
      },
      pattern);
  return pattern;
}

}  // namespace

LayeredPattern SearchLayered(const LayeredTask& task, LayeredSearchStats* stats) {
  LayerSearch planner(task);
  std::vector<StackedLayer> layers;
  LayeredPattern best;
  planner.Plan(&layers);
  AddLayers(
      planner, layers, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
      [](const Piece& piece, double along, double face, int32_t) {
        return LayeredBoard{piece.size, piece.upright, along, face};
      },
      best);

  LayerBound bounds(task);
  const CutPairsFound pairs = SearchCutPairs(bounds, planner, best.value);
  if (pairs.has_pair) {
    LayeredPattern pattern = PairPattern(planner, pairs.high, pairs.low);
    if (pattern.value > best.value) best = std::move(pattern);
  }
  if (stats != nullptr) {
    stats->bound = pairs.bound;
    stats->pairs_searched = pairs.searched;
    stats->closed = pairs.closed;
    // Where the gap is wide the grid's rounding in the bound may make much of
    // it: the bound taken again on the finer grid, where that is lower.
    stats->finer = best.value < (1 - kFinerGap) * pairs.bound;
    if (stats->finer) stats->bound = std::min(pairs.bound, FinerLayeredBound(task));
  }
  return best;
}

double LayeredBound(const LayeredTask& task) {
  LayerBound bounds(task);
  return CutPairsBound(bounds);
}

// Why the log with every width doubled bounds this one. Doubling every
// width across the log (its diameters, the boards' thicknesses and widths,
// their allowances, the kerf; lengths along it stay) maps every pattern of a
// band with columns in this log onto one in the doubled log, each board onto
// one worth four times as much: (2h + 2dh) (2w + 2dw) (l + dl) price. So a
// quarter of the doubled log's bound holds every pattern here, and its
// half-millimetre grid is a quarter-millimetre one here: every rounding it
// turns in the pattern's favour is half as large. (The doubled figures are
// exact: whole numbers, the section's radii and chords only double.)
double FinerLayeredBound(const LayeredTask& task) { return LayeredBound(DoubledLog(task)) / 4; }

LayeredTask DoubledLog(LayeredTask task) {
  task.job.d_main *= 2;
  task.job.d_ext *= 2;
  task.job.sapwood_diameter *= 2;
  task.job.core_diameter *= 2;
  for (SizeItem& size : task.sizes) {
    size.h *= 2;
    size.w *= 2;
  }
  task.task.dh *= 2;
  task.task.dw *= 2;
  task.kerf *= 2;
  return task;
}

double LargestCutPairBound(const LayeredTask& task) {
  LayerBound bounds(task);
  double most = 0.0;
  for (int32_t high = bounds.FirstEnd(); high <= bounds.outer2(); ++high) {
    for (int32_t low = std::max(bounds.FirstEnd(), -2 - high); low <= bounds.outer2(); ++low) {
      most = std::max(most, bounds.PairBound(high, low));
    }
  }
  return most;
}

std::vector<CutRangeCheck> CheckCutRanges(const LayeredTask& task, bool close_none) {
  LayerSearch planner(task);
  std::vector<StackedLayer> layers;
  LayerBound bounds(task);
  std::vector<CutRangeCheck> ranges;
  SearchCutPairs(bounds, planner, planner.Plan(&layers), &ranges, close_none);
  // Each pair packed whole on its own, as the search packs the pair it reaches.
  LayerSearch plain(task);
  const int32_t last = plain.outer2();
  for (CutRangeCheck& range : ranges) {
    for (int32_t high = range.h0; high <= range.h1; ++high) {
      for (int32_t low = std::max(range.l0, -2 - high); low <= range.l1; ++low) {
        const int32_t held = std::min(std::max(low, -high), last + 1);
        // A right cut left of the whole section: no band, the column holds it all.
        const double value = -high > last + 1 ? plain.StackFrom(high + plain.kerf_steps())
                                              : plain.PairValue(high, held);
        range.most_pair = std::max(range.most_pair, value);
      }
    }
  }
  return ranges;
}

std::vector<CutPairValues> ValueCutPairs(const LayeredTask& task,
                                         const std::vector<std::pair<int32_t, int32_t>>& pairs) {
  LayerSearch planner(task);
  std::vector<CutPairValues> values;
  for (auto [high, low] : pairs) {
    // Held to the section as the search holds the pairs it reaches.
    high = std::min(high, planner.outer2());
    low = std::min(std::max(low, -high), planner.outer2() + 1);
    const double searched = planner.PairValue(high, low);
    values.push_back({high, low, searched, PairPattern(planner, high, low).value});
  }
  return values;
}

std::vector<std::pair<double, double>> SearchLayerValues(const LayeredTask& task, int32_t thickness,
                                                         int32_t u2, int32_t to2) {
  LayerSearch planner(task);
  std::vector<std::pair<double, double>> values;
  for (size_t n = 0; n < planner.layer_count(); ++n) {
    if (planner.layer(n).thickness != thickness) continue;
    for (int32_t from2 = -planner.outer2() - 2; from2 <= planner.outer2() + 2; ++from2) {
      std::vector<Placed> placed;
      values.push_back({planner.PackLayer(n, u2, nullptr, from2, to2),
                        planner.PackLayer(n, u2, &placed, from2, to2)});
    }
  }
  return values;
}

double BandLayerBound(const LayeredTask& task, int32_t thickness, double u, double low,
                      double high) {
  LayerBound planner(task);
  // The band's ends as PairBound takes them: H + 1 and M + 1; the layer valued
  // as ValuedAt values it on either side of the axis.
  return planner.BandLayer(thickness,
                           std::max(0, static_cast<int32_t>(std::ceil(2 * u - kEpsilon)) - 1),
                           static_cast<int32_t>(std::floor(2 * high)) + 1,
                           static_cast<int32_t>(std::floor(-2 * low)) + 1);
}

}  // namespace millplan::layered
