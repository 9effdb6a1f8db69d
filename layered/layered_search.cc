#include "layered/layered_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <unordered_map>

namespace millplan::layered {
namespace {

constexpr double kCubicMmPerCubicM = 1e9;
// Slack for the floating square roots when a position is turned in the
// pattern's favour (the bound); the search takes no slack.
constexpr double kEpsilon = 1e-9;
// The band bound's finest grid: about this many band ends across the section
// (its two coarser grids a third and a ninth as many).
constexpr int32_t kGridPoints = 144;
// The most band stacks the band bound solves exactly after its grid.
constexpr size_t kMostRefined = 1500;

// Band stacks (LayerBound::BandBound) at the points of a grid of band ends,
// from `first` + 1 up to `last` in even steps, each solved when first asked.
// The stack only grows with either end, so the grid point at or above both
// ends bounds the stack there, and the one at or below is bounded by it.
class BandGrid {
 public:
  BandGrid(int32_t first, int32_t last, int32_t points)
      : first_(first),
        step_(std::max(1, (last - first) / std::max(points, 1))),
        count_((last - first) / step_ + 2),
        values_(static_cast<size_t>(count_) * count_, -1.0) {}

  template <typename Band>
  double Above(int32_t a, int32_t b, const Band& band) {
    return At(Up(a), Up(b), band);
  }
  template <typename Band>
  double Below(int32_t a, int32_t b, const Band& band) {
    return At(Down(a), Down(b), band);
  }

 private:
  int32_t Up(int32_t end) const { return (end - first_ - 1 + step_ - 1) / step_; }
  int32_t Down(int32_t end) const { return (end - first_ - 1) / step_; }

  template <typename Band>
  double At(int32_t i, int32_t j, const Band& band) {
    double& value = values_[static_cast<size_t>(i) * count_ + j];
    if (value < 0.0) value = band(first_ + 1 + i * step_, first_ + 1 + j * step_);
    return value;
  }

  int32_t first_, step_, count_;
  std::vector<double> values_;  // [i][j], -1 until solved
};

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
  int32_t along = 0;   // extent along the layer, mm
  double radius = 0;   // the section at the board's length, mm
  double value = 0;
  int32_t step = 0;    // half-millimetres from its left edge to the next board's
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
//  - The layer's outer face moves by at most half a millimetre, so u' - 0.5
//    <= u: the relaxed layer is valued at u' - 0.5 (never below 0), where its
//    chord is at least the true one.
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
      if (size.w != size.h) AddPiece(layers, task.kerf, {size, true, size.h, radius, value, 0}, size.w);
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
    return StackOf([this](size_t n, int32_t u2) { return LayerValue(n, ValuedAt(u2)); }, choice);
  }

