#include "tests/radial/radial_setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>

#include "engine/memory_row_writer.h"
#include "engine/moving_writer.h"
#include "launch/program_variant.h"
#include "tests/support/temp_database.h"

namespace millplan::radial_testing {

RadialTask NoTaperLog(int32_t d_main, double kerf, std::vector<Board> boards) {
  RadialTask setup;
  setup.d_main = d_main;
  setup.kerf = kerf;
  setup.boards = std::move(boards);
  return setup;
}

RadialTask TaperedLogWithLongThinSize() {
  RadialTask setup;
  setup.d_main = 108;
  setup.sapwood = 44;
  setup.depth = 50;  // every option stored is emitted
  setup.boards = {
      {1, 10, 25, 100}, {2, 10, 5, 1000}, {3, 20, 38, 100, 10.0}, {4, 15, 25, 100, 1.0, true}};
  return setup;
}

DiameterJob MakeJob(const RadialTask& setup) {
  DiameterJob job;
  job.d_main = setup.d_main;
  job.d_ext = setup.d_ext != 0 ? setup.d_ext : setup.d_main;
  job.sapwood_diameter = setup.sapwood != 0 ? setup.sapwood : job.d_ext;
  job.core_diameter = setup.core;
  job.l = setup.l;
  return job;
}

DiameterTask MakeInput(const RadialTask& setup) {
  DiameterTask input;
  input.job = MakeJob(setup);
  input.task.l = setup.l;
  input.board_center = setup.board_center;
  input.depth = setup.depth;
  input.deviation_limit = setup.deviation_limit;
  input.kerf = setup.kerf;
  input.task.dh = setup.dh;
  input.task.dw = setup.dw;
  input.task.dl = setup.dl;
  for (const Board& board : setup.boards) {
    SizeItem size;
    size.nn = board.nn;
    size.h = board.h;
    size.w = board.w;
    size.l = board.l;
    size.stoim = board.stoim;
    size.q = board.q;
    input.sizes.push_back(size);
  }
  std::stable_sort(input.sizes.begin(), input.sizes.end(),
                   [](const SizeItem& a, const SizeItem& b) {
                     if (a.h != b.h) return a.h < b.h;
                     if (a.l != b.l) return a.l < b.l;
                     return a.w < b.w;
                   });
  std::map<int32_t, SizeGroup> groups;
  for (const SizeItem& size : input.sizes) {
    auto [it, added] = groups.try_emplace(size.h, SizeGroup{size.h, size.w, size.w});
    it->second.w = std::max(it->second.w, size.w);
    it->second.w1 = std::min(it->second.w1, size.w);
  }
  for (const auto& [h, group] : groups) input.size_groups.push_back(group);
  std::stable_sort(input.size_groups.begin(), input.size_groups.end(),
                   [](const SizeGroup& a, const SizeGroup& b) { return a.w * a.h < b.w * b.h; });
  return input;
}

PreparedRun::PreparedRun(const RadialTask& setup) : input_(MakeInput(setup)) {
  optimizer_.Init();
  optimizer_.set_input(input_);
  optimizer_.Prepare();
}

std::vector<MovingRow> RunDiameterWith(RadialEngine engine, const RadialTask& setup,
                                       JobOutcome* outcome, RadialCounters* counters) {
  MemoryRowWriter writer;
  RadialCounters did;
  const JobOutcome result =
      WriteJobRows(RunRadialJobCounted(engine, MakeInput(setup), did), writer);
  if (outcome != nullptr) *outcome = result;
  if (counters != nullptr) *counters = did;
  return writer.rows();
}

std::vector<MovingRow> RunDiameter(const RadialTask& setup, JobOutcome* outcome) {
  JobOutcome reference_outcome = JobOutcome::kDone;
  JobOutcome fast_outcome = JobOutcome::kDone;
  std::vector<MovingRow> reference =
      RunDiameterWith(RadialEngine::kReference, setup, &reference_outcome);
  const std::vector<MovingRow> fast = RunDiameterWith(RadialEngine::kFast, setup, &fast_outcome);
  EXPECT_EQ(fast_outcome, reference_outcome) << "the fast engine's outcome differs";
  EXPECT_EQ(RowsOf(fast), RowsOf(reference)) << "the fast engine's rows differ";
  if (outcome != nullptr) *outcome = reference_outcome;
  return reference;
}

std::vector<Row> RowsOf(const std::vector<MovingRow>& rows) {
  std::vector<Row> result;
  for (const MovingRow& row : rows) {
    result.push_back({row.vers, row.nn_mov, row.topx, row.leftx, row.turn});
  }
  return result;
}

std::vector<Row> RunRows(const RadialTask& setup) { return RowsOf(RunDiameter(setup)); }

std::vector<Row> RowsOfVersion(const std::vector<Row>& rows, int32_t vers) {
  std::vector<Row> result;
  std::copy_if(rows.begin(), rows.end(), std::back_inserter(result),
               [&](const Row& row) { return row.vers == vers; });
  return result;
}

std::vector<MovingRow> RunStoredDiameter(const std::string& task_json, int32_t d_main) {
  testing::TempDatabase database;
  const int nn = database.ImportTask(task_json);
  TaskContext context = testing::LoadRunContext(database.path(), RadialVariant(), nn);
  MovingTableWriter writer(context);
  writer.PrepareMoving();
  const std::optional<DiameterJob> job = MakeDiameterJob(context, d_main);
  if (job) WriteJobRows(RunRadialJob(MakeDiameterTask(context, *job)), writer);

  std::vector<MovingRow> rows;
  SQLite::Statement query(database.db(),
                          "select nn, nn_task, nn_mov, d_main, topx, leftx, turn, vers "
                          "from moving where nn_task = :nn_task order by nn");
  query.bind(":nn_task", nn);
  while (query.executeStep()) {
    rows.push_back({query.getColumn(0).getInt(), query.getColumn(1).getInt(),
                    query.getColumn(2).getInt(), query.getColumn(3).getInt(),
                    query.getColumn(4).getInt(), query.getColumn(5).getInt(),
                    query.getColumn(6).getInt() != 0, query.getColumn(7).getInt()});
  }
  return rows;
}

}  // namespace millplan::radial_testing
