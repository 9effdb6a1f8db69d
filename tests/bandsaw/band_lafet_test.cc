// Lafet blocks: one width at most two boards across, and a stack of
// thicknesses whose outer boards are shortened where the log tapers.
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

struct Board {
  int32_t h;
  int32_t l_index;
  friend bool operator==(const Board&, const Board&) = default;
};

std::vector<Board> Boards(const std::vector<PlaceRow>& rows) {
  std::vector<Board> boards;
  for (const PlaceRow& row : rows) {
    if (row.h != 0) boards.push_back({row.h, row.l_index});
  }
  return boards;
}

void PrintTo(const Board& board, std::ostream* os) { *os << board.h << "@" << board.l_index; }

TEST(BandLafetTest, TaperedBoardsGoToTheFacesTheRestAtFullLength) {
  // Sapwood 200, large end 240 over 4000 mm, no kerf. Lengths: index 0 is
  // 500, index 1 is 4000.
  static const struct {
    const char* name;
    int32_t width, width_index, n25, n40;
    bool kept;
    std::vector<Board> boards;  // bottom face to top face
    double value;
  } cases[] = {
      {"corners at 2971 mm: shortened bottom and top boards",
       100,
       0,
       1,
       4,
       true,
       {{25, 0}, {40, 1}, {40, 1}, {40, 1}, {40, 0}},
       500.0 * 25 * 100 + 3 * 4000.0 * 40 * 100 + 500.0 * 40 * 100},
      {"corners reach the log's length: all boards full length",
       100,
       0,
       1,
       2,
       true,
       {{25, 1}, {40, 1}, {40, 1}},
       4000.0 * 25 * 100 + 2 * 4000.0 * 40 * 100},
      {"every board went to a face that never closed", 190, 1, 0, 2, false, {}, 0},
      {"corners shorter than the shortest size", 190, 1, 0, 5, false, {}, 0},
  };
  for (const auto& c : cases) {
    BandSetup setup({Size(25, 100, 500), Size(25, 100, 4000), Size(40, 100, 500),
                     Size(40, 100, 4000), Size(40, 190, 500), Size(40, 190, 4000)},
                    Log(200, 240, 4000), 0, 1, true);
    BandOptimizerPeer& optimizer = setup.Prepared();
    optimizer.width_rows = {Count(c.width, 1, c.width_index)};
    optimizer.thick_rows = {Count(25, c.n25, 0, 4000), Count(40, c.n40, 1, 4000)};
    optimizer.thick_work = optimizer.thick_rows;
    optimizer.placed_rows.assign(5, PlaceRow{});
    optimizer.EnumLafetThicknesses(-1, c.width);
    ASSERT_EQ(optimizer.kept_found, c.kept ? 1 : 0) << c.name;
    if (!c.kept) continue;
    EXPECT_EQ(Boards(optimizer.kept[0].placed_list), c.boards) << c.name;
    EXPECT_EQ(optimizer.kept[0].value, c.value) << c.name;
  }
}

TEST(BandLafetTest, GroupsFollowTheLafetSizesByWidth) {
  // 30 x 40 x 5000 is longer than the log: the width 40 has no size of
  // thickness 30, though thickness 30 fits the log in width 20. Width 500
  // fits nowhere.
  BandSetup setup({Size(20, 40, 3000), Size(30, 20, 3000), Size(30, 40, 5000), Size(25, 500, 2000)},
                  Log(300, 340, 4000), 3, 5, true);
  BandOptimizerPeer& optimizer = setup.Prepared();
  optimizer.BuildLafetGroups();
  ASSERT_EQ(optimizer.groups.size(), 3u);
  EXPECT_EQ(optimizer.groups[0].width_rows.size(), 1u);
  EXPECT_EQ(optimizer.groups[0].width_rows[0].cc_value, 20);
  ASSERT_EQ(optimizer.groups[1].thick_rows.size(), 2u);
  EXPECT_EQ(optimizer.groups[1].thick_rows[0].cc_value, 20);
  EXPECT_EQ(optimizer.groups[1].thick_rows[1].cc_value, 30);
  EXPECT_EQ(optimizer.groups[1].thick_rows[1].cc_index, 1);
  EXPECT_TRUE(optimizer.groups[2].width_rows.empty());
  EXPECT_EQ(optimizer.groups[2].thick_rows[0].cc_index, 0);  // 25 is not a usable thickness

  optimizer.EnumerateGroup(optimizer.groups[1]);
  EXPECT_EQ(optimizer.width_rows[0].cc_max, 2);  // seven would fit across; lafet takes two
  ASSERT_FALSE(optimizer.pool.empty());
  for (const BlockVariant& variant : optimizer.pool) {
    EXPECT_LE(variant.width_list[0].cc_n, 2);
    // A board of thickness 30 would have no size in width 40: such blocks are dropped.
    EXPECT_EQ(variant.thick_list[1].cc_n, 0);
  }

  optimizer.pool.clear();
  optimizer.EnumerateGroup(optimizer.groups[2]);
  EXPECT_TRUE(optimizer.pool.empty());
}

}  // namespace
}  // namespace millplan
