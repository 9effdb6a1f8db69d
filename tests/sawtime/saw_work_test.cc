// The machine model on options worked out by hand: every line, pass, turn and
// second below is counted from the drawing of the option in the comment.
#include "sawtime/saw_work.h"

#include <gtest/gtest.h>

namespace millplan::sawtime {
namespace {

SawnBoard Board(double x0, double x1, double y0, double y1, bool turn, int32_t length = 6000) {
  return {x0, x1, y0, y1, turn, length};
}

struct WorkCase {
  const char* name;
  Method method;
  std::vector<SawnBoard> boards;
  double kerf;
  SawWork expected;
};

// Band saw, kerf 4, log 6 m. A block of one board 50 x 150 (width upright)
// and one side layer of a 25 x 100 board, 4 m long, above and below it.
//   Headrig, across the log: the layer's outer face (104) and the cut between
//   it and the block (75..79), on top and below: 4 passes. Turned: the
//   block's two faces (x = -25 and 25): 2 passes. Sides top, bottom, right,
//   left: 3 turns. Edger: the two edges of each layer: 4 lines; the block's
//   faces across were cut by the headrig. Trimmer: the two 4 m boards.
std::vector<SawnBoard> BlockAndOneLayer() {
  return {Board(-25, 25, -75, 75, true), Board(-50, 50, 79, 104, false, 4000),
          Board(-50, 50, -104, -79, false, 4000)};
}

// The same with kerf 3.3 as the rows hold it: the layer's inner face 78.3
// truncated to 78.0 and -78.3 to -78.0, its outer face 103.3 to 103.0.
std::vector<SawnBoard> BlockAndOneLayerTruncated() {
  return {Board(-25, 25, -75, 75, true), Board(-50, 50, 78, 103, false, 4000),
          Board(-50, 50, -103, -78, false, 4000)};
}

// Band saw, kerf 2, log 6 m, no layer across. A block of two columns 40 thick
// (x -41..-1, 1..41) and two rows 100 wide (y -101..-1, 1..101), a layer of
// one 20 x 150 board beside it on each side (x 43..63 and -63..-43).
//   Headrig, all upright: -63, the cuts -43..-41, -1..1, 41..43, and 63: 5
//   passes, right and left: 1 turn. Edger: each block column's top, bottom
//   and middle (3 x 2), each side board's two ends (2 x 2): 10 lines.
std::vector<SawnBoard> TwoRowBlockBesideLayers() {
  return {Board(-41, -1, 1, 101, true),   Board(1, 41, 1, 101, true),
          Board(-41, -1, -101, -1, true), Board(1, 41, -101, -1, true),
          Board(43, 63, -75, 75, true),   Board(-63, -43, -75, 75, true)};
}

// Radial method, kerf 4: stack A one layer of one 25 x 100 board per quadrant
// (x 2..102, y 2..27), stack B one layer of one 25 x 100 board beside it
// (x 2..27, y 31..131), each mirrored into the four quadrants.
//   Across: the cut through the axis (y -2..2), the cuts 27..31 and -31..-27
//   between the layers, B's outer ends 131 and -131: 5. Down: the cut through
//   the axis, A's outer ends 102 and -102 (each one cut over both halves),
//   B's outer faces 27 and -27, each twice, above and below: 7. 12 passes,
//   four quadrants: 3 turns.
std::vector<SawnBoard> RadialOneLayerEach() {
  std::vector<SawnBoard> boards;
  for (double sx : {1.0, -1.0}) {
    for (double sy : {1.0, -1.0}) {
      const auto mirrored = [&](double x0, double x1, double y0, double y1, bool turn) {
        boards.push_back(Board(std::min(sx * x0, sx * x1), std::max(sx * x0, sx * x1),
                               std::min(sy * y0, sy * y1), std::max(sy * y0, sy * y1), turn));
      };
      mirrored(2, 102, 2, 27, true);
      mirrored(2, 27, 31, 131, false);
    }
  }
  return boards;
}

TEST(SawWorkTest, HandWorkedOptions) {
  const std::vector<WorkCase> cases = {
      {"block and one layer", Method::kBand, BlockAndOneLayer(), 4.0, {6, 4, 3, 2, 3}},
      {"truncated positions", Method::kBand, BlockAndOneLayerTruncated(), 3.3, {6, 4, 3, 2, 3}},
      {"two-row block beside layers",
       Method::kBand,
       TwoRowBlockBesideLayers(),
       2.0,
       {5, 10, 1, 0, 6}},
      // A layer of two boards a kerf apart shares the cut between them...
      {"two boards a kerf apart",
       Method::kBand,
       {Board(-50, -2, 10, 35, false), Board(2, 50, 10, 35, false)},
       4.0,
       {2, 3, 0, 0, 2}},
      // ...two boards farther apart leave a strip between two cuts.
      {"two boards apart",
       Method::kBand,
       {Board(-50, -5, 10, 35, false), Board(5, 50, 10, 35, false)},
       4.0,
       {2, 4, 0, 0, 2}},
      {"radial, one layer each", Method::kRadial, RadialOneLayerEach(), 4.0, {12, 0, 3, 0, 8}},
      {"no boards", Method::kBand, {}, 4.0, {0, 0, 0, 0, 0}},
  };
  for (const WorkCase& c : cases) {
    const SawWork work = WorkOf(c.method, c.boards, c.kerf, 6000);
    EXPECT_EQ(work.passes, c.expected.passes) << c.name;
    EXPECT_EQ(work.edging_lines, c.expected.edging_lines) << c.name;
    EXPECT_EQ(work.turns, c.expected.turns) << c.name;
    EXPECT_EQ(work.trim_cuts, c.expected.trim_cuts) << c.name;
    EXPECT_EQ(work.boards, c.expected.boards) << c.name;
  }
}

TEST(SawWorkTest, SecondsPerLogByHand) {
  struct TimeCase {
    const char* name;
    SawWork work;
    SawSettings saw;
    int32_t length;
    double seconds;
  };
  const std::vector<TimeCase> cases = {
      // 6 m at 30 m/min is 12 s, back at 60 m/min 6 s, set 3 s: 21 s a pass;
      // 6 passes 126 s, 3 turns of 8 s, loading 20 s.
      {"block and one layer", {6, 4, 3, 2, 3}, {30, 60, 3, 8, 20}, 6000, 170.0},
      // 4 m at 20 m/min 12 s, back at 40 m/min 6 s: 5 x 18 + 10 + 30.
      {"two-row block", {5, 10, 1, 0, 6}, {20, 40, 0, 10, 30}, 4000, 130.0},
      // The radial defaults: 6 m at 12 m/min 30 s, back at 40 m/min 9 s, set
      // 4 s: 12 x 43 + 3 x 10 + 45.
      {"radial defaults", {12, 0, 3, 0, 8}, DefaultMachineSettings().radial, 6000, 591.0},
      // Edging lines and trim cuts are the edger's and trimmer's.
      {"edging is not headrig time", {6, 40, 3, 20, 3}, {30, 60, 3, 8, 20}, 6000, 170.0},
      {"no boards, no time", {}, {30, 60, 3, 8, 20}, 6000, 0.0},
  };
  for (const TimeCase& c : cases) {
    EXPECT_DOUBLE_EQ(SecondsPerLog(c.work, c.saw, c.length), c.seconds) << c.name;
  }
}

// The slowest saw the settings admit, on the longest log a task may hold: a
// pass of 20 m at 1 m/min there and back is 2400 s, with 3600 s of setting
// 6000 s. Eleven passes, three turns of an hour and an hour's loading take
// 80400 s; twelve take a day and are refused with the figures.
TEST(SawWorkTest, ALogThatWouldTakeADayIsRefused) {
  const SawSettings slowest{kLeastSpeed, kLeastSpeed, kMostSeconds, kMostSeconds, kMostSeconds};
  EXPECT_DOUBLE_EQ(SecondsPerLog({11, 0, 3, 0, 11}, slowest, 20000), 80400.0);
  SawSettings a_bit_faster = slowest;
  a_bit_faster.load_seconds -= 0.5;
  EXPECT_DOUBLE_EQ(SecondsPerLog({12, 0, 3, 0, 12}, a_bit_faster, 20000), 86399.5);
  try {
    SecondsPerLog({12, 0, 3, 0, 12}, slowest, 20000);
    ADD_FAILURE() << "a day per log was taken";
  } catch (const SettingError& e) {
    EXPECT_NE(std::string(e.what()).find("24.0 h per log (12 passes, 3 turns of a 20.0 m log at "
                                         "feed 1 m/min"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace millplan::sawtime
