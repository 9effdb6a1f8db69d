#include "layered/layered_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "best/best_selection.h"
#include "report/geometry_check.h"
#include "tests/support/seeded_choices.h"

namespace millplan {
namespace {

SizeItem Size(int32_t nn, int32_t h, int32_t w, int32_t l, double stoim = 1.0) {
  SizeItem size;
  size.nn = nn;
  size.h = h;
  size.w = w;
  size.l = l;
  size.stoim = stoim;
  return size;
}

layered::LayeredTask Log(int32_t d_main, int32_t d_ext, int32_t l, std::vector<SizeItem> sizes,
                         double kerf) {
  layered::LayeredTask task;
  task.job = {d_main, d_ext, d_main, 0, l, 0.0};
  task.task.l = l;
  task.sizes = std::move(sizes);
  task.kerf = kerf;
  return task;
}

std::vector<report::Finding> CheckPattern(const layered::LayeredPattern& pattern,
                                          const layered::LayeredTask& task) {
  const report::CheckRules rules{Method::kBand, false, false, task.kerf, task.sizes};
  return report::CheckOptionFully(best::LayeredScheme(pattern, task.job.d_main), task.job, rules);
}

// Worked by hand on a log of 100 mm without taper and 30 x 30 boards of its
// length: three layers of 30 mm fit (90 <= 100), the middle one holds three
// boards (chord 95.4 at 15 mm), the outer ones one each (chord 43.6 at 45 mm);
// no other stack does better, nor does any real shift of it, so the bound is
// the search's value exactly. A kerf of 3 mm leaves the middle layer two
// boards (96 > 95.4) and outer layers (out at 48 mm, chord 28) none, so the
// search settles for two layers of two.
TEST(LayeredSearchTest, HandWorkedLogs) {
  const double board = 30.0 * 30 * 4000 / 1e9;
  struct Case {
    const char* name;
    layered::LayeredTask task;
    int32_t boards;
    double value;  // 0: only compared with the bound
    double bound;  // negative: not known by hand
  };
  const Case cases[] = {
      {"five boards", Log(100, 100, 4000, {Size(1, 30, 30, 4000)}, 0.0), 5, 5 * board, 5 * board},
      {"none fits", Log(100, 100, 4000, {Size(1, 30, 120, 4000)}, 0.0), 0, 0.0, 0.0},
      {"too long", Log(300, 300, 4000, {Size(1, 30, 30, 4100)}, 0.0), 0, 0.0, 0.0},
      {"kerf 3", Log(100, 100, 4000, {Size(1, 30, 30, 4000)}, 3.0), 4, 4 * board, -1.0},
  };
  for (const Case& c : cases) {
    const layered::LayeredPattern pattern = layered::SearchLayered(c.task);
    const double bound = layered::LayeredBound(c.task);
    EXPECT_EQ(static_cast<int32_t>(pattern.boards.size()), c.boards) << c.name;
    EXPECT_NEAR(pattern.value, c.value, 1e-12) << c.name;
    if (c.bound >= 0) {
      EXPECT_NEAR(bound, c.bound, 1e-12) << c.name;
    }
    EXPECT_GE(bound + 1e-12, pattern.value) << c.name;
    const std::vector<report::Finding> found = CheckPattern(pattern, c.task);
    EXPECT_TRUE(found.empty()) << c.name << ": " << report::DescribeFinding(found.front());
  }
}

// Where the log is thicker toward its large end, short boards reach beyond
// the small-end circle that holds the long ones.
TEST(LayeredSearchTest, ShortBoardsFollowTheTaper) {
  const layered::LayeredTask task =
      Log(100, 140, 4000, {Size(1, 30, 30, 4000), Size(2, 30, 30, 1000)}, 0.0);
  const layered::LayeredPattern pattern = layered::SearchLayered(task);
  EXPECT_GT(pattern.value, 5 * 30.0 * 30 * 4000 / 1e9);
  bool beyond = false;
  for (const layered::LayeredBoard& board : pattern.boards) {
    const double x = std::max(std::abs(board.left), std::abs(board.left + 30));
    const double y = std::max(std::abs(board.bottom), std::abs(board.bottom + 30));
    if (std::hypot(x, y) > 50.0) {
      EXPECT_EQ(board.size.l, 1000);
      beyond = true;
    }
  }
  EXPECT_TRUE(beyond);
  EXPECT_TRUE(CheckPattern(pattern, task).empty());
}

// One layer of a band, worked by hand: a log of 100 mm at its small end and
// 300 mm at its large end, 4 m long, so that a 2 m board's chord at the axis
// is 200 mm and a 4 m board's 100 mm; boards 20 thick, A 50 wide and 4 m long
// (0.004), B 30 wide and 2 m long (0.0012); the layer at the axis.
//  - In the band [-50, 100] without a kerf two A fill their 100 mm and one B
//    lies beyond them (0.0092); three A (0.012) would need 150 mm of the A
//    chord. A kerf of 2 leaves room for one A (102 > 100) and three B beside
//    it (0.0076).
//  - In the band [-0.25, 81.75] with a kerf of 2 only 50.25 mm of it hold an
//    A: A on [-0.25, 49.75] and B on [51.75, 81.75] (0.0052) fill it exactly,
//    so a bound that held either length half a millimetre shorter would fall
//    to one A (0.004) or two B (0.0024); counting the A's whole chord would
//    give two A (0.008).
//  - In the band [-32.25, 49.75] with a kerf of 2, narrower on both sides
//    than either chord, A on [-32.25, 17.75] and B on [19.75, 49.75] fill it
//    exactly (0.0052): one cap for both lengths, and that cap half a
//    millimetre lower would leave one A (0.004).
// All are laid as said, so a bound any tighter falls below them.
TEST(LayeredSearchTest, BandLayerKeepsEachLengthToItsPartOfTheBand) {
  const std::vector<SizeItem> sizes = {Size(1, 20, 50, 4000), Size(2, 20, 30, 2000)};
  const struct {
    const char* name;
    double kerf, low, high;
    double bound;
  } cases[] = {{"no kerf", 0.0, -50.0, 100.0, 2 * 0.004 + 0.0012},
               {"kerf 2", 2.0, -50.0, 100.0, 0.004 + 3 * 0.0012},
               {"off the axis", 2.0, -0.25, 81.75, 0.004 + 0.0012},
               {"narrower than both chords", 2.0, -32.25, 49.75, 0.004 + 0.0012}};
  for (const auto& c : cases) {
    EXPECT_NEAR(layered::BandLayerBound(Log(100, 300, 4000, sizes, c.kerf), 20, 0.0, c.low, c.high),
                c.bound, 1e-12)
        << c.name;
  }
}

// Logs of 100 to 700 mm with a few sizes each, reproducible from their seed.
layered::LayeredTask GeneratedLog(uint64_t seed) {
  testing::SeededChoices choose(seed);
  const int32_t d_main = choose.Between(10, 70) * 10;
  const int32_t length = choose.Pick<int32_t>({3000, 4000, 4877, 6000});
  layered::LayeredTask task = Log(d_main, d_main + choose.Pick<int32_t>({0, 20, 51, 80}), length,
                                  {}, choose.Pick<double>({0, 2, 3, 4.5, 6}));
  if (choose.Chance(25)) task.job.sapwood_diameter = d_main - choose.Between(5, 40);
  if (choose.Chance(25)) task.task.dl = choose.Between(0, 50);
  if (choose.Chance(15)) task.task.dh = choose.Between(0, 3);
  const int32_t count = choose.Between(1, 6);
  for (int32_t i = 0; i < count; ++i) {
    task.sizes.push_back(
        Size(i + 1, choose.Pick<int32_t>({19, 22, 25, 27, 32, 40, 50, 75}),
             choose.Pick<int32_t>({75, 100, 102, 125, 150, 152, 203, 254, 305}),
             std::min(length, choose.Pick<int32_t>({2000, 2438, 3000, 4000, 6000})),
             choose.Between(800, 2000) / 1000.0));
  }
  return task;
}

// GeneratedLog(seed) shrunk to `d_main` mm, its taper held to 30 mm and its
// sapwood as far inside as before: a small log whose searches take moments.
layered::LayeredTask SmallGeneratedLog(uint64_t seed, int32_t d_main) {
  layered::LayeredTask task = GeneratedLog(seed);
  const int32_t taper = task.job.d_ext - task.job.d_main;
  const int32_t sapwood_less = task.job.d_main - task.job.sapwood_diameter;
  task.job.d_main = d_main;
  task.job.d_ext = d_main + std::min(taper, 30);
  task.job.sapwood_diameter = d_main - sapwood_less;
  return task;
}

// Patterns of a band with columns laid at random, off the half-millimetre
// grid: a band between two random cuts (half of them over the whole section)
// holds layers from a random face upward, each filled from near the band's
// start; outside each cut columns stand outward. Every gap is at least the
// kerf, every board is kept only where it lies inside its section.
class RandomPattern {
 public:
  RandomPattern(const layered::LayeredTask& task, testing::SeededChoices& choose)
      : task_(task), choose_(choose), radius_(task.job.d_ext / 2.0) {}

