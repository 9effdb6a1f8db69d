// The result row writer on table `moving`: prepares the table at the start of
// a run and numbers every row from its running `last_nn`. One output
// phase is one SQLite transaction under the output guard, so a diameter's rows
// land all together or not at all.
#pragma once

#include <mutex>

#include "job/row_writer.h"
#include "launch/cutting_database.h"
#include "launch/task_context.h"

namespace millplan {

class MovingTableWriter : public RowWriter {
 public:
  // The context must hold a database and outlive the writer.
  explicit MovingTableWriter(TaskContext& context);

  // Main thread, before any worker starts: `last_nn` = the highest `nn` present,
  // the task's earlier rows deleted, the INSERT prepared. A run whose rows
  // could not be numbered within 32 bits (MostRunRows) is refused with a
  // DataError before anything is deleted.
  void PrepareMoving();

  std::unique_ptr<OutputPhase> BeginOutput() override;

  // The highest `nn` given so far (after PrepareMoving, the highest present).
  // Not to be called while phases are open.
  int32_t last_nn() const { return last_nn_; }

 private:
  class Phase;

  TaskContext& context_;
  std::mutex output_guard_;
  std::unique_ptr<MovingInsert> insert_;  // guarded by output_guard_
  int32_t last_nn_ = 0;                   // guarded by output_guard_
};

}  // namespace millplan
