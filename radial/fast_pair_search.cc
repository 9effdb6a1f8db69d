// The fast pair search: the ring SearchPairs would keep, option for option.
//
// Its shortcuts, each leaving every decision of the straightforward search
// as it was:
// - Of count vectors that are alike as stacks (stack_layout.h) only the first
//   is tried, as A and as B. A pair with a later alike vector has the same
//   value, boards and layer sums as the pair with the first one, which was
//   visited before it; such a pair is never stored, because it fails the
//   value test or the tie-break against that earlier pair or against any
//   option stored since with the same value (fewer boards, or as many boards
//   and more A layers). Pairs that are not stored change nothing.
// - Whether the balance test rejects a pair follows from the layer counts
//   alone (DriftsApart); the fit test runs without it.
// - The B stacks a stack interleaves with are found by one walk of a tree
//   of thickness sequences (StackTree), with a core carrying the clearances
//   the fit test chains through both stacks; a failing layer rejects every
//   B below it. All rejections are alike, so the order in which they are
//   found does not matter; the pairs found are valued in ascending B order,
//   as they are visited.
// - On that walk the value parts are added up layer by layer as the walk
//   descends, in the order the reference adds them (pass by pass, A's layer
//   then B's), so a pair's parts are those of the reference to the bit. With
//   a core, a fill that reads the clearances the pair ends with is bounded on
//   the walk instead, and such a pair is filled once it is found.
// - Value bound: a candidate must be worth at least the best option stored
//   so far, which only rises. Once one is stored, a branch of the walk is
//   left when an upper bound on every pair below it stays under that value
//   (ValueBound; with a relative margin far above the rounding of the sums):
//   such pairs would be dropped by the value test and change nothing. A
//   node is judged before its B layer is filled, at that layer's bound, and
//   again with its fill. The bound's parts for the layers below a node read
//   only A's layers from that pass on, and are kept for every A that shares
//   them.
// - Each layer fill is taken from a memo keyed by everything the fill reads
//   (layer_fill_memo.h), through rows indexed by the other stack's offset
//   where no clearance moves it (FillLookup); the board mixes of the few
//   options stored are filled again from the same inputs.
// The interleave test reads the half-chords laid out once per vector; the
// value parts are added in the reference's order and grouping.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <limits>
#include <map>
#include <memory>
#include <unordered_map>

#include "radial/layer_fill_memo.h"
#include "radial/radial_optimizer.h"
#include "radial/stack_layout.h"