  double Value() {
    double lo = -radius_, hi = radius_;
    if (choose_.Chance(50)) {
      lo = -radius_ + 2 * radius_ * Fraction();
      hi = lo + (radius_ - lo) * Fraction();
    }
    double value = 0.0;
    for (double y = -radius_ * Fraction(); y < radius_;) {
      const int32_t across = Across();
      value += Layer(across, y, lo, hi);
      y += across + Gap();
    }
    // Columns outward from each cut; the left ones mirrored.
    for (const double face : {hi, -lo}) {
      for (double x = face + Gap(); x < radius_;) {
        const int32_t across = Across();
        value += Layer(across, x, -radius_, radius_);
        x += across + Gap();
      }
    }
    return value;
  }

 private:
  double Fraction() { return choose_.Between(0, 1000000) / 1e6; }
  double Gap() { return task_.kerf + 3 * Fraction() * Fraction(); }
  int32_t Across() {
    const SizeItem& size = choose_.Pick(task_.sizes);
    return choose_.Chance(40) ? size.w : size.h;
  }

  // The boards of a layer `across` thick from `face` outward, laid along it within [lo, hi].
  double Layer(int32_t across, double face, double lo, double hi) {
    std::vector<std::pair<SizeItem, bool>> fitting;  // sizes of this thickness, and turned
    for (const SizeItem& size : task_.sizes) {
      if (size.h == across) fitting.push_back({size, false});
      if (size.w == across) fitting.push_back({size, true});
    }
    const double u = std::max(std::abs(face), std::abs(face + across));
    double value = 0.0;
    for (double x = lo + 3 * Fraction(); x < hi;) {
      const auto& [size, turned] = choose_.Pick(fitting);
      const double along = turned ? size.h : size.w;
      const double r = report::SectionRadius(task_.job, size.l);
      if (size.l <= task_.job.l && u < r && x + along <= hi) {
        const double c = std::sqrt(r * r - u * u);
        if (x >= -c && x + along <= c) value += layered::BoardValue(size, task_.task);
      }
      x += along + Gap();
    }
    return value;
  }

