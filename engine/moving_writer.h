// The result row writer on table `moving`: prepares the table at the start of
// a run and numbers every row from its running `last_nn`. One output
// phase is one SQLite transaction under the output guard, so a diameter's rows
// land all together or not at all.
#pragma once

#include <mutex>
#include <optional>

#include "job/row_writer.h"
#include "launch/cutting_database.h"
#include "launch/run_record.h"
#include "launch/task_context.h"

namespace millplan {

class MovingTableWriter : public RowWriter {
 public:
  // The context must hold a database and outlive the writer. With a record
  // (the command line's runs; the programs keep none), the run is kept in
  // table millplan_runs in the same transactions as its rows (run_record.h).
  explicit MovingTableWriter(TaskContext& context, std::optional<RunRecord> record = std::nullopt);

  // Main thread, before any worker starts, in one transaction: `last_nn` = the
  // highest `nn` present, the INSERT prepared, the task's earlier rows
  // deleted, a first row tried and taken back, the record started. Whatever
  // would refuse the run's rows refuses it here, with a DataError, and the
  // transaction rolls back, so nothing is deleted: row numbers that would not
  // fit 32 bits (MostRunRows), a table moving without a column the run reads
  // or writes, a constraint or trigger of the host's that refuses a row.
  void PrepareMoving();
  // The same steps but the delete, always rolled back: for a front end that
  // stores settings before the run and must refuse before it stores anything.
  // (A trigger of the host's that refuses the delete itself is met only by
  // PrepareMoving, which still deletes nothing then.)
  void CheckMoving();

  std::unique_ptr<OutputPhase> BeginOutput() override;

  // The highest `nn` given so far (after PrepareMoving, the highest present).
  // Not to be called while phases are open.
  int32_t last_nn() const { return last_nn_; }

 private:
  class Phase;
  // PrepareMoving's steps; committed only when keep.
  void ClearTaskRows(bool keep);

  TaskContext& context_;
  std::optional<RunRecord> record_;
  std::mutex output_guard_;
  std::unique_ptr<MovingInsert> insert_;  // guarded by output_guard_
  int32_t last_nn_ = 0;                   // guarded by output_guard_
};

}  // namespace millplan
