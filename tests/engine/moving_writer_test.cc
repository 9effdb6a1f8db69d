#include "engine/moving_writer.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "engine/memory_row_writer.h"
#include "engine/optimiser_runners.h"
#include "engine/run_preparation.h"
#include "job/diameter_job.h"
#include "launch/cutting_database.h"
#include "launch/program_variant.h"
#include "launch/run_record.h"
#include "launch/task_loader.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

using testing::TempDatabase;

struct StoredRow {
  int nn;
  int nn_task;
  int d_main;
  int vers;
};

std::vector<StoredRow> StoredRows(SQLite::Database& db) {
  std::vector<StoredRow> rows;
  SQLite::Statement query(db, "select nn, nn_task, d_main, vers from moving order by nn");
  while (query.executeStep()) {
    rows.push_back({query.getColumn(0).getInt(), query.getColumn(1).getInt(),
                    query.getColumn(2).getInt(), query.getColumn(3).getInt()});
  }
  return rows;
}

class MovingWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    temp_.ImportTask(testing::SmallTaskJson(1));
    temp_.ImportTask(testing::SmallTaskJson(2));
    context_ = LoadTaskContext(BandVariant(), 0, 1, temp_.path(), 2);
  }
  TempDatabase temp_;
  TaskContext context_;
};

TEST_F(MovingWriterTest, FirstRowOfAnEmptyTableIsNumberedOne) {
  MovingTableWriter writer(context_);
  writer.PrepareMoving();
  {
    auto phase = writer.BeginOutput();
    phase->WriteMovingRow(1, 400, 10, -20, true, 0);
    phase->WriteMovingRow(2, 400, 30, -40, false, 1);
    phase->Commit();
  }
  const std::vector<StoredRow> rows = StoredRows(temp_.db());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].nn, 1);
  EXPECT_EQ(rows[1].nn, 2);
  EXPECT_EQ(rows[0].nn_task, 1);
  EXPECT_EQ(writer.last_nn(), 2);
}

TEST_F(MovingWriterTest, RerunContinuesAfterItsOwnDeletedRows) {
  temp_.db().exec("insert into moving values (7, 2, 1, 400, 0, 0, 0, 0)");
  temp_.db().exec("insert into moving values (9, 1, 1, 400, 0, 0, 0, 0)");
  MovingTableWriter writer(context_);
  writer.PrepareMoving();
  EXPECT_EQ(writer.last_nn(), 9);
  auto phase = writer.BeginOutput();
  phase->WriteMovingRow(1, 400, 0, 0, true, 0);
  phase->Commit();
  phase.reset();
  const std::vector<StoredRow> rows = StoredRows(temp_.db());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].nn, 7);   // the other task's row stays
  EXPECT_EQ(rows[1].nn, 10);  // task 1's old row 9 is gone, the new one follows it
  EXPECT_EQ(rows[1].nn_task, 1);
}

TEST_F(MovingWriterTest, PhaseWithoutCommitLeavesNothingAndFreesTheGuard) {
  MovingTableWriter writer(context_);
  writer.PrepareMoving();
  {
    auto phase = writer.BeginOutput();
    phase->WriteMovingRow(1, 400, 0, 0, true, 0);
    phase->WriteMovingRow(1, 400, 0, 0, true, 0);
  }  // an error left the output phase before Commit
  EXPECT_TRUE(StoredRows(temp_.db()).empty());
  EXPECT_EQ(writer.last_nn(), 0);
  auto next = writer.BeginOutput();  // would dead-lock if the guard were still held
  next->WriteMovingRow(1, 420, 0, 0, true, 0);
  next->Commit();
  next.reset();
  ASSERT_EQ(StoredRows(temp_.db()).size(), 1u);
  EXPECT_EQ(StoredRows(temp_.db())[0].nn, 1);
}

TEST_F(MovingWriterTest, FailingInsertRollsBackItsDiameter) {
  MovingTableWriter writer(context_);
  writer.PrepareMoving();
  temp_.db().exec(
      "create trigger refuse before insert on moving when new.vers = 9 "
      "begin select raise(abort, 'refused'); end");
  EXPECT_THROW(
      {
        auto phase = writer.BeginOutput();
        phase->WriteMovingRow(1, 400, 0, 0, true, 0);
        phase->WriteMovingRow(1, 400, 0, 0, true, 9);
        phase->Commit();
      },
      SQLite::Exception);
  EXPECT_TRUE(StoredRows(temp_.db()).empty());
  auto phase = writer.BeginOutput();
  phase->WriteMovingRow(1, 420, 0, 0, true, 0);
  phase->Commit();
  phase.reset();
  EXPECT_EQ(StoredRows(temp_.db()).size(), 1u);
}

TEST_F(MovingWriterTest, RowsOfEachDiameterAreContiguous) {
  MovingTableWriter writer(context_);
  writer.PrepareMoving();
  constexpr int kRowsPerDiameter = 50;
  auto write_diameter = [&writer](int d_main) {
    auto phase = writer.BeginOutput();
    for (int i = 0; i < kRowsPerDiameter; ++i) {
      phase->WriteMovingRow(1, d_main, i, 0, true, 0);
      std::this_thread::yield();
    }
    phase->Commit();
  };
  std::vector<std::thread> workers;
  for (int d = 200; d < 260; d += 10) workers.emplace_back(write_diameter, d * 2);
  for (std::thread& t : workers) t.join();

  const std::vector<StoredRow> rows = StoredRows(temp_.db());
  ASSERT_EQ(rows.size(), 6u * kRowsPerDiameter);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].nn, static_cast<int>(i) + 1);
    EXPECT_EQ(rows[i].d_main, rows[i - i % kRowsPerDiameter].d_main) << "row " << i;
  }
}

}  // namespace
}  // namespace millplan