namespace millplan {

namespace {

// A 64-bit finaliser (splitmix64), for the slots of the value bound's rows.
uint64_t MixBits(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Whether the balance test rejects the pair. It runs at the end of every
// pass but the last (the one after which both cursors are exhausted), and
// the difference of the placed counts never shrinks from pass to pass, so
// only the last tested pass matters. A pair it rejects is rejected whether
// or not a layer fails before that pass; a pair it passes never fails it.
bool DriftsApart(const StackLayouts& stacks, int32_t a, int32_t count_a, int32_t b, int32_t count_b,
                 int32_t deviation_limit) {
  const int32_t last_tested = std::max(stacks.exhausted_after(a), stacks.exhausted_after(b)) - 1;
  if (last_tested < 1) return false;
  return std::abs(std::min(last_tested, count_a) - std::min(last_tested, count_b)) >
         deviation_limit;
}

// Without a core a fill reads, besides its layer, only the other stack's
// offset, and so it does with one (Independent) when the layer's inner face
// lies at or beyond the core's radius (the core then moves neither its start
// nor its room) or when its start, that offset, lies within the core's
// half-width s at that height (the row then starts at s whatever the
// clearances). Such fills are kept in a table of the kinds of layer
// (thickness, kind, inner face) by the number of that offset (A's in rows
// per kind, B's in rows per offset), so that a pair looks its fills up
// without hashing, and each is computed once. Any other
// fill starts at s or at the offset as the other stack's clearance decides:
// the memo is asked directly.
class FillLookup {
 public:
  FillLookup(LayerFillMemo& memo, const StackLayouts& stacks, bool has_core, bool board_center,
             double core_radius)
      : memo_(memo),
        stacks_(stacks),
        has_core_(has_core),
        board_center_(board_center),
        core_radius_(core_radius) {
    slot_a_.assign(stacks.total_layers(), -1);
    slot_b_.assign(stacks.total_layers(), -1);
    std::unordered_map<uint64_t, int32_t> slots_a;
    std::unordered_map<uint64_t, int32_t> slots_b;
    for (const int32_t t : stacks.distinct()) {
      const std::span<const StackLayer> layers = stacks.layers(t);
      const std::span<const int32_t> faces = stacks.face_numbers(t);
      for (int32_t i = 0; i < static_cast<int32_t>(layers.size()); ++i) {
        const uint64_t own = (static_cast<uint64_t>(layers[i].h) << 34) |
                             static_cast<uint64_t>(static_cast<uint32_t>(faces[i]));
        const uint64_t key_a = own | (static_cast<uint64_t>(KindA(i)) << 32);
        const int32_t index = stacks.first_layer(t) + i;
        slot_a_[index] =
            slots_a.try_emplace(key_a, static_cast<int32_t>(slots_a.size())).first->second;
        slot_b_[index] =
            slots_b.try_emplace(own, static_cast<int32_t>(slots_b.size())).first->second;
      }
    }
    rows_a_.resize(slots_a.size());
    rows_b_.resize(stacks.distinct_faces());
    b_slots_ = static_cast<int32_t>(slots_b.size());
    if (has_core_) {
      most_a_.resize(slots_a.size());
      most_b_.resize(slots_b.size());
    }
  }

  LayerKind KindA(int32_t i) const {
    if (!board_center_ || i != 0) return LayerKind::kA;
    return has_core_ ? LayerKind::kFirstBesideCore : LayerKind::kCentralRow;
  }

  // A's layer i of vector a beside B's offset other (numbered other_number).
  const LayerFill& FillA(int32_t a, int32_t i, double other, int32_t other_number,
                         double other_clear) {
    const StackLayer& layer = stacks_.layers(a)[i];
    const double y = stacks_.faces(a)[i];
    if (!Independent(y, other)) return memo_.Fill(KindA(i), layer.g, y, other, other_clear);
    return Lookup(rows_a_[slot_a_[stacks_.first_layer(a) + i]], other_number,
                  stacks_.distinct_faces(), KindA(i), layer.g, y, other);
  }

  // B's layer i of vector b beside A's offset other (numbered other_number).
  const LayerFill& FillB(int32_t b, int32_t i, double other, int32_t other_number,
                         double other_clear) {
    const double y = stacks_.faces(b)[i];
    if (!Independent(y, other)) {
      return memo_.Fill(LayerKind::kB, stacks_.layers(b)[i].g, y, other, other_clear);
    }
    return FillB(stacks_.first_layer(b) + i, stacks_.layers(b)[i].g, y, other, other_number);
  }
  // The same for an independent fill, the layer given by its place among
  // the layers laid out, its group and its inner face.
  const LayerFill& FillB(int32_t layer_index, int32_t g, double y, double other,
                         int32_t other_number) {
    return Lookup(rows_b_[other_number], slot_b_[layer_index], b_slots_, LayerKind::kB, g, y,
                  other);
  }

  // Whether the fill of a layer whose inner face lies at y, started at
  // `start`, is the same whatever the other stack's clearance, as CoreStart
  // decides.
  bool Independent(double y, double start) const {
    if (!has_core_) return true;
    const double yy = y < 0.0 ? 0.0 : y;
    return yy >= core_radius_ || start <= std::sqrt(core_radius_ * core_radius_ - yy * yy);
  }

  // The most a fill that is not independent can be worth: the row starts
  // at s or at its start, as the clearance decides; the better of both,
  // kept in rows as the independent fills are.
  double MostA(int32_t a, int32_t i, double other, int32_t other_number) {
    const int32_t g = stacks_.layers(a)[i].g;
    const double y = stacks_.faces(a)[i];
    double& most = MostOf(most_a_[slot_a_[stacks_.first_layer(a) + i]], other_number);
    if (most < 0.0) {
      most = std::max(memo_.Value(KindA(i), g, y, other, kAtCoreEdge),
                      memo_.Value(KindA(i), g, y, other, kAtStart));
    }
    return most;
  }
  // For B's layer given by its place among the layers laid out.
  double MostB(int32_t layer_index, int32_t g, double y, double other, int32_t other_number) {
    double& most = MostOf(most_b_[slot_b_[layer_index]], other_number);
    if (most < 0.0) {
      most = std::max(memo_.Value(LayerKind::kB, g, y, other, kAtCoreEdge),
                      memo_.Value(LayerKind::kB, g, y, other, kAtStart));
    }
    return most;
  }

 private:
  // A row's entry for the other offset's number; negative until known.
  double& MostOf(std::vector<double>& row, int32_t other_number) {
    if (row.empty()) row.assign(stacks_.distinct_faces(), -1.0);
    return row[other_number];
  }

  // Clearances that make CoreStart choose s, and the start.
  static constexpr double kAtCoreEdge = std::numeric_limits<double>::infinity();
  static constexpr double kAtStart = -std::numeric_limits<double>::infinity();

  // The fill at `at` of a row of `size` entries, computed when missing.
  const LayerFill& Lookup(std::vector<int32_t>& row, int32_t at, int32_t size, LayerKind kind,
                          int32_t g, double y, double start) {
    if (row.empty()) row.assign(size, -1);
    int32_t& fill = row[at];
    if (fill < 0) {
      fill = static_cast<int32_t>(kept_.size());
      kept_.push_back(memo_.Compute(kind, g, y, start, 0.0));
    }
    return kept_[fill];
  }

  LayerFillMemo& memo_;
  const StackLayouts& stacks_;
  const bool has_core_;
  const bool board_center_;
  const double core_radius_;
  std::vector<int32_t> slot_a_;  // per layer of a distinct vector: its row as an A layer
  std::vector<int32_t> slot_b_;  // ... and as a B layer
  std::vector<std::vector<int32_t>> rows_a_;  // per row: the fill's place in kept_, or -1
  // B's the other way round, per A offset by row, since a walk looks up
  // many B layers beside one A offset.
  std::vector<std::vector<int32_t>> rows_b_;
  int32_t b_slots_ = 0;
  std::vector<std::vector<double>> most_a_;  // per row: MostA by the other offset, or -1
  std::vector<std::vector<double>> most_b_;
  std::deque<LayerFill> kept_;  // keeps its elements in place as it grows
};

// The value parts of a pair, added layer by layer in the reference's order:
// the central A row once (twice beside a core), B's first layer in centre
// mode twice, every other layer four times.
struct ValueParts {
  double single = 0.0;
  double twice = 0.0;
  double quad = 0.0;
  int32_t boards = 0;

  void AddA(const LayerFill& fill, bool first_in_centre, bool has_core) {
    if (first_in_centre) {
      single += has_core ? fill.value * 2 : fill.value;
    } else {
      quad += fill.value;
    }
    boards += fill.boards;
  }
  void AddB(const LayerFill& fill, bool first_in_centre) {
    if (first_in_centre) {
      twice += fill.value;
    } else {
      quad += fill.value;
    }
    boards += fill.boards;
  }
  // Exactly this grouping, as SearchPairs.
  double PairValue() const { return quad * 4.0 + ((twice + twice) + single); }
};

// A bound where no pair can be found: it adds up and compares as nothing
// can be worth less.
constexpr double kNoPair = -std::numeric_limits<double>::infinity();

// The half-chords at a layer's outer face that bound its row: of the first
// size (the fit test's), of the largest section radius (the room), and of
// up to three smaller radii (the longer sizes' rooms).
constexpr size_t kMostLonger = 3;
struct LayerHalves {
  double first = 0.0;
  double room = 0.0;
  std::array<double, kMostLonger> longer{};
};

// Upper bounds on the fill of a layer without a core, from its geometry
// alone. The boards of a row lie side by side, a kerf between two, from its
// start to at most the half-chord of the size reaching farthest (the
// shortest), so their widths plus one kerf each add up to at most that room
// plus one kerf. The most a row of whole boards of a thickness is worth
// within such a room of r mm is tabled per thickness (an unbounded knapsack
// over its sizes, each taking its width and a kerf rounded down, the chord
// of each length and the length test left aside). The longer sizes reach
// less far: whatever the order of the row, the last of its boards with a
// section radius of at most r ends within the half-chord of r, so the
// boards of such sizes take at most that room plus one kerf (the longest
// lengths of a thickness, up to three radii below the largest, are tabled
// so, with the rest of the row in the whole room; Layer takes the least of
// these bounds). A layer whose first size
// does not fit beside its start is rejected by the fit test, so no pair
// with it is found (kNoPair). Off (never cuts) when a negative kerf,
// allowance or price could make a value or a room shrink the wrong way.
//
// With a core a row starts where CoreStart puts it, given the start
// proposed (the other stack's offset) and the clearance the other stack
// left. Above the core's height (yy = max(0, y) >= R, y the inner face) that
// is the proposed start. Within it, with s = sqrt(R^2 - yy^2) the core's
// half-width there, it is s when the proposed start lies within s, or when
// the other stack's clearance c satisfies h + kerf <= c - yy (the layer
// slips under the other stack's last layer, to the core's edge); otherwise
// the proposed start. So the row never starts short of s, and it starts at
// max(s, start) whenever no clearance c the other stack can have passes
// that test (CoreStartLow, given an upper bound on c).
//
// The clearances: every fit test and every fill of a layer sets its stack's
// clearance to its start, except a B fill that evaluates no mix (some size
// has no room at all), which leaves the one before. An A layer is judged
// and filled after the B layer of the pass before it (a pair with two or
// more A layers has a B layer), a B layer after A's layer of its own pass
// (or A's last). A start is s_o, the other stack's s at its face, or the
// offset this stack had when that was placed; such an offset lies at or
// short of this layer's face yy, so c - yy <= 0 < h + kerf never passes.
// Hence:
// - B's layer beside A's last layer, of face a: c <= s(max(0, a)) when
//   a lies within the core's height; else no c passes.
// - A's layer after B's first (A's second layer on): every s_o is at most
//   s(0) = sqrt(R^2), unless a fill finds its clearance set by the fit test
//   (any start A proposed then): only when B's first fill evaluates no mix,
//   which happens for no thickness where a B layer at B's starting face
//   lies within the core's height and every size's half-chord there
//   reaches R (FirstBLeavesClearance; otherwise A's layers are bounded
//   from s, as A's first always is).
// - A layer whose face may lie anywhere at y or beyond, of which a passing
//   clearance needs yy <= c - h - kerf, starts at the proposed start or at
//   s of that largest yy or farther out (CoreStartLowBeyond).
// With these starts every bound below holds with a core.
class ValueBound {
 public:
  explicit ValueBound(const RadialOptimizer& optimizer) {
    const TaskRow& task = optimizer.input().task;
    on_ = optimizer.kerf() >= 0.0 && task.dh >= 0 && task.dw >= 0 && task.dl >= 0 &&
          optimizer.max_layers() > 0;
    if (!on_) return;
    const std::vector<LayerGroup>& groups = optimizer.layer_groups();
    kerf_ = optimizer.kerf();
    core_radius_ = optimizer.core_radius();
    size_t entries_left = kLongerEntries;
    for (int32_t g = 0; g < static_cast<int32_t>(groups.size()); ++g) {
      const int32_t h = groups[g].g_h;
      const std::span<const SizeCell> sizes = optimizer.cells_a().layer(g, 0, groups[g].g_sizes);
      Thickness& thickness = thicknesses_.emplace_back();
      thickness.h = h;
      if (sizes.empty()) continue;
      thickness.first_w = sizes[0].c_w;
      thickness.first_radius = optimizer.SectionRadius(sizes[0].c_l);
      int32_t radius = 0;
      for (const SizeCell& cell : sizes) {
        if (cell.c_price <= 0 || cell.c_w <= 0) on_ = false;
        radius = std::max(radius, optimizer.SectionRadius(cell.c_l));
      }
      if (!on_) return;
      thickness.radius = radius;
      // The halves of a split thickness hold the same sizes.
      const bool half_of_split = g > 0 && groups[g - 1].g_h == h;
      if (!half_of_split) one_per_thickness_.push_back(g);
      // best[r]: the most whole boards of widths adding up to at most r mm are worth.
      const size_t rooms = static_cast<size_t>(std::max(radius, 0) + kerf_) + 1;
      thickness.best = Knapsack(optimizer, sizes, h, rooms, [](const SizeCell&) { return true; });
      if (half_of_split) {
        thickness.longer = thicknesses_[g - 1].longer;
        continue;
      }
      std::vector<int32_t> radii;
      for (const SizeCell& cell : sizes) radii.push_back(optimizer.SectionRadius(cell.c_l));
      std::sort(radii.begin(), radii.end());
      radii.erase(std::unique(radii.begin(), radii.end()), radii.end());
      for (size_t k = 0; k + 1 < radii.size() && k < kMostLonger; ++k) {
        const int32_t longer_radius = radii[k];
        // The half-chords of the two radii differ by at most sqrt(radius^2 - longer^2).
        const size_t steps =
            static_cast<size_t>(std::sqrt(static_cast<double>(radius) * radius -
                                          static_cast<double>(longer_radius) * longer_radius)) +
            3;
        // Huge logs of many thicknesses: past a budget of entries the other
        // thicknesses go without these tables, which only loosens the bound.
        if (rooms * steps > entries_left) break;
        entries_left -= rooms * steps;
        auto longer_size = [&](const SizeCell& cell) {
          return optimizer.SectionRadius(cell.c_l) <= longer_radius;
        };
        const std::vector<double> of_longer = Knapsack(optimizer, sizes, h, rooms, longer_size);
        const std::vector<double> of_rest = Knapsack(
            optimizer, sizes, h, rooms, [&](const SizeCell& cell) { return !longer_size(cell); });
        auto longer = std::make_shared<Longer>();
        longer->radius = longer_radius;
        longer->steps = steps;
        longer->best.assign(rooms * longer->steps, 0.0f);
        // The longer sizes take u <= r - d mm, the others the rest: down from d = r,
        // the best of every split u so far.
        for (size_t r = 0; r < rooms; ++r) {
          double most = 0.0;
          for (size_t d = r + 1; d-- > 0;) {
            most = std::max(most, of_longer[r - d] + of_rest[d]);
            if (d < longer->steps) longer->best[d * rooms + r] = RoundedUp(most);
          }
        }
        thickness.longer.push_back(std::move(longer));
      }
    }
    first_b_leaves_clearance_ = FirstBLeavesClearance(optimizer);
  }

  bool on() const { return on_; }

  // The most boards of group g's sizes for which `counts` holds are worth,
  // per whole mm of room (widths and a kerf each, rounded down, adding up to
  // at most that room), for `rooms` rooms from 0 mm.
  template <typename Counts>
  std::vector<double> Knapsack(const RadialOptimizer& optimizer, std::span<const SizeCell> sizes,
                               int32_t h, size_t rooms, Counts counts) const {
    const TaskRow& task = optimizer.input().task;
    std::vector<double> best(rooms, 0.0);
    for (size_t r = 1; r < best.size(); ++r) {
      best[r] = best[r - 1];
      for (const SizeCell& cell : sizes) {
        if (!counts(cell)) continue;
        const size_t taken = static_cast<size_t>(cell.c_w + kerf_);
        if (taken > r) continue;
        const double value = static_cast<double>(cell.c_price) * (cell.c_w + task.dw) *
                             (h + task.dh) * (cell.c_l + task.dl) / 1e5;
        best[r] = std::max(best[r], best[r - taken] + value);
      }
    }
    return best;
  }

  // The least start CoreStart gives a layer of thickness h whose inner face
  // lies at y, proposed to start at `start`, when the other stack's
  // clearance is at most other_most (+infinity when unknown).
  double CoreStartLow(double start, double y, int32_t h, double other_most) const {
    return StartLowAt(y, h, other_most).From(start);
  }
  // CoreStartLow for one face and any proposed start.
  struct StartLow {
    bool within = false;  // the face lies within the core's height
    bool slips = false;   // a clearance may pass the test
    double s = 0.0;
    double From(double start) const {
      if (!within) return start;
      return slips ? s : std::max(s, start);
    }
  };
  StartLow StartLowAt(double y, int32_t h, double other_most) const {
    const double yy = y < 0.0 ? 0.0 : y;
    StartLow low;
    if (!(yy < core_radius_)) return low;
    low.within = true;
    low.s = std::sqrt(core_radius_ * core_radius_ - yy * yy);
    low.slips = h + kerf_ <= other_most - yy;
    return low;
  }
  // The same for a layer whose inner face lies at y or anywhere beyond,
  // for one proposed start and any y. A passing clearance needs
  // yy <= other_most - h - kerf; the margin (1e-6 mm, far above the
  // rounding of that difference) keeps every such yy within the bound.
  struct StartLowBeyond {
    double start = 0.0;
    double core_radius = 0.0;
    double highest = 0.0;  // the highest yy a passing clearance allows
    double low = 0.0;      // the start there
    double At(double y) const {
      const double yy = y < 0.0 ? 0.0 : y;
      if (!(yy < core_radius) || highest < yy) return start;
      return low;
    }
  };
  StartLowBeyond StartLowBeyondOf(double start, int32_t h, double other_most) const {
    StartLowBeyond low;
    low.start = start;
    low.core_radius = core_radius_;
    low.highest = other_most - (h + kerf_) + 1e-6;
    low.low =
        !(low.highest < core_radius_)
            ? std::min(start, 0.0)
            : std::min(start, std::sqrt(core_radius_ * core_radius_ - low.highest * low.highest));
    return low;
  }
  // The most the clearance of a stack can be that a layer of the other
  // stack of face y leaves: s there, within the core's height; -infinity
  // (no clearance passes) beyond it.
  double ClearanceOf(double y) const {
    const double yy = y < 0.0 ? 0.0 : y;
    if (!(yy < core_radius_)) return -std::numeric_limits<double>::infinity();
    return std::sqrt(core_radius_ * core_radius_ - yy * yy);
  }
  // The most B's clearance can be when A's layer i is judged or filled.
  double BClearanceMost(int32_t i) const {
    if (i == 0 || !first_b_leaves_clearance_) return std::numeric_limits<double>::infinity();
    return ClearanceOf(0.0);
  }

  // The half-chords a layer of group g whose inner face lies at y meets.
  LayerHalves HalvesOf(int32_t g, double y) const {
    const Thickness& t = thicknesses_[g];
    LayerHalves halves;
    halves.first = RadialOptimizer::CircleHalfChord(t.first_radius, t.h + y);
    halves.room = RadialOptimizer::CircleHalfChord(t.radius, t.h + y);
    for (size_t k = 0; k < t.longer.size(); ++k) {
      halves.longer[k] = RadialOptimizer::CircleHalfChord(t.longer[k]->radius, t.h + y);
    }
    return halves;
  }

  // The most a layer of group g can be worth whose row starts at start or
  // farther out, given the half-chords of its inner face or of one short of
  // it; kNoPair when its first size does not fit there, so that the fit
  // test rejects every pair with such a layer.
  double Layer(int32_t g, const LayerHalves& halves, double start) const {
    return WithLonger(g, halves, start, RoughLayer(g, halves, start));
  }
  // Layer from the whole room alone: never less than Layer.
  double RoughLayer(int32_t g, const LayerHalves& halves, double start) const {
    const Thickness& t = thicknesses_[g];
    if (t.best.empty()) return 0.0;
    if (t.first_w + start > halves.first) return kNoPair;
    const double room = halves.room - start + kerf_;
    // The first size fits, so the room holds its width and a kerf.
    if (!(room >= 1.0)) return 0.0;
    return t.best[std::min(static_cast<size_t>(room), t.best.size() - 1)];
  }
  // Layer given RoughLayer: the longer sizes held to their own rooms.
  double WithLonger(int32_t g, const LayerHalves& halves, double start, double rough) const {
    const Thickness& t = thicknesses_[g];
    if (!(rough > 0.0)) return rough;
    const size_t whole =
        std::min(static_cast<size_t>(halves.room - start + kerf_), t.best.size() - 1);
    double most = rough;
    for (size_t k = 0; k < t.longer.size(); ++k) {
      const Longer& longer = *t.longer[k];
      const double long_room = halves.longer[k] - start + kerf_;
      const size_t long_whole = long_room >= 1.0 ? static_cast<size_t>(long_room) : 0;
      const size_t short_of = whole - std::min(long_whole, whole);
      most = std::min(
          most, static_cast<double>(
                    longer.best[std::min(short_of, longer.steps - 1) * t.best.size() + whole]));
    }
    return most;
  }

  // The thickness of the n-th of thicknesses() (the order Halves uses) and
  // its group.
  int32_t thickness_h(int32_t n) const { return thicknesses_[one_per_thickness_[n]].h; }
  int32_t thickness_group(int32_t n) const { return one_per_thickness_[n]; }
  double kerf() const { return kerf_; }
  // No layer's half-chord reaches beyond an inner face at this many mm.
  int32_t farthest_face() const {
    int32_t most = 0;
    for (const Thickness& t : thicknesses_) most = std::max(most, t.radius);
    return most + 1;
  }

  // The half-chords Layer reads at inner face y, per thickness
  // (thicknesses() of them).
  int32_t thicknesses() const { return static_cast<int32_t>(one_per_thickness_.size()); }
  void Halves(double y, LayerHalves* halves) const {
    for (const int32_t g : one_per_thickness_) *halves++ = HalvesOf(g, y);
  }

  // Whether a total bounded by `bound` stays under `threshold` beyond any
  // difference in rounding between the sums.
  static bool Below(double bound, double threshold) { return bound * (1.0 + kMargin) < threshold; }

 private:
  static constexpr double kMargin = 1e-9;
  // The most entries of the longer sizes' tables (16 MB); a 700 mm log of
  // five thicknesses takes about a tenth of it.
  static constexpr size_t kLongerEntries = size_t{1} << 22;
  // The sizes of a thickness with a section radius of at most `radius`:
  // best[d * rooms + r], the most a row is worth whose boards take at most
  // r mm, of which those of these sizes at most r - d mm (d below steps; a
  // larger d is read as steps - 1, which only loosens the bound). Kept in
  // single precision, rounded up, for half the memory.
  struct Longer {
    int32_t radius = 0;
    size_t steps = 0;
    std::vector<float> best;
  };
  static float RoundedUp(double value) {
    const float rounded = static_cast<float>(value);
    return rounded < value ? std::nextafter(rounded, std::numeric_limits<float>::infinity())
                           : rounded;
  }
  struct Thickness {
    int32_t h = 0;
    int32_t first_w = 0;  // the group's first size, as the fit test reads it
    int32_t first_radius = 0;
    int32_t radius = 0;        // the largest section radius of its sizes
    std::vector<double> best;  // per whole mm of room, the most a row is worth
    // The longer sizes' rooms, smallest radius first; the halves of a split
    // thickness share them.
    std::vector<std::shared_ptr<const Longer>> longer;
  };
  // Whether a B layer at B's starting face, of any thickness, gives every
  // size room from R, so that its fill evaluates a mix and sets B's
  // clearance (LayerFillMemo::Compute measures the room from R there).
  bool FirstBLeavesClearance(const RadialOptimizer& optimizer) const {
    const std::vector<LayerGroup>& groups = optimizer.layer_groups();
    for (int32_t g = 0; g < static_cast<int32_t>(groups.size()); ++g) {
      const int32_t h = groups[g].g_h;
      const double y = optimizer.input().board_center ? -0.5 * h : kerf_ * 0.5;
      if (!(core_radius_ > h + y + kerf_)) return false;
      for (const SizeCell& cell : optimizer.cells_a().layer(g, 0, groups[g].g_sizes)) {
        const double half =
            RadialOptimizer::CircleHalfChord(optimizer.SectionRadius(cell.c_l), h + y);
        if (static_cast<int32_t>(std::floor((half - core_radius_) / cell.c_w)) < 0) return false;
      }
    }
    return true;
  }

  bool on_ = false;
  bool first_b_leaves_clearance_ = false;
  double kerf_ = 0.0;
  double core_radius_ = 0.0;                // 0 without a core
  std::vector<Thickness> thicknesses_;      // per group
  std::vector<int32_t> one_per_thickness_;  // the first group of each thickness
};

// A pair the tree walk found, with its value parts.
struct FoundPair {
  int32_t b = 0;
  ValueParts parts;      // with a core only when `filled`
  bool filled = false;   // with a core: every fill of the pair was independent
  double clear_a = 0.0;  // with a core: the clearances the interleave test leaves
  double clear_b = 0.0;
};

// Without a core the fit test of a pair reads, for B, only the thicknesses
// of B's layers in placing order: its offsets, widths and half-chords follow
// from them. The distinct vectors are kept as a tree of their thickness
// sequences, and for one vector as A the tree is walked once: a layer that
// fails rejects every B below it at once, and the value parts of the layers
// above a node are shared by every B below it.
class StackTree {
 public:
  StackTree(const RadialOptimizer& optimizer, const StackLayouts& stacks, FillLookup& fills,
            const ValueBound& bound, bool board_center, int32_t deviation_limit)
      : optimizer_(optimizer),
        stacks_(stacks),
        fills_(fills),
        bound_(bound),
        board_center_(board_center),
        has_core_(optimizer.job().core_diameter > 0),
        core_radius_(optimizer.core_radius()),
        deviation_limit_(deviation_limit) {
    // Built as linked lists, then laid out breadth first, each node's
    // children side by side, for the walk; the vectors ending at a node are
    // listed ascending, as they come. Most vectors end at a node of their
    // own (every prefix of a stack is mostly a stack too), hence the room.
    const std::vector<int32_t>& distinct = stacks.distinct();
    std::vector<Building> built(1);  // the root: no B layer yet
    built.reserve(distinct.size() + 1);
    std::vector<int32_t> end_node;  // per distinct vector, in order
    end_node.reserve(distinct.size());
    for (const int32_t b : distinct) {
      const std::span<const StackLayer> layers = stacks.layers(b);
      int32_t node = 0;
      for (int32_t i = 0; i < static_cast<int32_t>(layers.size()); ++i) {
        node = Child(built, node, b, i);
      }
      ++built[node].end_count;
      end_node.push_back(node);
    }
    std::vector<int32_t> queue = {0};
    queue.reserve(built.size());
    nodes_.reserve(built.size());
    std::vector<int32_t> laid_out(built.size());  // per node built: its place in nodes_
    int32_t first_end = 0;
    for (size_t next = 0; next < queue.size(); ++next) {
      const Building& from = built[queue[next]];
      Node node = NodeOf(from.b, from.i);
      node.first_end = first_end;
      node.end_count = from.end_count;
      first_end += from.end_count;
      node.first_child = static_cast<int32_t>(queue.size());
      for (int32_t c = from.first_child; c >= 0; c = built[c].next_sibling) queue.push_back(c);
      node.child_count = static_cast<int32_t>(queue.size()) - node.first_child;
      laid_out[queue[next]] = static_cast<int32_t>(nodes_.size());
      nodes_.push_back(node);
    }
    ends_.resize(distinct.size());
    std::vector<int32_t> filled(nodes_.size(), 0);
    for (size_t v = 0; v < distinct.size(); ++v) {
      const int32_t at = laid_out[end_node[v]];
      ends_[nodes_[at].first_end + filled[at]++] = distinct[v];
    }
    if (bound_.on()) {
      int32_t most_layers = 0;
      for (const int32_t b : stacks.distinct()) {
        most_layers = std::max(most_layers, static_cast<int32_t>(stacks.layers(b).size()));
      }
      // No B has more layers than the most any vector holds.
      passes_ = most_layers + 1;
      grid_faces_ = bound_.farthest_face() / kGrid + 1;
      const int32_t width = bound_.thicknesses();
      grid_halves_.resize(static_cast<size_t>(grid_faces_ + 1) * width);
      grid_next_.resize(static_cast<size_t>(grid_faces_ + 1) * bound_.thicknesses());
      for (int32_t y = 0; y <= grid_faces_; ++y) {
        bound_.Halves(y * kGrid, &grid_halves_[static_cast<size_t>(y) * width]);
        for (int32_t t = 0; t < bound_.thicknesses(); ++t) {
          grid_next_[static_cast<size_t>(y) * bound_.thicknesses() + t] =
              static_cast<int32_t>((y * kGrid + bound_.thickness_h(t) + bound_.kerf()) / kGrid);
        }
      }
      // Enough slots that the A's sharing layers from a pass on seldom
      // evict each other: a power of two, about one per 8 distinct vectors.
      row_slots_ = 64;
      while (row_slots_ < kMostRowSlots &&
             row_slots_ * 8 < static_cast<int32_t>(stacks.distinct().size())) {
        row_slots_ *= 2;
      }
      holders_.assign(row_slots_, RowHolder{});
      const size_t states = static_cast<size_t>(row_slots_) * (grid_faces_ + 1);
      packed_.assign(states, BoundEntry{});
      row_tags_.assign(passes_, -1);
      row_slot_.assign(passes_, 0);
      a_rest_.assign(states, BoundEntry{});
      a_starts_.resize(passes_);
      b_starts_.resize(static_cast<size_t>(passes_) * bound_.thicknesses());
    }
  }

  // Every distinct B that vector a as A interleaves with, passing also the
  // flag, count and balance tests, in no particular order, with the pair's
  // value parts; pairs worth less than `threshold` may be left out.
  void Collect(int32_t a, double threshold, std::vector<FoundPair>& found) {
    a_ = a;
    layers_a_ = stacks_.layers(a);
    faces_a_ = stacks_.faces(a);
    face_numbers_a_ = stacks_.face_numbers(a);
    threshold_ = bound_.on() ? threshold : 0.0;
    if (threshold_ > 0.0) {
      TakeRows(a);
      SetStarts();
      beyond_a_.assign(
          std::min(deviation_limit_ + 1, passes_ - static_cast<int32_t>(layers_a_.size())),
          nullptr);
      halves_a_.clear();
      for (int32_t k = 0; k < static_cast<int32_t>(layers_a_.size()); ++k) {
        halves_a_.push_back(bound_.HalvesOf(layers_a_[k].g, faces_a_[k]));
      }
    }
    if (!has_core_) {
      Visit(0, 0, ValueParts{}, found);
      return;
    }
    // Both clearances start at the core's radius, as in PairCheck.
    CoreState start;
    start.clear_a = start.clear_b = core_radius_;
    const Node& root = nodes_[0];
    const int32_t ends_to = root.first_end + root.end_count;
    const int32_t children_to = root.first_child + root.child_count;
    if (!board_center_) {
      StepCore(0, faces_a_[0], face_numbers_a_[0], start, root.first_end, ends_to, root.first_child,
               children_to, found);
      return;
    }
    // With a central row B's start offset, which A's first layer reads
    // beside a core, is half B's innermost thickness: its own for each B.
    for (int32_t e = root.first_end; e < ends_to; ++e) {
      StepCore(0, stacks_.faces(ends_[e])[0], stacks_.face_numbers(ends_[e])[0], start, e, e + 1, 0,
               0, found);
    }
    for (int32_t c = root.first_child; c < children_to; ++c) {
      StepCore(0, nodes_[c].inner, nodes_[c].inner_number, start, 0, 0, c, c + 1, found);
    }
  }

  int64_t pairs_examined() const { return pairs_examined_; }
  int64_t branches_cut() const { return branches_cut_; }

 private:
  struct Node {
    StackLayer layer;          // B's layer this node adds (not for the root)
    int32_t layer_index = -1;  // where that layer is laid out (of the first vector through here)
    int32_t face_number = 0;
    double inner = 0.0;  // the inner face of that layer
    int32_t inner_number = 0;
    LayerHalves halves;  // ValueBound::HalvesOf it
    double face = 0.0;   // B's offset after this node's layers (not for the root)
    int32_t first_child = 0;
    int32_t child_count = 0;
    int32_t first_end = 0;  // the vectors whose layers end here, ascending, in ends_
    int32_t end_count = 0;
  };
  // A node while the tree is built: the layer it adds, as layer i of the
  // first vector b through it (b < 0 at the root), and its links. The Node
  // itself is made only as it is laid out, so that the tree is not held
  // twice over.
  struct Building {
    int32_t b = -1;
    int32_t i = 0;
    int32_t first_child = -1;
    int32_t next_sibling = -1;
    int32_t end_count = 0;  // the vectors whose layers end here
  };

  // The child of node for layer i of vector b, added when missing.
  int32_t Child(std::vector<Building>& built, int32_t node, int32_t b, int32_t i) const {
    const int32_t h = stacks_.layers(b)[i].h;
    for (int32_t c = built[node].first_child; c >= 0; c = built[c].next_sibling) {
      if (stacks_.layers(built[c].b)[built[c].i].h == h) return c;
    }
    const int32_t c = static_cast<int32_t>(built.size());
    Building child;
    child.b = b;
    child.i = i;
    child.next_sibling = built[node].first_child;
    built.push_back(child);
    built[node].first_child = c;
    return c;
  }

  // The node adding layer i of vector b; the root when b < 0.
  Node NodeOf(int32_t b, int32_t i) const {
    Node node;
    if (b < 0) return node;
    node.layer = stacks_.layers(b)[i];
    node.layer_index = stacks_.first_layer(b) + i;
    node.inner = stacks_.faces(b)[i];
    node.inner_number = stacks_.face_numbers(b)[i];
    if (bound_.on()) node.halves = bound_.HalvesOf(node.layer.g, node.inner);
    node.face = stacks_.faces(b)[i + 1];
    node.face_number = stacks_.face_numbers(b)[i + 1];
    return node;
  }

  // A's layer i beside B at offset y_b, as the fit test judges it.
  bool AFits(int32_t i, double y_b) const {
    const StackLayer& layer = layers_a_[i];
    if (i == 0 && board_center_) return !(layer.w > 2 * layer.half);
    return !(layer.w + y_b > layer.half);
  }

  const LayerFill& FillA(int32_t i, double y_b, int32_t y_b_number) {
    return fills_.FillA(a_, i, y_b, y_b_number, 0.0);
  }

  // Whether pairs with these value parts and at most `rest` (in quarters)
  // to come are all worth less than the threshold.
  bool WorthLess(const ValueParts& parts, double rest) const {
    return ValueBound::Below(
        (parts.quad + rest) * 4.0 + ((parts.twice + parts.twice) + parts.single), threshold_);
  }

  // A bound on B's layer i as a part counted four times.
  double InQuarters(double layer, int32_t i) const {
    return i == 0 && board_center_ ? layer * 0.5 : layer;
  }

  // An upper bound on what the layers from pass i + 1 on add below a node
  // of depth i whose B offset is y_b, counted four times each (Packed).
  double RestBound(int32_t i, double y_b) { return Packed(i, static_cast<int32_t>(y_b / kGrid)); }

  // Packed and ARest of pass j < A's layer count read A's layers from j on
  // (their groups and faces), the face A ends at and A's layer count,
  // nothing else of A. Their rows lie in slots chosen by a hash of these,
  // each held by the last A and pass that took it: a pass whose layers from
  // there on are the holder's reads the entries of the holder's tag, any
  // other takes the slot under a new tag (the entries of other tags are
  // never read as its own).
  void TakeRows(int32_t a) {
    const int32_t count_a = static_cast<int32_t>(layers_a_.size());
    uint64_t hash = MixBits((static_cast<uint64_t>(count_a) << 32) |
                            static_cast<uint32_t>(face_numbers_a_[count_a]));
    for (int32_t j = count_a - 1; j >= 0; --j) {
      hash = MixBits(hash ^ ((static_cast<uint64_t>(layers_a_[j].g) << 32) |
                             static_cast<uint32_t>(face_numbers_a_[j])));
      const int32_t slot = static_cast<int32_t>(hash & static_cast<uint64_t>(row_slots_ - 1));
      RowHolder& holder = holders_[slot];
      if (holder.a < 0 || holder.j != j || !SameLayersFrom(holder.a, j)) holder = {a, j, tags_++};
      row_slot_[j] = slot;
      row_tags_[j] = holder.tag;
    }
  }

  // Whether vector b has A's layer count, end face and layers from pass j on.
  bool SameLayersFrom(int32_t b, int32_t j) const {
    const std::span<const StackLayer> layers = stacks_.layers(b);
    const std::span<const int32_t> faces = stacks_.face_numbers(b);
    const size_t count_a = layers_a_.size();
    if (layers.size() != count_a || faces[count_a] != face_numbers_a_[count_a]) return false;
    for (size_t k = j; k < count_a; ++k) {
      if (layers[k].g != layers_a_[k].g || faces[k] != face_numbers_a_[k]) return false;
    }
    return true;
  }

  // The least starts of the walk's layers per pass, as far as they do not
  // depend on B's offset (ALayer's of A's layer j, PackedAt's of B's layer
  // j of each thickness): they read of A only its layers' thicknesses and
  // faces from pass j on and A's layer count, as the rows do.
  void SetStarts() {
    const int32_t count_a = static_cast<int32_t>(layers_a_.size());
    const int32_t width = bound_.thicknesses();
    const int32_t passes = std::min(passes_, count_a + deviation_limit_ + 1);
    for (int32_t j = 0; j < passes; ++j) {
      if (j < count_a) {
        a_starts_[j] = bound_.StartLowAt(faces_a_[j], layers_a_[j].h, bound_.BClearanceMost(j));
      }
      const double proposed = faces_a_[std::min(j + 1, count_a)];
      const double a_clear = bound_.ClearanceOf(faces_a_[std::min(j, count_a - 1)]);
      for (int32_t t = 0; t < width; ++t) {
        b_starts_[static_cast<size_t>(j) * width + t] =
            bound_.StartLowBeyondOf(proposed, bound_.thickness_h(t), a_clear);
      }
    }
  }

  // A's layer j beside B's offset y, at its bound.
  double ALayer(int32_t j, int32_t y) const {
    return bound_.Layer(layers_a_[j].g, halves_a_[j], a_starts_[j].From(y * kGrid));
  }
  // A's layers from j on, all beside B's offset y.
  double ARest(int32_t j, int32_t y) {
    const int32_t count_a = static_cast<int32_t>(layers_a_.size());
    if (j >= count_a) return 0.0;
    BoundEntry& entry = a_rest_[static_cast<size_t>(row_slot_[j]) * (grid_faces_ + 1) + y];
    if (entry.tag != row_tags_[j]) {
      const double rest = ALayer(j, y) + ARest(j + 1, y);
      entry = {rest, row_tags_[j]};
    }
    return entry.value;
  }

  // A bound on what the layers from pass j + 1 on add, counted four times
  // each, when B's offset after j layers lies at y steps of kGrid mm or
  // farther out, B's layers packed pass by pass, each taking the room of
  // its own thickness and a kerf. Either B ends after j layers (when the
  // balance test lets it: A's count less deviation_limit + 1 or more) and
  // A's layers from j on all start at its offset; or, when B may hold
  // another layer (at most A's count and deviation_limit + 1, nor more than
  // any vector), A's layer j starts there and B's layer j, of any thickness
  // h, lies beside A's offset after pass j + 1, followed by the bound from
  // y + h + kerf rounded down to a step. By induction on the layers left it
  // bounds every pair found: a layer whose face or start lies at or beyond
  // the one assumed is worth at most Layer there (its half-chords only
  // shrink outward, its room only shrinks as its start moves out; with a
  // core Layer starts at CoreStartLow, for a B layer at CoreStartLowBeyond,
  // beside A's layer of the same pass or A's last),
  // and B's next offset, y' + h + kerf for a true offset y' >= y, lies at or
  // beyond the rounded-down y + h + kerf. A way on which a layer's first
  // size cannot fit even there holds no pair the fit test passes: it is
  // left out, and a state without a way holds no pair (kNoPair). Offsets
  // beyond the farthest step count as it. Kept by A's layers from that pass
  // on (TakeRows, BeyondARow).
  double Packed(int32_t j, int32_t y) {
    const int32_t count_a = static_cast<int32_t>(layers_a_.size());
    // Beyond A's last layer by more than deviation_limit passes nothing is
    // added (ARest is 0 there, and B holds no further layer).
    if (j > count_a + deviation_limit_) return 0.0;
    y = std::clamp(y, 0, grid_faces_);
    if (j >= count_a) {
      double* beyond = BeyondARow(j);
      if (std::isnan(beyond[y])) beyond[y] = PackedAt(j, y);
      return beyond[y];
    }
    BoundEntry& entry = packed_[static_cast<size_t>(row_slot_[j]) * (grid_faces_ + 1) + y];
    if (entry.tag != row_tags_[j]) {
      const double best = PackedAt(j, y);
      entry = {best, row_tags_[j]};
    }
    return entry.value;
  }
  // Packed computed, from the rows of the next pass.
  double PackedAt(int32_t j, int32_t y) {
    const int32_t count_a = static_cast<int32_t>(layers_a_.size());
    double best = j >= count_a - 1 - deviation_limit_ ? ARest(j, y) : kNoPair;
    const double a_layer = j < count_a ? ALayer(j, y) : 0.0;
    if (j + 1 < passes_ && j - count_a <= deviation_limit_ && a_layer != kNoPair) {
      const int32_t width = bound_.thicknesses();
      const LayerHalves* halves = &grid_halves_[static_cast<size_t>(y) * width];
      const ValueBound::StartLowBeyond* starts = &b_starts_[static_cast<size_t>(j) * width];
      const int32_t* next = &grid_next_[static_cast<size_t>(y) * width];
      double most_b = kNoPair;
      for (int32_t t = 0; t < width; ++t) {
        const int32_t g = bound_.thickness_group(t);
        const double start = starts[t].At(y * kGrid);
        const double rough = bound_.RoughLayer(g, halves[t], start);
        if (rough == kNoPair) continue;
        const double rest = Packed(j + 1, next[t]);
        // A thickness that cannot lift the most even at its rough bound leaves it as it is.
        if (!(rough + rest > most_b)) continue;
        most_b = std::max(most_b, bound_.WithLonger(g, halves[t], start, rough) + rest);
      }
      best = std::max(best, a_layer + most_b);
    }
    return best;
  }

  // Packed of a pass j at or after A's last layer reads of A only its layer
  // count, the face it ends at (A adds no layer there, and B's layers start
  // at that face) and, with a core, the face of its last layer (which bounds
  // A's clearance): its row is kept for every walk with these, by offset
  // step, NaN until known (a bound is a number or kNoPair).
  double* BeyondARow(int32_t j) {
    const int32_t count_a = static_cast<int32_t>(layers_a_.size());
    double*& row = beyond_a_[j - count_a];
    if (row == nullptr) {
      const std::array<int32_t, 4> key = {j, count_a, face_numbers_a_[count_a],
                                          has_core_ ? face_numbers_a_[count_a - 1] : -1};
      const auto [it, added] =
          beyond_rows_.try_emplace(key, static_cast<int32_t>(beyond_values_.size()));
      if (added) {
        beyond_values_.emplace_back(grid_faces_ + 1, std::numeric_limits<double>::quiet_NaN());
      }
      row = beyond_values_[it->second].data();
    }
    return row;
  }

  // At a node of depth i B has placed i layers and the value parts hold the
  // layers of the first i passes. Every B below shares the tests of those
  // passes and A's step of the next one.
  void Visit(int32_t node, int32_t i, const ValueParts& parts, std::vector<FoundPair>& found) {
    const int32_t count_a = static_cast<int32_t>(layers_a_.size());
    // B's with more layers than A has plus deviation_limit + 1 drift apart.
    if (i > count_a + deviation_limit_ + 1) return;
    const Node& here = nodes_[node];
    // At the root only A's first layer is judged, which reads B's offset
    // only without a central row, and that offset is then half a kerf for
    // every B, as A's own.
    const double y_b = node == 0 ? faces_a_[0] : here.face;
    const int32_t y_b_number = node == 0 ? face_numbers_a_[0] : here.face_number;
    // A's step of pass i + 1.
    if (i < count_a && !AFits(i, y_b)) return;
    const double y_a = faces_a_[std::min(i + 1, count_a)];
    for (int32_t e = here.first_end; e < here.first_end + here.end_count; ++e) {
      const int32_t b = ends_[e];
      ++pairs_examined_;
      if (stacks_.inner_flagged(b) || (count_a >= 2 && i == 0)) continue;
      if (DriftsApart(stacks_, a_, count_a, b, i, deviation_limit_)) continue;
      bool fits = true;
      for (int32_t j = i + 1; j < count_a && fits; ++j) fits = AFits(j, y_b);
      if (!fits) continue;
      // B is exhausted: A's remaining layers, pass by pass, beside its offset.
      ValueParts pair = parts;
      for (int32_t k = i; k < count_a; ++k) {
        pair.AddA(FillA(k, y_b, y_b_number), k == 0 && board_center_, false);
      }
      found.push_back({b, pair});
    }
    if (here.child_count == 0) return;
    const int32_t y_a_number = face_numbers_a_[std::min(i + 1, count_a)];
    ValueParts with_a = parts;
    if (i < count_a) with_a.AddA(FillA(i, y_b, y_b_number), i == 0 && board_center_, false);
    for (int32_t c = here.first_child; c < here.first_child + here.child_count; ++c) {
      const Node& child = nodes_[c];
      if (child.layer.w + y_a > child.layer.half) continue;
      // Before the child's fill is looked up: B's layer i at its bound (B's
      // first layer in centre mode counts twice, half of four times), the
      // layers below as the child will judge them; once it is looked up,
      // the same with the fill itself, which is at most its bound.
      const double rest = threshold_ > 0.0 ? RestBound(i + 1, child.face) : 0.0;
      if (threshold_ > 0.0 &&
          WorthLess(with_a, InQuarters(bound_.Layer(child.layer.g, child.halves, y_a), i) + rest)) {
        ++branches_cut_;
        continue;
      }
      ValueParts below = with_a;
      below.AddB(fills_.FillB(child.layer_index, child.layer.g, child.inner, y_a, y_a_number),
                 i == 0 && board_center_);
      if (threshold_ > 0.0 && WorthLess(below, rest)) {
        ++branches_cut_;
        continue;
      }
      Visit(c, i + 1, below, found);
    }
  }

  // With a core the fills of the layers within its height read the
  // clearances the interleave test leaves at the end of the pair (the fill
  // starts from those), known only where B ends. The walk adds the fills of
  // the layers clear of the core exactly and bounds the others; the pairs it
  // finds are filled afresh, from those clearances.
  struct CoreState {
    ValueParts parts;      // the layers whose fills are independent, filled
    ValueParts bounded;    // bounds on the others, with the same weights
    bool exact = true;     // no layer bounded
    double clear_a = 0.0;  // the interleave test's clearances so far
    double clear_b = 0.0;

    // Whether every pair with these layers and at most `rest` (in quarters)
    // more is worth less than the threshold.
    bool WorthLess(const StackTree& tree, double rest) const {
      ValueParts all = parts;
      all.single += bounded.single;
      all.twice += bounded.twice;
      all.quad += bounded.quad;
      return tree.WorthLess(all, rest);
    }
  };

  // A's layer i beside B's offset y_b, as the fit test judges it with a
  // core; leaves A's clearance.
  bool AFitsCore(int32_t i, double y_b, CoreState& state) const {
    const StackLayer& layer = layers_a_[i];
    const double start = optimizer_.CoreStart(y_b, faces_a_[i], layer.h, state.clear_b);
    state.clear_a = start;
    return !(layer.w + start > layer.half);
  }

  // A's layer i beside B's offset y_b: filled when its fill is
  // independent, else bounded. Only while the bound is used.
  void AddACore(int32_t i, double y_b, int32_t y_b_number, CoreState& state) {
    if (fills_.Independent(faces_a_[i], y_b)) {
      state.parts.AddA(FillA(i, y_b, y_b_number), i == 0 && board_center_, true);
    } else {
      LayerFill most;
      most.value = fills_.MostA(a_, i, y_b, y_b_number);
      state.bounded.AddA(most, i == 0 && board_center_, true);
      state.exact = false;
    }
  }

  // Visit with a core, for a node of depth i whose B offset is y_b: A's
  // step of pass i + 1, then the B's that end here (ends_[end_from ...
  // end_to]) and the children (child_from ... child_to).
  void StepCore(int32_t i, double y_b, int32_t y_b_number, CoreState state, int32_t end_from,
                int32_t end_to, int32_t child_from, int32_t child_to,
                std::vector<FoundPair>& found) {
    const int32_t count_a = static_cast<int32_t>(layers_a_.size());
    if (i > count_a + deviation_limit_ + 1) return;
    if (i < count_a && !AFitsCore(i, y_b, state)) return;
    for (int32_t e = end_from; e < end_to; ++e) {
      const int32_t b = ends_[e];
      ++pairs_examined_;
      if (stacks_.inner_flagged(b) || (count_a >= 2 && i == 0)) continue;
      if (DriftsApart(stacks_, a_, count_a, b, i, deviation_limit_)) continue;
      // B is exhausted: A's remaining layers, pass by pass, beside its offset.
      CoreState pair = state;
      bool fits = true;
      for (int32_t j = i + 1; j < count_a && fits; ++j) fits = AFitsCore(j, y_b, pair);
      if (!fits) continue;
      if (threshold_ > 0.0) {
        for (int32_t k = i; k < count_a; ++k) AddACore(k, y_b, y_b_number, pair);
        if (pair.WorthLess(*this, 0.0)) {
          ++branches_cut_;
          continue;
        }
      }
      const bool filled = threshold_ > 0.0 && pair.exact;
      found.push_back({b, filled ? pair.parts : ValueParts{}, filled, pair.clear_a, pair.clear_b});
    }
    if (child_from == child_to) return;
    const int32_t y_a_index = std::min(i + 1, count_a);
    const double y_a = faces_a_[y_a_index];
    const int32_t y_a_number = face_numbers_a_[y_a_index];
    CoreState with_a = state;
    if (i < count_a && threshold_ > 0.0) AddACore(i, y_b, y_b_number, with_a);
    for (int32_t c = child_from; c < child_to; ++c) {
      const Node& child = nodes_[c];
      CoreState below = with_a;
      const double start = optimizer_.CoreStart(y_a, child.inner, child.layer.h, below.clear_a);
      below.clear_b = start;
      if (child.layer.w + start > child.layer.half) continue;
      if (threshold_ > 0.0) {
        const double layer = bound_.Layer(
            child.layer.g, child.halves,
            bound_.CoreStartLow(y_a, child.inner, child.layer.h,
                                bound_.ClearanceOf(faces_a_[std::min(i, count_a - 1)])));
        if (below.WorthLess(*this, InQuarters(layer, i) + RestBound(i + 1, child.face))) {
          ++branches_cut_;
          continue;
        }
        if (fills_.Independent(child.inner, y_a)) {
          below.parts.AddB(
              fills_.FillB(child.layer_index, child.layer.g, child.inner, y_a, y_a_number),
              i == 0 && board_center_);
        } else {
          LayerFill most;
          most.value = fills_.MostB(child.layer_index, child.layer.g, child.inner, y_a, y_a_number);
          below.bounded.AddB(most, i == 0 && board_center_);
          below.exact = false;
        }
      }
      StepCore(i + 1, child.face, child.face_number, below, child.first_end,
               child.first_end + child.end_count, child.first_child,
               child.first_child + child.child_count, found);
    }
  }

  const RadialOptimizer& optimizer_;
  const StackLayouts& stacks_;
  FillLookup& fills_;
  const ValueBound& bound_;
  const bool board_center_;
  const bool has_core_;
  const double core_radius_;
  const int32_t deviation_limit_;
  std::vector<Node> nodes_;  // breadth first; the root first
  std::vector<int32_t> ends_;
  // The A stack of the walk under way.
  int32_t a_ = 0;
  std::span<const StackLayer> layers_a_;
  std::span<const double> faces_a_;
  std::span<const int32_t> face_numbers_a_;
  double threshold_ = 0.0;
  // The value bound's parts for the walk under way, per pass and offset
  // in steps of kGrid mm (rounded down), tagged with the walk they hold.
  static constexpr int32_t kGrid = 4;
  struct RowHolder {
    int32_t a = -1;  // the A and pass whose rows the slot holds
    int32_t j = 0;
    int32_t tag = -1;  // their entries' tag
  };
  static constexpr int32_t kMostRowSlots = 256;
  int32_t row_slots_ = 0;
  std::vector<RowHolder> holders_;  // per slot
  std::vector<int32_t> row_slot_;   // per pass of the walk under way: its slot
  std::vector<int32_t> row_tags_;   // ... and the tag its entries carry
  int32_t tags_ = 0;
  std::vector<LayerHalves> halves_a_;     // per A layer: HalvesOf its inner face
  int32_t passes_ = 0;                    // the most layers a stack holds, and one
  int32_t grid_faces_ = 0;                // the farthest offset step that holds a board
  std::vector<LayerHalves> grid_halves_;  // per offset step: Halves
  std::vector<int32_t> grid_next_;        // per offset step and thickness: the step after a B layer
  struct BoundEntry {
    double value = 0.0;
    int32_t tag = -1;  // the tag of the rows it belongs to
  };
  std::vector<BoundEntry> packed_;  // Packed, per slot and offset step
  std::vector<BoundEntry> a_rest_;  // ARest
  // Packed of the passes beyond A's last layer, for all the walks.
  // By pass, A's layer count, the face it ends at and (with a core) the face
  // of its last layer.
  std::map<std::array<int32_t, 4>, int32_t> beyond_rows_;
  std::vector<std::vector<double>> beyond_values_;
  std::vector<double*> beyond_a_;  // the walk's rows by pass after A's last layer, once looked up
  std::vector<ValueBound::StartLow> a_starts_;        // per pass: A's layer's, as ALayer reads it
  std::vector<ValueBound::StartLowBeyond> b_starts_;  // per pass and thickness: B's layer's
  int64_t pairs_examined_ = 0;
  int64_t branches_cut_ = 0;
};

}  // namespace

void RadialOptimizer::SearchPairsFast() {
  if (group_count_ == 0) return;
  best_value_ = 0.0;
  if (input_->deviation_limit < 0) return;  // every pair is rejected
  const StackLayouts stacks(*this,
                            [this](const std::vector<int32_t>& kept) { KeepVectorRows(kept); });
  LayerFillMemo memo(*this);
  FillLookup fills(memo, stacks, has_core(), board_center(), core_radius_);
  const ValueBound bound(*this);
  const int32_t deviation_limit = input_->deviation_limit;
  const std::vector<int32_t>& distinct = stacks.distinct();
  counters_.distinct_stacks = static_cast<int64_t>(distinct.size());

  // The fills of a pair's layers, pass by pass, starting from the core
  // clearances the interleave test left; the value parts as the reference
  // adds them. What each fill read is kept, to compute its mix again.
  struct FillInputs {
    LayerKind kind;
    int32_t g;
    double y;
    double start;
    double other_clear;
  };
  std::vector<FillInputs> fills_a;
  std::vector<FillInputs> fills_b;
  auto fill_pair = [&](int32_t a, int32_t b, double clear_a, double clear_b) {
    const int32_t count_a = static_cast<int32_t>(stacks.layers(a).size());
    const int32_t count_b = static_cast<int32_t>(stacks.layers(b).size());
    fills_a.clear();
    fills_b.clear();
    ValueParts parts;
    int32_t placed_a = 0;
    int32_t placed_b = 0;
    while (placed_a < count_a || placed_b < count_b) {
      if (placed_a < count_a) {
        const LayerFill& fill = fills.FillA(a, placed_a, stacks.faces(b)[placed_b],
                                            stacks.face_numbers(b)[placed_b], clear_b);
        fills_a.push_back({fills.KindA(placed_a), stacks.layers(a)[placed_a].g,
                           stacks.faces(a)[placed_a], stacks.faces(b)[placed_b], clear_b});
        if (fill.leaves_clear) clear_a = fill.clear;
        parts.AddA(fill, board_center() && placed_a == 0, has_core());
        ++placed_a;
      }
      if (placed_b < count_b) {
        const LayerFill& fill = fills.FillB(b, placed_b, stacks.faces(a)[placed_a],
                                            stacks.face_numbers(a)[placed_a], clear_a);
        fills_b.push_back({LayerKind::kB, stacks.layers(b)[placed_b].g, stacks.faces(b)[placed_b],
                           stacks.faces(a)[placed_a], clear_a});
        if (fill.leaves_clear) clear_b = fill.clear;
        parts.AddB(fill, board_center() && placed_b == 0);
        ++placed_b;
      }
    }
    return parts;
  };

  // The value test, the tie-break and the storing of SearchPairs, for a pair
  // whose value parts are known. fills_a and fills_b must hold the inputs of
  // the pair's fills when `refill` is empty; otherwise it is called to fill
  // them first.
  auto consider = [&](int32_t a, int32_t b, const ValueParts& parts, auto refill) {
    const double pair_value = parts.PairValue();
    if (pair_value == 0.0 || pair_value < best_value_) return;
    const int32_t sum_a = LayerSum(a);
    const int32_t sum_b = LayerSum(b);
    if (pair_value == best_value_ && TieDropsCandidate(parts.boards, sum_a, sum_b, best_boards_,
                                                       best_balance_, best_layers_a_)) {
      return;
    }
    refill();
    // Store as SearchPairs does, from the best mixes of this pair's layers.
    auto copy_counts = [&](std::span<const StackLayer> layers,
                           const std::vector<FillInputs>& layer_fills, CellTable& best) {
      for (size_t i = 0; i < layers.size(); ++i) {
        const FillInputs& in = layer_fills[i];
        const std::vector<int32_t>& counts =
            memo.Counts(in.kind, in.g, in.y, in.start, in.other_clear);
        for (size_t m = 0; m < counts.size(); ++m) {
          best.at(layers[i].g, layers[i].k, static_cast<int32_t>(m)).c_count = counts[m];
        }
      }
    };
    copy_counts(stacks.layers(a), fills_a, best_a_);
    copy_counts(stacks.layers(b), fills_b, best_b_);
    pair_a_ = a;
    pair_b_ = b;
    pair_value_ = pair_value;
    value_single_ = parts.single;
    value_double_ = parts.twice;
    value_quad_ = parts.quad;
    StoreOption(sum_a, sum_b, parts.boards);
  };

  // The pairs that interleave are found by walking the tree of B stacks,
  // without a core valued on the way; with one, the fill starts from the
  // clearances the interleave test left.
  StackTree tree(*this, stacks, fills, bound, board_center(), deviation_limit);
  std::vector<FoundPair> found;
  for (const int32_t a : distinct) {
    const int32_t count_a = static_cast<int32_t>(stacks.layers(a).size());
    // No A layer, or a flagged innermost thickness: every pair is rejected.
    if (count_a == 0 || stacks.inner_flagged(a)) continue;
    found.clear();
    tree.Collect(a, best_value_, found);
    // B ascending, as the pairs are visited.
    std::sort(found.begin(), found.end(),
              [](const FoundPair& x, const FoundPair& y) { return x.b < y.b; });
    for (const FoundPair& pair : found) {
      ++counters_.accepted_pairs;
      if (has_core() && !pair.filled) {
        consider(a, pair.b, fill_pair(a, pair.b, pair.clear_a, pair.clear_b), [] {});
      } else {
        consider(a, pair.b, pair.parts, [&] { fill_pair(a, pair.b, pair.clear_a, pair.clear_b); });
      }
    }
  }
  counters_.pair_checks = tree.pairs_examined();
  counters_.branches_cut = tree.branches_cut();
  counters_.layer_fills = memo.fills();
  counters_.layer_evaluations = memo.evaluations();
}

}  // namespace millplan
