// The geometry helpers and the small conversions of the radial optimiser.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>

#include "radial/stack_layout.h"
#include "tests/radial/radial_setup.h"

namespace millplan {
namespace {

using radial_testing::PreparedRun;
using radial_testing::RadialTask;

TEST(RadialGeometryTest, SectionRadiusIn32BitIntegers) {
  static const struct {
    const char* name;
    int32_t d_ext, sapwood, l, len, radius;
  } cases[] = {
      {"full length gives half the sapwood", 254, 200, 6000, 6000, 100},
      {"no length gives half of d_ext", 254, 200, 6000, 0, 127},
      {"4000 of 6000", 254, 200, 6000, 4000, 109},
      {"product truncated after division: 13.5 -> 13", 254, 200, 6000, 3000, 113},
      {"odd diameters halved first", 255, 201, 6000, 1000, 122},
      {"grouping: (2 x 1) / 3, not 2 x 3 / 2 / 3", 203, 200, 3, 1, 100},
      {"negative taper truncates toward zero: -2.5 -> -2", 180, 200, 6000, 4500, 98},
      {"negative taper, exact", 180, 200, 6000, 3000, 95},
  };
  for (const auto& c : cases) {
    RadialTask setup;
    setup.d_main = c.d_ext;
    setup.d_ext = c.d_ext;
    setup.sapwood = c.sapwood;
    setup.l = c.l;
    PreparedRun run(setup);
    EXPECT_EQ(run.optimizer().SectionRadius(c.len), c.radius) << c.name;
  }
}

TEST(RadialGeometryTest, CircleHalfChord) {
  EXPECT_DOUBLE_EQ(RadialOptimizer::CircleHalfChord(50, 14), 48.0);
  EXPECT_DOUBLE_EQ(RadialOptimizer::CircleHalfChord(50, 0), 50.0);
  EXPECT_EQ(RadialOptimizer::CircleHalfChord(50, 50), 0.0);
  EXPECT_EQ(RadialOptimizer::CircleHalfChord(50, 60), 0.0);
}

TEST(RadialGeometryTest, FitsSapwoodIncludesEquality) {
  RadialTask setup;
  setup.d_main = 50;
  PreparedRun run(setup);
  EXPECT_TRUE(run.optimizer().FitsSapwood(30, 40));  // diagonal exactly 50
  EXPECT_FALSE(run.optimizer().FitsSapwood(30, 41));
  EXPECT_FALSE(run.optimizer().FitsSapwood(31, 40));
}

TEST(RadialGeometryTest, SnapHalf) {
  static const struct {
    double v, snapped;
  } cases[] = {{2.2, 2.0},   {2.25, 2.5},     {2.74, 2.5},      {2.75, 3.0},   {2.8, 3.0},
               {-2.3, -2.5}, {-0.1, 0.0},     {-0.25, -0.5},    {-2.75, -3.0}, {0.0, 0.0},
               {1.5, 1.5},   {47.3205, 47.5}, {-17.3205, -17.5}};
  for (const auto& c : cases) {
    EXPECT_EQ(RadialOptimizer::SnapHalf(c.v), c.snapped) << c.v;
  }
}

TEST(RadialGeometryTest, VectorLimitByDiameter) {
  static const struct {
    int32_t d_main, limit;
  } cases[] = {{0, 0},        {99, 0},       {100, 20000},  {149, 20000},  {150, 30000},
               {199, 30000},  {200, 45000},  {250, 70000},  {300, 150000}, {350, 220000},
               {400, 300000}, {450, 380000}, {500, 450000}, {550, 500000}, {600, 530000},
               {649, 530000}, {650, 570000}, {700, 570000}};
  for (const auto& c : cases) EXPECT_EQ(VectorLimit(c.d_main), c.limit) << c.d_main;
}

TEST(RadialGeometryTest, PriceCodeRoundsUpInHundredths) {
  EXPECT_EQ(PriceCode(12.5), 1250);
  EXPECT_EQ(PriceCode(1.15), 115);  // 114.99999999999999 in doubles
  EXPECT_EQ(PriceCode(1.1), 111);   // 110.00000000000001 in doubles: a hair above
  EXPECT_EQ(PriceCode(0.5), 50);
}

// The count vectors' rows take every layer count and group of 16 bits and
// refuse the rest by name, rather than wrap them round.
TEST(RadialGeometryTest, VectorEntriesHoldSixteenBits) {
  for (const int32_t value : {0, 1, 2000, 32767}) EXPECT_EQ(VectorEntryOf(value), value);
  for (const int32_t value : {-1, 32768, 65536, INT32_MAX}) {
    try {
      VectorEntryOf(value);
      ADD_FAILURE() << value << " was taken";
    } catch (const std::length_error& error) {
      EXPECT_NE(std::string(error.what()).find("not " + std::to_string(value)), std::string::npos)
          << error.what();
    }
  }
}

// A stack layer's fields take every value of 16 bits and refuse the rest by
// field and value.
TEST(RadialGeometryTest, StackLayerFieldsHoldSixteenBits) {
  for (const int32_t value : {-32768, 0, 1000, 32767}) {
    EXPECT_EQ(StackLayerField(value, "width"), value);
  }
  for (const int32_t value : {-32769, 32768, 65536, INT32_MAX}) {
    try {
      StackLayerField(value, "width");
      ADD_FAILURE() << value << " was taken";
    } catch (const std::length_error& error) {
      EXPECT_NE(std::string(error.what()).find("width of " + std::to_string(value)),
                std::string::npos)
          << error.what();
    }
  }
}

// The core start moves a layer out to the core's edge at its inner face,
// unless the start already lies beyond it and the layer plus a kerf reaches
// past the clearance the other stack left.
TEST(RadialGeometryTest, CoreStarts) {
  RadialTask setup;
  setup.d_main = 200;
  setup.core = 100;  // radius 50
  PreparedRun run(setup);
  RadialOptimizer& optimizer = run.optimizer();
  ASSERT_EQ(optimizer.core_radius(), 50.0);
  // A negative offset counts as 0; a start inside the core moves to its edge.
  EXPECT_EQ(optimizer.CoreStartB(50, -5, 10), 50.0);
  // s = 40 at offset 30: a start before it moves out.
  EXPECT_EQ(optimizer.CoreStartA(10, 30, 10), 40.0);
  // A start beyond s stays, unless the layer fits below the other stack's clearance.
  EXPECT_EQ(optimizer.CoreStartA(45, 30, 10), 40.0);  // 10 <= 50 - 30
  EXPECT_EQ(optimizer.CoreStartA(45, 30, 25), 45.0);  // 25 > 50 - 30
  // Outside the core the start stays.
  EXPECT_EQ(optimizer.CoreStartA(7, 50, 10), 7.0);
  // CoreStartB tests against the clearance CoreStartA left (here 7).
  EXPECT_EQ(optimizer.CoreStartB(45, 30, 1), 45.0);
  EXPECT_EQ(optimizer.CoreStartB(10, 30, 1), 40.0);
}

}  // namespace
}  // namespace millplan
