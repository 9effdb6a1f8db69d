// The central block: groups of widths and thicknesses, their limits, the
// enumeration leaves, the kept list and the duplicate test of the pool.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/bandsaw/band_test_support.h"

namespace millplan {
namespace {

using testing::BandSetup;
using testing::Count;
using testing::Log;
using testing::Size;

std::vector<int32_t> Values(const std::vector<CountRow>& rows) {
  std::vector<int32_t> values;
  for (const CountRow& row : rows) values.push_back(row.cc_value);
  return values;
}

TEST(BandBlockTest, ExtentCountsOneKerfBetweenNeighbouringBoards) {
  static const struct {
    const char* name;
    std::vector<CountRow> rows;
    double extent;
  } cases[] = {
      {"two boards of 100", {Count(100, 2)}, 203},
      {"one of 100 and one of 50", {Count(100, 1), Count(50, 1)}, 153},
      {"an empty row between", {Count(100, 1), Count(70, 0), Count(50, 1)}, 153},
      {"no boards", {Count(100, 0)}, 0},
  };
  BandSetup setup({}, Log(300, 340, 4000), 3);
  const BandOptimizerPeer& optimizer = setup.Prepared();
  for (const auto& c : cases) EXPECT_EQ(optimizer.ListExtent(c.rows), c.extent) << c.name;
}

TEST(BandBlockTest, PlainBlockValueIsThePriceWeightedVolumeWithAllowances) {
  static const struct {
    int32_t dh, dw, dl;
    double value;
  } cases[] = {
      {0, 0, 0, 45000000.0},              // 6 x 25 x 100 x 3000
      {1, 2, 10, 3010.0 * 26 * 102 * 6},  // allowances on all three dimensions
  };
  for (const auto& c : cases) {
    BandSetup setup({Size(25, 100, 3000)}, Log(300, 340, 4000), 3, 1);
    setup.input.task.dh = c.dh;
    setup.input.task.dw = c.dw;
    setup.input.task.dl = c.dl;
    BandOptimizerPeer& optimizer = setup.Prepared();
    optimizer.width_rows = {Count(100, 2)};
    optimizer.thick_rows = {Count(25, 3)};
    optimizer.EnumThicknesses(-1, 203);
    ASSERT_EQ(optimizer.kept_found, 1) << c.dh;
    EXPECT_EQ(optimizer.kept[0].value, c.value) << c.dh;
    EXPECT_EQ(optimizer.kept[0].thick_extent, 81);  // 3 x 25 + 2 kerfs
    EXPECT_EQ(optimizer.kept[0].width_extent, 203);
  }
}

TEST(BandBlockTest, PlainBlockValueSumsEveryWidthAndThicknessPair) {
  // Each pair takes the longest size of its thickness and width, with its price.
  BandSetup setup({Size(25, 100, 3000, 1.0), Size(25, 50, 2000, 2.0), Size(32, 100, 3000, 1.5),
                   Size(32, 100, 4000, 1.2), Size(32, 50, 1000, 3.0)},
                  Log(400, 440, 4000), 3, 1);
  BandOptimizerPeer& optimizer = setup.Prepared();
  optimizer.width_rows = {Count(100, 1, 1), Count(50, 2, 0)};
  optimizer.thick_rows = {Count(25, 1, 0), Count(32, 2, 1)};
  optimizer.EnumThicknesses(-1, optimizer.ListExtent(optimizer.width_rows));
  ASSERT_EQ(optimizer.kept_found, 1);
  EXPECT_EQ(optimizer.kept[0].value,
            3000.0 * 2500 * 1.0 + 4000.0 * 6400 * 1.2 + 2000.0 * 2500 * 2.0 + 1000.0 * 6400 * 3.0);
  EXPECT_EQ(optimizer.kept[0].width_extent, 206);
  EXPECT_EQ(optimizer.kept[0].thick_extent, 95);
}

TEST(BandBlockTest, PoolStopsAtItsBudget) {
  BandSetup setup({Size(25, 100, 3000)}, Log(300, 340, 4000), 3, 5);
  BandOptimizerPeer& optimizer = setup.Prepared();
  optimizer.budget = 3;
  optimizer.BuildPlainGroups();
  optimizer.EnumerateGroup(optimizer.groups[0]);
  ASSERT_EQ(optimizer.pool.size(), 3u);
  // The first width combination kept the five best of 1 to 10 boards thick:
  // 6 to 10 replaced 1 to 5 in place, and the pool takes the first three entries.
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(optimizer.pool[i].width_list[0].cc_n, 1);
    EXPECT_EQ(optimizer.pool[i].thick_list[0].cc_n, 6 + i);
  }
}

TEST(BandBlockTest, PlainBlockLiesInsideTheSmallEndCircle) {
  // A 200 x 150 rectangle has a diagonal of exactly 250.
  static const struct {
    double width_extent;
    bool kept;
  } cases[] = {{150.0, true}, {150.001, false}};
  for (const auto& c : cases) {
    BandSetup setup({Size(200, 150, 3000)}, Log(250, 290, 4000), 3, 1);
    BandOptimizerPeer& optimizer = setup.Prepared();
    optimizer.width_rows = {Count(150, 1)};
    optimizer.thick_rows = {Count(200, 1)};
    optimizer.EnumThicknesses(-1, c.width_extent);
    EXPECT_EQ(optimizer.kept_found, c.kept ? 1 : 0) << c.width_extent;
  }
}

TEST(BandBlockTest, BlockValueUsesTheLongestSizeWhateverItsFlag) {
  BandSetup setup({Size(25, 100, 2000, 1.0), Size(25, 100, 3000, 2.0, true)}, Log(300, 340, 4000),
                  3, 1);
  BandOptimizerPeer& optimizer = setup.Prepared();
  optimizer.width_rows = {Count(100, 1)};
  optimizer.thick_rows = {Count(25, 1)};
  optimizer.EnumThicknesses(-1, 100);
  EXPECT_EQ(optimizer.kept[0].value, 3000.0 * 25 * 100 * 2.0);
}

TEST(BandBlockTest, ThicknessesCountWithTheTruncatedKerfWidthsWithTheFullKerf) {
  // A 46 mm log: a 20 x 20 size sees a chord of 2 x 21 = 42 mm in either direction.
  static const struct {
    double kerf;
    int32_t thick_max, width_max;
  } cases[] = {
      {2.5, 2, 1},  // 20 + 2 + 20 = 42 fits; 20 + 2.5 + 20 = 42.5 does not
      {2.0, 2, 2},  // a chord used up exactly counts the last board
      {3.0, 1, 1},
  };
  for (const auto& c : cases) {
    BandSetup setup({Size(20, 20, 1000)}, Log(46, 46, 1000), c.kerf);
    BandOptimizerPeer& optimizer = setup.Prepared();
    ASSERT_EQ(optimizer.HalfChord(10, 1000), 21);
    optimizer.thick_rows = {Count(20, 0)};
    optimizer.width_rows = {Count(20, 0)};
    optimizer.SetThicknessLimits();
    optimizer.SetWidthLimits();
    EXPECT_EQ(optimizer.thick_rows[0].cc_max, c.thick_max) << c.kerf;
    EXPECT_EQ(optimizer.width_rows[0].cc_max, c.width_max) << c.kerf;
  }
}

TEST(BandBlockTest, LimitsCoverFlaggedSizes) {
  // Width 50 only comes flagged: it forms no group, but it is the smallest
  // width of thickness 10 and its length is the longest of that thickness.
  BandSetup setup({Size(10, 100, 2000), Size(10, 50, 3000, 1.0, true), Size(20, 100, 1000)},
                  Log(400, 440, 4000), 3);
  BandOptimizerPeer& optimizer = setup.Prepared();
  optimizer.BuildPlainGroups();
  ASSERT_EQ(optimizer.groups.size(), 1u);
  EXPECT_EQ(Values(optimizer.groups[0].thick_rows), (std::vector<int32_t>{10, 20}));
  EXPECT_EQ(Values(optimizer.groups[0].width_rows), (std::vector<int32_t>{100}));
  optimizer.thick_rows = {Count(10, 0)};
  optimizer.SetThicknessLimits();
  EXPECT_EQ(optimizer.thick_rows[0].cc_cross_min, 50);
  EXPECT_EQ(optimizer.thick_rows[0].cc_len_min, 2000);
  EXPECT_EQ(optimizer.thick_rows[0].cc_len_max, 3000);
}

TEST(BandBlockTest, GroupsPairEachThicknessSetWithEveryWidthThatHasIt) {
  struct Group {
    std::vector<int32_t> thicknesses;
    std::vector<int32_t> widths;
  };
  static const struct {
    const char* name;
    std::vector<SizeItem> sizes;
    std::vector<Group> groups;
  } cases[] = {
      {"{a,b,c} and {a,b,d}",
       {Size(10, 100, 1000), Size(20, 100, 1000), Size(30, 100, 1000), Size(10, 200, 1000),
        Size(20, 200, 1000), Size(40, 200, 1000)},
       {{{10, 20}, {100, 200}}, {{10, 20, 30}, {100}}, {{10, 20, 40}, {200}}}},
      {"{a,b,c} and {a,b}",
       {Size(10, 100, 1000), Size(20, 100, 1000), Size(30, 100, 1000), Size(10, 200, 1000),
        Size(20, 200, 1000)},
       {{{10, 20}, {100, 200}}, {{10, 20, 30}, {100}}}},
      {"disjoint sets", {Size(10, 200, 1000), Size(20, 100, 1000)}, {{{10}, {200}}, {{20}, {100}}}},
  };
  for (const auto& c : cases) {
    BandSetup setup(c.sizes, Log(600, 640, 4000), 3);
    BandOptimizerPeer& optimizer = setup.Prepared();
    optimizer.BuildPlainGroups();
    ASSERT_EQ(optimizer.groups.size(), c.groups.size()) << c.name;
    for (size_t i = 0; i < c.groups.size(); ++i) {
      EXPECT_EQ(Values(optimizer.groups[i].thick_rows), c.groups[i].thicknesses) << c.name << i;
      EXPECT_EQ(Values(optimizer.groups[i].width_rows), c.groups[i].widths) << c.name << i;
    }
  }
}

TEST(BandBlockTest, ThicknessesBeyondTheSixtyFourthTakeNoPartInBlocks) {
  // Width 100 has thicknesses 1..70, width 200 the first three. The set of
  // width 100 holds all 64 bits, the marker of an exhausted sort, so only the
  // group of the three shared thicknesses is formed.
  std::vector<SizeItem> sizes;
  for (int32_t h = 1; h <= 70; ++h) sizes.push_back(Size(h, 100, 1000));
  for (int32_t h = 1; h <= 3; ++h) sizes.push_back(Size(h, 200, 1000));
  BandSetup setup(sizes, Log(600, 640, 4000), 3);
  BandOptimizerPeer& optimizer = setup.Prepared();
  ASSERT_EQ(optimizer.h_count, 70);
  optimizer.BuildPlainGroups();
  ASSERT_EQ(optimizer.groups.size(), 1u);
  EXPECT_EQ(Values(optimizer.groups[0].thick_rows), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(Values(optimizer.groups[0].width_rows), (std::vector<int32_t>{100, 200}));
}

TEST(BandBlockTest, KeptListReplacesTheLastEntryWithTheSmallestValue) {
  // Offers (value, tag); the tag travels as thick_extent.
  static const struct {
    const char* name;
    int32_t depth;
    std::vector<std::pair<double, double>> offers;
    std::vector<double> tags;  // tags of the kept entries, in index order
  } cases[] = {
      {"depth 1: an equal value replaces", 1, {{5, 1}, {5, 2}}, {2}},
      {"depth 1: a smaller value does not", 1, {{5, 1}, {4, 2}}, {1}},
      {"ties: the last smallest goes", 3, {{5, 1}, {5, 2}, {9, 3}, {5, 4}}, {1, 4, 3}},
      {"then the next last smallest", 3, {{5, 1}, {5, 2}, {9, 3}, {5, 4}, {6, 5}}, {1, 5, 3}},
      {"zero is never taken", 2, {{0, 1}, {3, 2}}, {2, 0}},
  };
  for (const auto& c : cases) {
    BandSetup setup({}, Log(300, 340, 4000), 3, c.depth);
    BandOptimizerPeer& optimizer = setup.Prepared();
    for (const auto& [value, tag] : c.offers) optimizer.OfferVariant(value, tag, 0);
    ASSERT_EQ(optimizer.kept.size(), c.tags.size()) << c.name;
    for (size_t i = 0; i < c.tags.size(); ++i) {
      EXPECT_EQ(optimizer.kept[i].thick_extent, c.tags[i]) << c.name << " entry " << i;
    }
  }
}

TEST(BandBlockTest, DuplicateVariantsLoseTheEarlierOne) {
  // First variant of each pair against the second; same value unless stated.
  static const struct {
    const char* name;
    std::vector<CountRow> widths_a, thicks_a, widths_b, thicks_b;
    double value_b;
    bool discarded;
  } cases[] = {
      {"same rows in another order",
       {Count(100, 1), Count(150, 0)},
       {Count(25, 2)},
       {Count(150, 0), Count(100, 1)},
       {Count(25, 2)},
       10,
       true},
      {"the shorter list is matched in the longer",
       {Count(100, 1)},
       {Count(25, 2)},
       {Count(100, 1), Count(150, 0)},
       {Count(25, 2)},
       10,
       true},
      {"equal sums, rows that differ",
       {Count(100, 1), Count(200, 1)},
       {Count(25, 2)},
       {Count(150, 2)},
       {Count(25, 2)},
       10,
       false},
      {"thicknesses differ",
       {Count(100, 1)},
       {Count(25, 2)},
       {Count(100, 1)},
       {Count(25, 1), Count(32, 0)},
       10,
       false},
      {"another value is not compared",
       {Count(100, 1)},
       {Count(25, 2)},
       {Count(100, 1)},
       {Count(25, 2)},
       11,
       false},
  };
  for (const auto& c : cases) {
    BandSetup setup({}, Log(300, 340, 4000), 3);
    BandOptimizerPeer& optimizer = setup.Prepared();
    optimizer.pool = {BlockVariant{c.widths_a, c.thicks_a, {}, 10, 1, 1},
                      BlockVariant{c.widths_b, c.thicks_b, {}, c.value_b, 1, 1}};
    optimizer.RemoveDuplicates();
    EXPECT_EQ(optimizer.pool[0].value, c.discarded ? -1 : 10) << c.name;
    EXPECT_EQ(optimizer.pool[1].value, c.value_b) << c.name;
  }
}

TEST(BandBlockTest, OptionsAreTheBestPoolVariantsFirstOfEqualValues) {
  BandSetup setup({}, Log(300, 340, 4000), 3, 3);
  BandOptimizerPeer& optimizer = setup.Prepared();
  optimizer.options.assign(4, PlanVariant{});
  optimizer.pool = {BlockVariant{{}, {}, {}, 5, 1, 0}, BlockVariant{{}, {}, {}, -1, 2, 0},
                    BlockVariant{{}, {}, {}, 7, 3, 0}, BlockVariant{{}, {}, {}, 5, 4, 0}};
  EXPECT_EQ(optimizer.ChooseOptions(), 3);
  EXPECT_EQ(optimizer.options[0].thick_extent, 3);
  EXPECT_EQ(optimizer.options[1].thick_extent, 1);
  EXPECT_EQ(optimizer.options[2].thick_extent, 4);
  EXPECT_EQ(optimizer.options[3].value, 0);
}

}  // namespace
}  // namespace millplan