namespace millplan {
namespace {

TEST(RowNumberTest, ShortageOnlyWhenTheRunMayPassTheLastNumber) {
  constexpr int32_t kLast = 2147483647;
  static const struct {
    int32_t highest;
    int64_t most_rows;
    bool refused;
  } cases[] = {
      {0, 100, false},  {kLast - 100, 100, false}, {kLast - 100, 101, true},      {kLast, 0, false},
      {kLast, 1, true}, {2147483640, 5415, true},  {-2147483647 - 1, 1000, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(RowNumberShortage(c.highest, c.most_rows).has_value(), c.refused)
        << c.highest << " + " << c.most_rows;
  }
}

TEST_F(MovingWriterTest, RunThatWouldPassTheLastNumberIsRefusedBeforeAnythingIsDeleted) {
  temp_.db().exec("insert into moving values (2147483640, 1, 1, 400, 0, 0, 0, 0)");
  context_.d_start = 200;
  context_.d_fin = 240;
  context_.depth = 3;
  MovingTableWriter writer(context_);
  try {
    writer.PrepareMoving();
    FAIL() << "accepted";
  } catch (const DataError& error) {
    EXPECT_NE(std::string(error.what()).find("the highest nn is 2147483640"), std::string::npos)
        << error.what();
  }
  ASSERT_EQ(StoredRows(temp_.db()).size(), 1u);  // the task's earlier row is still there
}

TEST_F(MovingWriterTest, RowNumbersNeverWrapRound) {
  // No diameter in the settings: the bound lets the run start, the writer stops it.
  temp_.db().exec("insert into moving values (2147483647, 2, 1, 400, 0, 0, 0, 0)");
  MovingTableWriter writer(context_);
  writer.PrepareMoving();
  EXPECT_THROW(
      {
        auto phase = writer.BeginOutput();
        phase->WriteMovingRow(1, 400, 0, 0, true, 0);
        phase->Commit();
      },
      DataError);
  EXPECT_EQ(StoredRows(temp_.db()).size(), 1u);
  EXPECT_EQ(writer.last_nn(), 2147483647);
}

// The record starts with the delete and grows only with diameters that
// commit, so it never describes rows that did not land.
TEST_F(MovingWriterTest, TheRunRecordGrowsWithEachCommittedDiameterOnly) {
  temp_.db().exec("insert into moving values (9, 1, 1, 400, 0, 0, 0, 0)");
  RunRecord record;
  record.nn_task = 1;
  record.method = Method::kRadial;
  record.w_cutt = 4;
  MovingTableWriter writer(context_, record);
  writer.CheckMoving();  // tried and rolled back: the old row and no record
  EXPECT_EQ(StoredRows(temp_.db()).size(), 1u);
  EXPECT_EQ(ReadRowsSource(temp_.db(), 1).kind, RowsSource::Kind::kUnknown);
  writer.PrepareMoving();
  EXPECT_EQ(ReadRowsSource(temp_.db(), 1).kind, RowsSource::Kind::kRecorded);  // no rows yet
  for (const bool commit : {true, false, true}) {
    auto phase = writer.BeginOutput();
    phase->WriteMovingRow(1, 400, 0, 0, true, 0);
    phase->WriteMovingRow(1, 400, 10, 0, true, 1);
    if (commit) phase->Commit();
  }
  const RowsSource source = ReadRowsSource(temp_.db(), 1);
  ASSERT_EQ(source.kind, RowsSource::Kind::kRecorded);
  EXPECT_EQ(source.record->method, Method::kRadial);
  EXPECT_EQ(source.record->w_cutt, 4);
  EXPECT_EQ(source.record->after_nn, 9);
  EXPECT_EQ(source.record->last_nn, 13);
  EXPECT_EQ(source.record->row_count, 4);
  // The programs keep no record: their rerun leaves it behind the rows.
  MovingTableWriter program(context_);
  program.PrepareMoving();
  {
    auto phase = program.BeginOutput();
    phase->WriteMovingRow(1, 400, 0, 0, true, 0);
    phase->Commit();
  }
  EXPECT_EQ(ReadRowsSource(temp_.db(), 1).kind, RowsSource::Kind::kOutdated);
}

// The bound must hold for what the optimisers really write.
TEST(RowNumberTest, RunBoundCoversTheRowsWritten) {
  for (const ProgramVariant* variant : {&BandVariant(), &RadialVariant()}) {
    testing::TaskFixture fixture(std::string(MILLPLAN_SOURCE_DIR) + "/demo/demo_task.json",
                                 *variant);
    TaskContext& context = fixture.context();
    context.depth = ContextDepth(variant->method, 25);
    for (int32_t d : {200, 300, 400}) {
      context.d_start = context.d_fin = d;
      const std::optional<DiameterJob> job = MakeDiameterJob(context, d);
      ASSERT_TRUE(job.has_value()) << d;
      MemoryRowWriter writer(context.task.nn_task);
      WriteJobRows(RunnerFor(variant->method)(MakeDiameterTask(context, *job)), writer);
      EXPECT_GE(MostRunRows(context), static_cast<int64_t>(writer.rows().size()))
          << variant->program_name << " " << d;
      EXPECT_GT(writer.rows().size(), 0u) << variant->program_name << " " << d;
    }
  }
}

}  // namespace
}  // namespace millplan
