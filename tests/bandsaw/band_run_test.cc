// Whole diameters, from a task in a temporary database to the rows of
// `moving`. The expected rows are worked out by hand from the rules of the
// search (the figures in the comments are the intermediate values).
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bandsaw/band_job.h"
#include "engine/memory_row_writer.h"
#include "launch/program_variant.h"
#include "tests/bandsaw/band_run.h"
#include "tests/bandsaw/band_test_support.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {}  // namespace

void PrintTo(const MovingRow& row, std::ostream* os) {
  *os << "{nn " << row.nn << ", task " << row.nn_task << ", mov " << row.nn_mov << ", d "
      << row.d_main << ", top " << row.topx << ", left " << row.leftx << ", turn " << row.turn
      << ", vers " << row.vers << "}";
}

namespace {

// One expected row: the size by its thickness, then the row's columns.
struct Expected {
  int32_t h;
  int32_t topx;
  int32_t leftx;
  bool turn;
  int32_t vers;
};

// A log of diameter 100 (no taper, no sapwood limit) over 1000 mm, kerf 2.
// Size A 30 x 60 forms blocks; size B 10 x 20 is flagged and serves the sides only.
std::string CylinderTask(int32_t depth, bool lafet, int32_t a_width = 60, bool with_a = true,
                         int32_t kerf = 2) {
  std::string sizes = R"({"h": 10, "w": 20, "l": 1000, "stoim": 1.0, "q": true})";
  if (with_a) {
    sizes =
        R"({"h": 30, "w": )" + std::to_string(a_width) + R"(, "l": 1000, "stoim": 1.0}, )" + sizes;
  }
  return R"({"nn": 5, "l": 1000, "sizes": [)" + sizes +
         R"(], "diameters": [{"d_main": 100, "d_ext": 100}],
         "settings": {"d_start": 100, "d_fin": 100, "depth": )" +
         std::to_string(depth) + R"(, "w_cutt": )" + std::to_string(kerf) + R"(, "lafet": )" +
         (lafet ? "true" : "false") + "}}";
}

class BandRunTest : public ::testing::Test {
 protected:
  std::vector<MovingRow> RunTask(const std::string& json, int32_t last_nn = 0) {
    const int nn = database_.ImportTask(json);
    context_ = testing::LoadRunContext(database_.path(), BandVariant(), nn);
    const std::vector<MovingRow> rows = testing::RunBandDiameter(context_, 100, last_nn);
    EXPECT_EQ(rows, testing::RunBandDiameter(context_, 100, last_nn, RunBandJobReference))
        << "the reference search wrote other rows";
    return rows;
  }

  // The rows the expectations describe, numbered from first_nn.
  std::vector<MovingRow> Rows(const std::vector<Expected>& expected, int32_t first_nn = 1) const {
    std::vector<MovingRow> rows;
    for (const Expected& e : expected) {
      int32_t nn_mov = 0;
      for (const SizeItem& size : context_.sizes) {
        if (size.h == e.h) nn_mov = size.nn;
      }
      rows.push_back(MovingRow{first_nn++, 5, nn_mov, 200, e.topx, e.leftx, e.turn, e.vers});
    }
    return rows;
  }