  // The same stack programme with layer `n` worth value(n, u2) when its outer
  // face lies u2 half-millimetres from the axis.
  template <typename Value>
  std::vector<double> StackOf(const Value& value, std::vector<int32_t>* choice) const {
    const int32_t count = 2 * outer2_ + 1;
    std::vector<double> best(count + 1, 0.0);
    if (choice != nullptr) choice->assign(count + 1, -1);
    for (int32_t i = count - 1; i >= 0; --i) {
      const int32_t y2 = i - outer2_;
      best[i] = best[i + 1];
      for (size_t n = 0; n < layers_.size(); ++n) {
        const int32_t u2 = std::max(std::abs(y2), std::abs(y2 + 2 * layers_[n].thickness));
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
    if (low > high) return 0.0;
    const int32_t count = high - low + 1;
    std::vector<double> best(count + 1, 0.0);
    std::vector<int32_t> choice(count + 1, -1);
    for (int32_t i = count - 1; i >= 0; --i) {
      const int32_t x2 = low + i;
      best[i] = best[i + 1];
      for (size_t p = 0; p < layer.pieces.size(); ++p) {
        if (x2 < span[p].first || x2 > span[p].second) continue;
        const int32_t next = i + layer.pieces[p].step;
        const double total = layer.pieces[p].value + (next <= count ? best[next] : 0.0);
        if (total > best[i]) {
          best[i] = total;
          choice[i] = static_cast<int32_t>(p);
        }
      }
    }
    if (placed != nullptr) {
      for (int32_t i = 0; i < count;) {
        if (choice[i] < 0) {
          ++i;
          continue;
        }
        placed->push_back({static_cast<size_t>(choice[i]), low + i});
        i += layer.pieces[choice[i]].step;
      }
    }
    return best[0];
  }

  const Layer& layer(size_t n) const { return layers_[n]; }

  // The distance (half-millimetres) a layer whose outer face lies u2 from the
  // axis is valued at: the bound lets the face come half a millimetre nearer.
  int32_t ValuedAt(int32_t u2) const {
    return rounding_ == Rounding::kSound ? u2 : std::max(0, u2 - 1);
  }

 protected:
  // Half-millimetres a kerf takes: at least the kerf in the search, at most in the bound.
  int32_t KerfSteps(double kerf) const {
    return rounding_ == Rounding::kSound ? static_cast<int32_t>(std::ceil(2 * kerf - kEpsilon))
                                         : static_cast<int32_t>(std::floor(2 * kerf + kEpsilon));
  }

  void AddPiece(std::map<int32_t, Layer>& layers, double kerf, Piece piece, int32_t thickness) const {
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
};

// The bound: the same programmes relaxed, and the columns beside every band.
class LayerBound : public LayerProgrammes {
 public:
  explicit LayerBound(const LayeredTask& task) : LayerProgrammes(task, Rounding::kRelaxed) {
    fills_.resize(layers_.size());
    chords_.assign(layers_.size(), std::vector<std::vector<double>>(outer2_ + 1));
    widest_.assign(layers_.size(), std::vector<int32_t>(outer2_ + 1, -1));
    last_fills_.assign(layers_.size(), std::vector<LastFill>(outer2_ + 1));
  }

  // At least the value of every pattern of a band of layers between two
  // parallel cuts with columns beside it (layers a quarter turn round,
  // outward from each cut), the cuts anywhere.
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
  // at most BandLayers(H + 1, M + 1). That
  // stack only grows with either end, so taken at a grid point at or above
  // both ends it bounds them too (BandGrid): the grids give every pair of
  // cuts an upper value, and pairs are then taken exactly, most promising
  // first, until no pair left can beat the best exact one (or kMostRefined
  // stacks have been solved: then the best value left counts).
  // The largest sum over H and M bounds every such pattern; a band over the
  // whole section, without columns, is the layered pattern.
  // With `cuts`, per right cut the left cut where a pair may bring most.
  double BandBound(std::vector<CutPair>* cuts = nullptr) {
    const std::vector<double> stack = Stack(nullptr);
    const int32_t count = static_cast<int32_t>(stack.size()) - 1;
    const auto stack_from = [&](int32_t y2) {
      const int32_t i = std::max(0, y2 + outer2_);
      return i <= count ? stack[i] : 0.0;
    };
    const int32_t kerf2 = KerfSteps(kerf_);
    const int32_t first = -outer2_ - kerf2;  // H or M below it adds nothing
    // Band ends past the section's largest half-chord change nothing.
    const auto clip = [&](int32_t end) { return std::min(end, outer2_ + 1); };
    std::map<std::pair<int32_t, int32_t>, double> solved;
    const auto band = [&](int32_t a, int32_t b) {
      a = clip(a);
      b = clip(b);
      if (a > b) std::swap(a, b);  // the stack is the same mirrored
      auto found = solved.find({a, b});
      if (found == solved.end()) {
        found = solved.emplace(std::pair{a, b}, BandLayers(a, b)).first;
      }
      return found->second;
    };
    BandGrid coarsest(first, outer2_ + 1, kGridPoints / 9);
    BandGrid coarse(first, outer2_ + 1, kGridPoints / 3);
    BandGrid fine(first, outer2_ + 1, kGridPoints);

    // Every pair's upper value from the grids (each finer one only where the
    // coarser ones leave the pair a chance), and the best value the finest
    // grid's points below the ends prove the exact bound reaches.
    std::vector<CutPair> pairs;
    // Per right cut (from `first`) the left cut of the most a pair may bring as
    // far as it was worked out, solved or not: where the search tries bands
    // with columns.
    std::vector<CutPair> per_high(outer2_ - first + 1);
    const auto keep = [&](int32_t high, int32_t low, double most) {
      CutPair& here = per_high[high - first];
      if (most > here.most) here = {most, high, low};
    };
    double reached = stack[0];
    for (int32_t high = first; high <= outer2_; ++high) {
      const double right = stack_from(high + kerf2);
      for (int32_t low = std::max(first, -2 - high); low <= outer2_; ++low) {
        const double columns = right + stack_from(low + kerf2);
        double most = columns + coarsest.Above(high + 1, low + 1, band);
        if (most > reached) most = columns + coarse.Above(high + 1, low + 1, band);
        if (most > reached) most = columns + fine.Above(high + 1, low + 1, band);
        if (most <= reached) {
          keep(high, low, most);
          continue;
        }
        reached = std::max(reached, columns + fine.Below(high + 1, low + 1, band));
        pairs.push_back({most, high, low});
      }
    }
    std::sort(pairs.begin(), pairs.end(),
              [](const CutPair& x, const CutPair& y) { return x.most > y.most; });
    double best = stack[0];
    size_t refined = 0;
    for (CutPair& pair : pairs) {
      if (pair.most <= best) break;
      if (refined < kMostRefined) {
        const size_t before = solved.size();
        pair.most = stack_from(pair.high + kerf2) + stack_from(pair.low + kerf2) +
                    band(pair.high + 1, pair.low + 1);
        refined += solved.size() - before;
      }
      best = std::max(best, pair.most);
    }
    if (cuts != nullptr) {
      for (const CutPair& pair : pairs) keep(pair.high, pair.low, pair.most);
      for (int32_t high = first; high <= outer2_; ++high) {
        const CutPair& here = per_high[high - first];
        if (here.most > 0.0) cuts->push_back({here.most, high, here.low});
      }
    }
    return best;
  }

  // BandLayers' value of the layer `thickness` mm across at u2 in a band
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
  // and NestedFill (see BandBound).
  double BandLayers(int32_t right, int32_t left) {
    // Each layer at each distance once: the stack asks for it above and below the axis.
    std::vector<std::vector<double>> values(layers_.size(), std::vector<double>(outer2_ + 2, -1.0));
    const auto value = [&](size_t n, int32_t u2) {
      double& known = values[n][u2];
      if (known < 0.0) known = BandLayerValue(n, u2, right, left);
      return known;
    };
    return StackOf(value, nullptr)[0];
  }

  // A band layer `n` at u2: at most the whole-chord layer and at most NestedFill.
  double BandLayerValue(size_t n, int32_t u2, int32_t right, int32_t left) {
    const double whole = LayerValue(n, ValuedAt(u2));
    if (whole <= 0.0) return 0.0;
    return std::min(whole, NestedFill(n, ValuedAt(u2), right, left));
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
  // H + 1 = `right`, M + 1 = `left` (BandBound; 2c on the relaxed grid is at
  // least the true chord). Where an end takes part in the min, 2 xhi < H + 1
  // (or -2 xlo < M + 1) makes that strict, and an integer strictly below reach
  // is at most ceil(reach) - 1; otherwise at most floor(reach): the cap. A
  // prefix programme with each board's end held to its own cap is worth at
  // least the band layer. Below the least cap no cap binds and it is the Fill
  // of the boards that fit at u.
  double NestedFill(size_t n, int32_t u2, int32_t right, int32_t left) {
    // Band ends past the widest chord change nothing: keep one key for them
    // (one past it, so that no cap takes such an end for one that binds).
    int32_t& widest = widest_[n][u2];
    if (widest < 0) widest = static_cast<int32_t>(std::ceil(Chord2(n, u2))) + 1;
    right = std::min(right, widest);
    left = std::min(left, widest);
    if (right > left) std::swap(right, left);  // the caps are the same mirrored
    const Layer& layer = layers_[n];
    // Per piece the end its step may reach: twice the band's part of its chord
    // plus a kerf, half-millimetres.
    const std::vector<double>& chords = PieceChords2(n, u2);
    std::vector<int32_t>& cap = cap_;  // -1: the board has no room
    std::vector<bool>& fits = fits_;
    cap.assign(layer.pieces.size(), -1);
    fits.assign(layer.pieces.size(), false);
    int32_t least = std::numeric_limits<int32_t>::max(), most = -1;
    for (size_t p = 0; p < layer.pieces.size(); ++p) {
      if (!(chords[p] > 0.0)) continue;
      const double reach = std::min<double>(right, chords[p]) + std::min<double>(left, chords[p]) +
                           2 * kerf_;
      // Where a band end binds, the steps' integer sum stays strictly below reach.
      const bool binds = right <= chords[p] || left <= chords[p];
      cap[p] = binds ? static_cast<int32_t>(std::ceil(reach - kEpsilon)) - 1
                     : static_cast<int32_t>(std::floor(reach + kEpsilon));
      if (cap[p] < layer.pieces[p].step) continue;  // no room for it in the band
      fits[p] = true;
      least = std::min(least, cap[p]);
      most = std::max(most, cap[p]);
    }
    if (most < 0) return 0.0;
    // Up to the least cap the boards that fit at u take any room: their Fill
    // (at one distance mostly the same boards from one band to the next).
    LastFill& last = last_fills_[n][u2];
    if (last.fill == nullptr || last.fits != fits) last = {fits, &Fill(n, fits)};
    const std::vector<double>& fill = *last.fill;
    if (least == most) return fill[most];
    // Where no two steps fit between the least cap and the last, at most one
    // board ends past the least cap: the best is that board, as late as its
    // cap lets it end, after the Fill before it (Fill only grows with room).
    int32_t shortest = std::numeric_limits<int32_t>::max();
    for (size_t p = 0; p < layer.pieces.size(); ++p) {
      if (cap[p] > least) shortest = std::min(shortest, layer.pieces[p].step);
    }
    if (most - least < shortest) {
      double value = fill[least];
      for (size_t p = 0; p < layer.pieces.size(); ++p) {
        const int32_t end = std::min(cap[p], most);
        if (cap[p] > least && end >= layer.pieces[p].step) {
          value = std::max(value, fill[end - layer.pieces[p].step] + layer.pieces[p].value);
        }
      }
      return value;
    }
    const uint64_t key = (static_cast<uint64_t>(n) << 48) | (static_cast<uint64_t>(u2) << 32) |
                         (static_cast<uint64_t>(static_cast<uint16_t>(right)) << 16) |
                         static_cast<uint16_t>(left);
    const auto found = nested_.find(key);
    if (found != nested_.end()) return found->second;
    const int32_t from = std::max(0, least);
    std::vector<double>& best = best_;
    best.assign(fill.begin(), fill.begin() + from + 1);
    best.resize(most + 1, 0.0);
    for (int32_t room = from + 1; room <= most; ++room) {
      best[room] = best[room - 1];
      for (size_t p = 0; p < layer.pieces.size(); ++p) {
        const int32_t step = layer.pieces[p].step;
        if (room > cap[p] || step > room) continue;
        best[room] = std::max(best[room], best[room - step] + layer.pieces[p].value);
      }
    }
    nested_.emplace(key, best[most]);
    return best[most];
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
  // Per layer and distance the boards that last fitted there and their Fill
  // (the map's nodes stay put).
  struct LastFill {
    std::vector<bool> fits;
    const std::vector<double>* fill = nullptr;
  };
  std::vector<std::vector<LastFill>> last_fills_;
  // NestedFill's working space, kept between calls.
  std::vector<int32_t> cap_;
  std::vector<bool> fits_;
  std::vector<double> best_;
  std::vector<std::vector<std::vector<double>>> chords_;  // [layer][u2][piece]: PieceChords2
  std::vector<std::vector<int32_t>> widest_;  // [layer][u2]: Chord2 rounded up, -1 until known
  std::unordered_map<uint64_t, double> nested_;  // NestedFill by layer, u2 and band ends
};

}  // namespace

double BoardValue(const SizeItem& size, const TaskRow& task) {
  const double priced = static_cast<double>(size.h + task.dh) * (size.w + task.dw) *
                        (size.l + task.dl) * size.stoim;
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

// How many pairs of cuts the search tries, the most promising by the bound,
// and how far apart (half-millimetres) their right cuts lie at least. Near
// its top the bound is flat (many pairs within a hair of it), so its order
// barely tells which pair the board-true packing favours; a try is one band
// stack, little beside the bound's own.
constexpr size_t kBandTries = 16;
constexpr int32_t kBandSpacing = 10;

}  // namespace

LayeredPattern SearchLayered(const LayeredTask& task, double* bound) {
  LayerSearch planner(task);
  const auto flat = [](const Piece& piece, double along, double face, int32_t) {
    return LayeredBoard{piece.size, piece.upright, along, face};
  };
  std::vector<StackedLayer> layers;
  LayeredPattern best;
  planner.Plan(&layers);
  AddLayers(planner, layers, std::numeric_limits<int32_t>::min(),
            std::numeric_limits<int32_t>::max(), flat, best);

  // A band with columns: the pairs of cuts where the bound leaves most, tried in full.
  std::vector<CutPair> cuts;
  const double most = LayerBound(task).BandBound(&cuts);
  if (bound != nullptr) *bound = most;
  std::sort(cuts.begin(), cuts.end(),
            [](const CutPair& a, const CutPair& b) { return a.most > b.most; });
  std::vector<std::pair<int32_t, int32_t>> tried;  // (high, low)
  std::vector<int32_t> choice;
  const std::vector<double> stack = planner.Stack(&choice);
  const int32_t kerf2 = planner.kerf_steps();
  const int32_t outer2 = planner.outer2();
  const auto stack_from = [&](int32_t y2) {
    const int32_t i = std::max(0, y2 + outer2);
    return i < static_cast<int32_t>(stack.size()) ? stack[i] : 0.0;
  };
  for (const CutPair& cut : cuts) {
    if (tried.size() >= kBandTries || cut.most <= best.value) break;
    const int32_t high = cut.high;
    const int32_t low = std::max(cut.low, -high);  // the band from -low to high
    // The mirror image of a pair tried (its cuts swapped) packs the same.
    if (std::any_of(tried.begin(), tried.end(), [high, low](const auto& t) {
          return std::abs(t.first - high) < kBandSpacing || t == std::pair{low, high};
        })) {
      continue;
    }
    tried.push_back({high, low});
    std::vector<int32_t> band_choice;
    const double value = stack_from(high + kerf2) + stack_from(low + kerf2) +
                         planner.BandStack(-low, high, &band_choice);
    if (value <= best.value) continue;
    LayeredPattern pattern;
    std::vector<StackedLayer> band, right, left;
    planner.Walk(band_choice, -outer2, &band);
    AddLayers(planner, band, -low, high, flat, pattern);
    // Columns are layers a quarter turn round: across them runs x, along them y.
    planner.Walk(choice, high + kerf2, &right);
    AddLayers(planner, right, std::numeric_limits<int32_t>::min(),
              std::numeric_limits<int32_t>::max(),
              [](const Piece& piece, double along, double face, int32_t) {
                return LayeredBoard{piece.size, !piece.upright, face, along};
              },
              pattern);
    planner.Walk(choice, low + kerf2, &left);
    AddLayers(planner, left, std::numeric_limits<int32_t>::min(),
              std::numeric_limits<int32_t>::max(),
              [](const Piece& piece, double along, double face, int32_t thickness) {
                return LayeredBoard{piece.size, !piece.upright, -face - thickness, along};
              },
              pattern);
    if (pattern.value > best.value) best = std::move(pattern);
  }
  return best;
}

double LayeredBound(const LayeredTask& task) {
  return LayerBound(task).BandBound();
}

double BandLayerBound(const LayeredTask& task, int32_t thickness, double u, double low,
                      double high) {
  LayerBound planner(task);
  // The band's ends as BandBound takes them: H + 1 and M + 1.
  return planner.BandLayer(thickness, static_cast<int32_t>(std::ceil(2 * u - kEpsilon)),
                           static_cast<int32_t>(std::floor(2 * high)) + 1,
                           static_cast<int32_t>(std::floor(-2 * low)) + 1);
}

}  // namespace millplan::layered