  const layered::LayeredTask& task_;
  testing::SeededChoices& choose_;
  double radius_;
};

// The band layer's programme written out plainly: every length's boards
// held, with those of narrower chords, to the band's part of their chord
// plus a kerf (half a millimetre less where a band end binds), one prefix
// programme over the room. Against it the bound's shortcuts (one cap where
// the band is narrower than every chord, the fill of every board below the
// least cap, one board past it, the memo), on layers of
// generated logs at random distances in random bands; the whole-chord layer
// caps both, so the band reaching past the log stands in for it.
double PlainBandLayer(const layered::LayeredTask& task, int32_t thickness, double u, double low,
                      double high) {
  const double kerf2 = std::floor(2 * task.kerf + 1e-9);
  const int32_t right = static_cast<int32_t>(std::floor(2 * high)) + 1;
  const int32_t left = static_cast<int32_t>(std::floor(-2 * low)) + 1;
  const double valued = std::max(0, static_cast<int32_t>(std::ceil(2 * u - 1e-9)) - 1) / 2.0;
  struct Board {
    int32_t step, cap;
    double value;
  };
  std::vector<Board> boards;
  int32_t most = 0;
  for (const SizeItem& size : task.sizes) {
    const double r = report::SectionRadius(task.job, size.l);
    if (size.l > task.job.l || valued >= r) continue;
    const double c2 = 2 * std::sqrt(r * r - valued * valued);
    const double reach = std::min<double>(right, c2) + std::min<double>(left, c2) + 2 * task.kerf;
    const int32_t cap = right <= c2 || left <= c2
                            ? static_cast<int32_t>(std::ceil(reach - 1e-9)) - 1
                            : static_cast<int32_t>(std::floor(reach + 1e-9));
    const double value = layered::BoardValue(size, task.task);
    if (size.h == thickness)
      boards.push_back({static_cast<int32_t>(2 * size.w + kerf2), cap, value});
    if (size.w == thickness && size.w != size.h) {
      boards.push_back({static_cast<int32_t>(2 * size.h + kerf2), cap, value});
    }
    most = std::max(most, cap);
  }
  std::vector<double> best(std::max(most, 0) + 1, 0.0);
  for (int32_t room = 1; room <= most; ++room) {
    best[room] = best[room - 1];
    for (const Board& board : boards) {
      if (room <= board.cap && board.step <= room) {
        best[room] = std::max(best[room], best[room - board.step] + board.value);
      }
    }
  }
  return best.back();
}

TEST(LayeredSearchTest, BandLayersAsThePlainProgrammeHasThem) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    const layered::LayeredTask task = GeneratedLog(seed);
    testing::SeededChoices choose(seed * 104729);
    const double radius = task.job.d_ext / 2.0;
    for (int32_t round = 0; round < 20; ++round) {
      const SizeItem& size = choose.Pick(task.sizes);
      const int32_t thickness = choose.Chance(50) ? size.h : size.w;
      const double u = radius * choose.Between(0, 1000) / 1000.0;
      const double low = -radius * choose.Between(-200, 1100) / 1000.0;
      const double high = low + 2 * radius * choose.Between(0, 1100) / 1000.0;
      const double whole = layered::BandLayerBound(task, thickness, u, -2 * radius, 2 * radius);
      EXPECT_NEAR(layered::BandLayerBound(task, thickness, u, low, high),
                  std::min(whole, PlainBandLayer(task, thickness, u, low, high)), 1e-12)
          << "log of seed " << seed << ", layer " << thickness << " at " << u << " in [" << low
          << ", " << high << "]";
    }
  }
}

