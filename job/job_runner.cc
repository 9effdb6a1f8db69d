#include "job/job_runner.h"

#include <memory>

namespace millplan {

JobOutcome WriteJobRows(const JobResult& result, RowWriter& writer) {
  if (result.outcome != JobOutcome::kDone) return result.outcome;
  const std::unique_ptr<OutputPhase> phase = writer.BeginOutput();
  for (const MovingRow& row : result.rows) {
    phase->WriteMovingRow(row.nn_mov, row.d_main, row.topx, row.leftx, row.turn, row.vers);
  }
  phase->Commit();
  return result.outcome;
}

}  // namespace millplan
