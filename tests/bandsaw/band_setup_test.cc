// Set-up of the band-saw optimiser: which sizes fit the log, the value lists,
// the size table, the pool capacity and the log geometry.
#include <gtest/gtest.h>

#include <limits>

#include "tests/bandsaw/band_test_support.h"

namespace millplan {
namespace {

using testing::BandSetup;
using testing::Log;
using testing::Size;

TEST(BandSetupTest, SizeIsUsableWhenItsCentredSectionReachesItsLength) {
  // L 4000, sapwood 300, d_ext 340 (a 20 mm taper on the radius). A 186 x 248
  // board has a half-diagonal of 155: 5 mm outside the small end, usable for 3000.
  static const struct {
    const char* name;
    DiameterJob log;
    SizeItem size;
    bool usable;
  } cases[] = {
      {"taper, exactly its usable length", Log(300, 340, 4000), Size(248, 186, 3000), true},
      {"taper, one millimetre longer", Log(300, 340, 4000), Size(248, 186, 3001), false},
      {"inside the small end, log length", Log(300, 340, 4000), Size(200, 100, 4000), true},
      {"inside the small end, longer than the log", Log(300, 340, 4000), Size(200, 100, 4001),
       false},
      {"no taper, outside the small end", Log(300, 300, 4000), Size(248, 186, 1), false},
      {"no taper, inside the small end", Log(300, 300, 4000), Size(200, 100, 4000), true},
      {"large end narrower than the sapwood", Log(300, 290, 4000), Size(100, 100, 1000), false},
      {"log of length 0", Log(300, 340, 0), Size(100, 100, 1000), false},
  };
  for (const auto& c : cases) {
    BandSetup setup({c.size}, c.log, 3);
    EXPECT_EQ(setup.Prepared().usable_count, c.usable ? 1 : 0) << c.name;
  }
}

TEST(BandSetupTest, UsableLengthOfPoints) {
  BandSetup taper({}, Log(300, 340, 4000), 3);
  BandOptimizerPeer& optimizer = taper.Prepared();
  EXPECT_EQ(optimizer.UsableLength(93, 124), 3000);
  EXPECT_EQ(optimizer.UsableLength(50, 100), 4000);  // inside the small-end circle
  EXPECT_LT(optimizer.UsableLength(0, 200), 0);      // outside the log everywhere

  BandSetup cylinder({}, Log(300, 300, 4000), 3);
  EXPECT_EQ(cylinder.Prepared().UsableLength(93, 124), std::numeric_limits<int32_t>::min());
}

TEST(BandSetupTest, HalfChordAtTheNarrowestSectionOfTheBoard) {
  BandSetup taper({}, Log(300, 340, 4000), 3);
  BandOptimizerPeer& optimizer = taper.Prepared();
  EXPECT_EQ(optimizer.HalfChord(96, 2000), 128);  // radius 160 halfway: exactly 128
  EXPECT_EQ(optimizer.HalfChord(96, 4000), 116);  // radius 150: 115.26 rounded up
  EXPECT_EQ(optimizer.HalfChord(150, 4000), 0);   // at the radius itself
}

TEST(BandSetupTest, PoolCapacityByDiameter) {
  static const struct {
    int32_t d_main;
    bool lafet;
    int32_t budget;
  } cases[] = {
      {299, false, 1920},   {300, false, 3840}, {450, false, 5760}, {799, false, 9600},
      {800, false, 131072}, {299, true, 384},   {300, true, 768},   {450, true, 1152},
      {799, true, 1920},    {800, true, 26214},
  };
  for (const auto& c : cases) {
    BandSetup setup({}, Log(c.d_main, c.d_main + 40, 4000), 3, 5, c.lafet);
    EXPECT_EQ(setup.Prepared().budget, c.budget) << c.d_main << (c.lafet ? " lafet" : "");
  }
}

TEST(BandSetupTest, NoSizeFitsTheLog) {
  BandSetup setup({Size(25, 100, 5000), Size(32, 150, 6000)}, Log(200, 240, 4000), 3);
  const BandOptimizerPeer& optimizer = setup.Prepared();
  EXPECT_EQ(optimizer.usable_count, 0);
  EXPECT_EQ(optimizer.h_count, 0);
  EXPECT_EQ(optimizer.w_count, 0);
  EXPECT_EQ(optimizer.l_count, 0);
  EXPECT_TRUE(optimizer.size_table.empty());
}

TEST(BandSetupTest, ValueListsAndSizeTable) {
  BandSetup setup({Size(32, 150, 3000, 1.5, false, 11), Size(25, 150, 4000, 1.0, false, 12),
                   Size(25, 100, 3000, 2.0, true, 13), Size(25, 150, 4000, 3.0, false, 14)},
                  Log(300, 340, 4000), 3);
  const BandOptimizerPeer& optimizer = setup.Prepared();
  EXPECT_EQ(optimizer.usable_count, 4);  // the two sizes 25 x 150 x 4000 both count
  EXPECT_EQ(optimizer.h_values, (std::vector<int32_t>{25, 32}));
  EXPECT_EQ(optimizer.w_values, (std::vector<int32_t>{100, 150}));
  EXPECT_EQ(optimizer.l_values, (std::vector<int32_t>{3000, 4000}));
  ASSERT_EQ(optimizer.size_table.size(), 8u);
  // [thickness][length][width]: 25 x 4000 x 150 keeps the later size.
  const SizeRow& later = optimizer.size_table[(0 * 2 + 1) * 2 + 1];
  EXPECT_EQ(later.sc_nn, 14);
  EXPECT_EQ(later.sc_stoim, 3.0);
  const SizeRow& flagged = optimizer.size_table[(0 * 2 + 0) * 2 + 0];
  EXPECT_EQ(flagged.sc_nn, 13);
  EXPECT_EQ(flagged.sc_q, 1.0);
  EXPECT_EQ(optimizer.size_table[(1 * 2 + 1) * 2 + 1].sc_l, 0);  // 32 x 4000 x 150: none
}

}  // namespace
}  // namespace millplan