// The bound takes whole ranges of pairs of cuts at once and splits only those
// that may hold more: on small logs it still holds every pair's own bound,
// the pairs taken one by one.
TEST(LayeredSearchTest, TheBoundHoldsEveryPairOfCutsTakenAlone) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    const layered::LayeredTask task =
        SmallGeneratedLog(seed, 100 + static_cast<int32_t>(seed % 4) * 20);
    EXPECT_GE(layered::LayeredBound(task), layered::LargestCutPairBound(task))
        << "log of seed " << seed;
  }
}

// Every range of pairs of cuts is bound at once, by the bound's relaxed
// columns or the search's own beside the bound's band at the range's far
// cuts: on small logs each range's bound holds the best of its pairs, each
// pair packed whole on its own, with no margin. The search's bound fails here
// with either column half a millimetre out (StackFrom(h0 + kerf2 + 1), or at
// l0), with both band ends half a millimetre short (Band(h1, l1)) and with one
// end a millimetre short (Band(h1 - 1, l1 + 1)); one end half a millimetre
// short still holds every pair on the grid (that step stands for cuts between
// steps, which the search never takes; TheBoundHoldsCutsAndLayersBetweenTheGridsSteps
// fails it).
TEST(LayeredSearchTest, EveryRangeOfCutsHoldsItsPairsPackedAlone) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    const layered::LayeredTask task =
        SmallGeneratedLog(seed, 100 + static_cast<int32_t>(seed % 4) * 20);
    // The ranges are halved alike whatever is closed: those of a search that
    // closes none hold every range a search takes.
    for (const layered::CutRangeCheck& range : layered::CheckCutRanges(task, true)) {
      ASSERT_GE(range.bound, range.most_pair)
          << "log of seed " << seed << (range.search ? ", the search's" : ", the bound's")
          << " range H " << range.h0 << ".." << range.h1 << ", M " << range.l0 << ".." << range.l1;
    }
  }
}