  testing::TempDatabase database_;
  TaskContext context_;
};

// Option 0: block of two 30 x 60 boards (62 x 60), worth 3.6e6, with one
// layer of two 20s on each side (4e5 a copy): score 5.2e6.
const std::vector<Expected> kBlockOfTwo = {
    {30, 60, -62, true, 0},
    {30, 60, 2, true, 0},
    // side 0 at 32..42: half-chord 27.13, right end truncated to 27
    {10, 84, -54, false, 0},
    {10, -64, -54, false, 0},
    {10, 84, 14, false, 0},
    {10, -64, 14, false, 0},
    // side 1 at 33..43: half-chord 25.51
    {10, 51, 66, true, 0},
    {10, 51, -86, true, 0},
    {10, -10, 66, true, 0},
    {10, -10, -86, true, 0},
};

// The variant without a block: side 1 alone, four layers of 20s (4, 4, 3, 1
// boards) from a central kerf, worth 2.4e6 a copy; every side-0 layout meets it.
std::vector<Expected> NoBlockRows(int32_t vers) {
  std::vector<Expected> rows;
  const struct {
    int32_t leftx_right, leftx_left;
    std::vector<int32_t> topx;
  } layers[] = {
      {2, -22, {97, -56, -12, 53}},  // 1..11: half-chord 48.77
      {26, -46, {88, -48, -4, 44}},  // 13..23: 44.40
      {50, -70, {71, -30, 14}},      // 25..35: 35.71
      {74, -94, {34}},               // 37..47: 17.06
  };
  for (const auto& layer : layers) {
    for (int32_t topx : layer.topx) {
      rows.push_back({10, topx, layer.leftx_right, true, vers});
      rows.push_back({10, topx, layer.leftx_left, true, vers});
    }
  }
  return rows;
}

// Option 1: block of one 30 x 60 board, worth 1.8e6. Side 1 (3 and 2 boards)
// is stored first; every side-0 layout then meets it at the corners, so side 0
// is searched again with its end boards held within 15 mm: one board.
std::vector<Expected> BlockOfOneRows(int32_t vers) {
  std::vector<Expected> rows = {
      {30, 60, -30, true, vers},
      {10, 84, -30, false, vers},
      {10, -64, -30, false, vers},
  };
  const struct {
    int32_t leftx_right, leftx_left;
    std::vector<int32_t> topx;
  } layers[] = {
      {34, -54, {84, -44, 0}},  // 17..27: half-chord 42.08
      {58, -78, {62, -22}},     // 29..39: 31.29
  };
  for (const auto& layer : layers) {
    for (int32_t topx : layer.topx) {
      rows.push_back({10, topx, layer.leftx_right, true, vers});
      rows.push_back({10, topx, layer.leftx_left, true, vers});
    }
  }
  return rows;
}

std::vector<Expected> Join(std::vector<std::vector<Expected>> parts) {
  std::vector<Expected> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST_F(BandRunTest, OptionsAreWrittenByScoreWithTheVariantWithoutBlock) {
  // Scores: block of two 5.2e6, no block 4.8e6 - 1, block of one 4.2e6.
  const std::vector<MovingRow> rows = RunTask(CylinderTask(3, false), 10);
  EXPECT_EQ(rows, Rows(Join({kBlockOfTwo, NoBlockRows(1), BlockOfOneRows(2)}), 11));
}

TEST_F(BandRunTest, VariantWithoutBlockIsNotSearchedWhenDepthOptionsWereChosen) {
  const std::vector<MovingRow> rows = RunTask(CylinderTask(2, false));
  EXPECT_EQ(rows, Rows(Join({kBlockOfTwo, BlockOfOneRows(1)})));
}

TEST_F(BandRunTest, DepthOneKeepsTheBestBlock) {
  const std::vector<MovingRow> rows = RunTask(CylinderTask(1, false));
  EXPECT_EQ(rows, Rows(kBlockOfTwo));
}

TEST_F(BandRunTest, WithoutBlockSizesTheSideSearchAloneDecides) {
  const std::vector<MovingRow> rows = RunTask(CylinderTask(1, false, 60, false));
  EXPECT_EQ(rows, Rows(NoBlockRows(0)));
}

TEST_F(BandRunTest, WithoutKerfTheVariantWithoutBlockEndsTheOutput) {
  EXPECT_TRUE(RunTask(CylinderTask(1, false, 60, false, 0)).empty());
}

TEST_F(BandRunTest, LafetOptionsWriteTheirOwnSideForms) {
  // Blocks of width 40: one across with two 30s (2.4e6) and two across with
  // one 30 (2.4e6, later in the pool). The first gets side 0 (3 and 2 boards)
  // and one side-1 board held within the block's width: 4.8e6. The second is
  // two across: side 1 by half layers, counted twice (8e5), no room for side 0.
  const std::vector<Expected> expected = {
      {30, 40, -62, true, 0},   {30, 40, 2, true, 0},    {10, 64, -76, false, 0},
      {10, -44, -76, false, 0},  // 22..32: half-chord 38.42
      {10, 64, 36, false, 0},   {10, -44, 36, false, 0}, {10, 64, -8, false, 0},
      {10, -44, -8, false, 0},  {10, 88, -47, false, 0}, {10, -68, -47, false, 0},  // 34..44: 23.75
      {10, 88, 6, false, 0},    {10, -68, 6, false, 0},  {10, 40, 66, true, 0},
      {10, 40, -86, true, 0},  // left end -25.51 held at -20
      {30, 82, -30, true, 1},   {30, -2, -30, true, 1},  {10, -2, 34, true, 1},
      {10, 42, 34, true, 1},  // 17..27, from 1 to 21 across
      {10, 42, -54, true, 1},   {10, -2, -54, true, 1},  {10, -2, 58, true, 1},
      {10, 42, 58, true, 1},  // 29..39
      {10, 42, -78, true, 1},   {10, -2, -78, true, 1},
  };
  const std::vector<MovingRow> rows = RunTask(CylinderTask(2, true, 40));
  EXPECT_EQ(rows, Rows(expected));
}

TEST_F(BandRunTest, JobsWithoutSoundLogOrDepthWriteNothing) {
  RunTask(CylinderTask(3, false));
  const DiameterJob good = testing::Log(100, 100, 1000);
  static const struct {
    const char* name;
    int32_t depth;
    DiameterJob job;
  } cases[] = {
      {"depth 0", 0, good},
      {"depth -1", -1, good},
      {"large end narrower than the sapwood", 3, testing::Log(100, 90, 1000)},
      {"log of length 0", 3, testing::Log(100, 100, 0)},
  };
  for (const auto& c : cases) {
    for (const testing::BandJobRunner runner : {RunBandJob, RunBandJobReference}) {
      context_.depth = c.depth;
      const JobResult result = runner(MakeDiameterTask(context_, c.job));
      EXPECT_EQ(result.outcome, JobOutcome::kDone) << c.name;
      EXPECT_TRUE(result.rows.empty()) << c.name;
    }
  }
}

// A writer whose insert fails at its third row, like a database error.
class FailingWriter : public RowWriter {
 public:
  std::unique_ptr<OutputPhase> BeginOutput() override {
    ++phases;
    return std::make_unique<Phase>(*this);
  }
  int phases = 0;
  int open = 0;
  int committed = 0;

 private:
  class Phase : public OutputPhase {
   public:
    explicit Phase(FailingWriter& writer) : writer_(writer) { ++writer_.open; }
    ~Phase() override { --writer_.open; }
    void WriteMovingRow(int32_t, int32_t, int32_t, int32_t, bool, int32_t) override {
      if (++rows_ == 3) throw std::runtime_error("insert failed");
    }
    void Commit() override { ++writer_.committed; }

   private:
    FailingWriter& writer_;
    int rows_ = 0;
  };
};

TEST_F(BandRunTest, WriterFailureLeavesTheRunAndReleasesTheOutputPhase) {
  RunTask(CylinderTask(3, false));
  const DiameterJob job = testing::Log(100, 100, 1000);
  FailingWriter writer;
  EXPECT_THROW(WriteJobRows(RunBandJob(MakeDiameterTask(context_, job)), writer),
               std::runtime_error);
  EXPECT_EQ(writer.phases, 1);
  EXPECT_EQ(writer.open, 0);
  EXPECT_EQ(writer.committed, 0);
}

TEST(BandRowsTest, LayerWithoutBoardsStillAdvancesTheStack) {
  // Side 0 of a block of no width starts one kerf out; the boards of the
  // second layer lie 14..24 from the axis (half-chord 43.86) either way.
  LayerRow unused;
  unused.sc_w = 20;
  unused.sc_h = 10;
  unused.sc_l = 1000;
  LayerRow board = unused;
  board.sc_nn = 8;
  board.lc_n = 1;
  static const struct {
    const char* name;
    std::vector<LayerRow> first_layer;
  } cases[] = {{"best counts all 0", {unused}}, {"no rows", {}}};
  for (const auto& c : cases) {
    testing::BandSetup setup({}, testing::Log(100, 100, 1000), 2);
    BandOptimizerPeer& optimizer = setup.Prepared();
    optimizer.options.assign(1, PlanVariant{});
    optimizer.options[0].side0_layout = SideLayout{{10, c.first_layer}, {10, {board}}};
    JobResult result;
    optimizer.WriteSideBoards(result, 0, 0, 0);
    optimizer.WriteSideBoards(result, 0, 1, 0);  // no side-1 layout: nothing
    MemoryRowWriter writer(5);
    WriteJobRows(result, writer);
    EXPECT_EQ(writer.rows(), (std::vector<MovingRow>{{1, 5, 8, 200, 48, -87, false, 0},
                                                     {2, 5, 8, 200, -28, -87, false, 0}}))
        << c.name;
  }
}

}  // namespace
}  // namespace millplan