// The bound claims cuts, layers and boards anywhere: on small logs it holds
// what the search finds on the quarter-millimetre grid, layered or a band
// with columns. It fails here where a layer above the axis is valued half a
// millimetre farther out than its face on the grid (ValuedAt).
TEST(LayeredSearchTest, TheBoundHoldsTheQuarterMillimetreGrid) {
  for (uint64_t seed = 1; seed <= 400; ++seed) {
    const layered::LayeredTask task =
        SmallGeneratedLog(seed, 60 + static_cast<int32_t>(seed % 9) * 20);
    // The same boards summed in another order may differ in the last digits.
    ASSERT_GE(layered::LayeredBound(task) + 1e-12,
              layered::SearchLayered(layered::DoubledLog(task)).value / 4)
        << "log of seed " << seed;
  }
}

// Generated logs of 180 to 260 mm (their seeds below) whose best pattern on
// the eighth-millimetre grid has a cut or a layer between the half-millimetre
// steps: a bound whose ranges take one band end half a millimetre short
// (RangeBound's Band(h1, l1 + 1)) falls below it on the first six, one that
// values a layer below the axis at its face on the grid (ValuedAt without
// its half-millimetre) on the last six.
TEST(LayeredSearchTest, TheBoundHoldsCutsAndLayersBetweenTheGridsSteps) {
  for (const uint64_t seed :
       {526, 1614, 1868, 1978, 2263, 2868, 556, 1471, 2418, 2813, 2869, 2991}) {
    const layered::LayeredTask task =
        SmallGeneratedLog(seed, 60 + static_cast<int32_t>(seed % 11) * 20);
    EXPECT_GE(layered::LayeredBound(task) + 1e-12,
              layered::SearchLayered(layered::DoubledLog(layered::DoubledLog(task))).value / 16)
        << "log of seed " << seed;
  }
}

// The bound on the quarter-millimetre grid, likewise: it holds what the
// search finds on the eighth-millimetre grid, and it fails here with the
// doubled kerf a millimetre wider (half a millimetre here) or the doubled
// allowances left out.
TEST(LayeredSearchTest, TheFinerBoundHoldsTheEighthMillimetreGrid) {
  for (uint64_t seed = 1; seed <= 120; ++seed) {
    const layered::LayeredTask task =
        SmallGeneratedLog(seed, 60 + static_cast<int32_t>(seed % 4) * 20);
    const double finer = layered::FinerLayeredBound(task);
    ASSERT_GE(finer + 1e-12,
              layered::SearchLayered(layered::DoubledLog(layered::DoubledLog(task))).value / 16)
        << "log of seed " << seed;
  }
}

// The search values a pair of cuts with its neighbours and keeps, per layer
// and distance, the layer of a right cut that takes no board away for a
// window of left cuts: on generated logs, runs of right cuts one step apart
// at a few left cuts, each pair is worth what its boards laid out are worth.
// A right cut held to take nothing away half a millimetre too soon counts a
// board that overhangs it, and the laid boards fall short.
TEST(LayeredSearchTest, PairsValuedTogetherAsTheirBoardsLaidOut) {
  for (uint64_t seed = 1; seed <= 12; ++seed) {
    layered::LayeredTask task = GeneratedLog(seed);
    const int32_t taper = task.job.d_ext - task.job.d_main;
    task.job.d_main = 100 + static_cast<int32_t>(seed % 4) * 20;
    task.job.d_ext = task.job.d_main + std::min(taper, 30);
    task.job.sapwood_diameter = std::min(task.job.sapwood_diameter, task.job.d_main);
    testing::SeededChoices choose(seed * 65537);
    const int32_t outer2 = task.job.d_ext;  // the section's radius, half-millimetres
    std::vector<std::pair<int32_t, int32_t>> pairs;
    for (int32_t run = 0; run < 3; ++run) {
      const int32_t low = choose.Between(-outer2 / 4, outer2);
      for (int32_t high = std::max(-low, outer2 / 2); high <= outer2; high += 1) {
        pairs.push_back({high, low + choose.Between(-40, 40)});
      }
    }
    for (const layered::CutPairValues& values : layered::ValueCutPairs(task, pairs)) {
      ASSERT_NEAR(values.searched, values.laid, 1e-12)
          << "log of seed " << seed << ", band from " << -values.low << " to " << values.high
          << " half-millimetres";
    }
  }
}

// The search's layers without their choices (a block of entries at a time,
// pieces another piece outdoes passed over) against the programme that keeps
// its choices, to the last digit, on layers of generated logs at random
// distances, every left cut against a random right cut. A piece passed over
// whose span reaches one edge farther than its cover's fails here.
TEST(LayeredSearchTest, SearchLayersWithoutChoicesAsWithThem) {
  for (uint64_t seed = 1; seed <= 200; ++seed) {
    layered::LayeredTask task = GeneratedLog(seed);
    testing::SeededChoices choose(seed * 31337);
    // Many boards of one thickness, near in width and length and far in
    // price, so that pieces outdo others, some all but at one edge.
    for (int32_t i = 0; i < 12; ++i) {
      task.sizes.push_back(Size(100 + i, 25, choose.Pick<int32_t>({75, 76, 77, 100, 101, 150}),
                                std::min(task.job.l, choose.Pick<int32_t>({2000, 2010, 3000})),
                                choose.Between(500, 2000) / 1000.0));
    }
    const int32_t outer2 = task.job.d_ext;  // the section's radius, half-millimetres
    for (int32_t round = 0; round < 4; ++round) {
      const SizeItem& size = choose.Pick(task.sizes);
      const int32_t thickness = round < 2 ? 25 : choose.Chance(50) ? size.h : size.w;
      const int32_t u2 = choose.Between(0, outer2);
      const int32_t to2 = choose.Chance(25) ? std::numeric_limits<int32_t>::max()
                                            : choose.Between(-outer2 / 2, outer2 + 10);
      for (const auto& [fast, kept] : layered::SearchLayerValues(task, thickness, u2, to2)) {
        ASSERT_EQ(fast, kept) << "log of seed " << seed << ", layer " << thickness << " at " << u2
                              << " up to " << to2;
      }
    }
  }
}

TEST(LayeredSearchTest, GeneratedLogsSoundUnderTheBoundAndTheBoundOverRandomPatterns) {
  for (uint64_t seed = 1; seed <= 100; ++seed) {
    const layered::LayeredTask task = GeneratedLog(seed);
    layered::LayeredSearchStats stats;
    const layered::LayeredPattern pattern = layered::SearchLayered(task, &stats);
    const double bound = stats.bound;
    const double half = layered::LayeredBound(task);
    ASSERT_EQ(bound, stats.finer ? std::min(half, layered::FinerLayeredBound(task)) : half);
    ASSERT_EQ(stats.finer, pattern.value < 0.995 * half);
    const std::string where = "log of seed " + std::to_string(seed);
    // The bound sums the same values in another order.
    ASSERT_GE(bound + 1e-12, pattern.value) << where;
    const std::vector<report::Finding> found = CheckPattern(pattern, task);
    ASSERT_TRUE(found.empty()) << where << ": " << report::DescribeFinding(found.front());
    testing::SeededChoices choose(seed * 7919);
    for (int32_t round = 0; round < 20; ++round) {
      ASSERT_GE(bound, RandomPattern(task, choose).Value())
          << where << ", random pattern " << round;
    }
  }
}

}  // namespace
}  // namespace millplan
