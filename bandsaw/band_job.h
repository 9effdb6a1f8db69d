// The band-saw worker's entry: runs one diameter job to its rows.
#pragma once

#include <cstdint>

#include "job/diameter_job.h"
#include "job/job_runner.h"
#include "job/row_writer.h"
#include "launch/task_context.h"

namespace millplan {

// Creates a BandOptimizer, initialises it, hands it the kerf, job, slot and
// context, prepares it and runs it; the rows go out through one output phase
// of the writer. Always kDone; errors of the writer pass through.
// The fast search: what the programs run.
JobOutcome RunBandJob(const TaskContext& context, const DiameterJob& job, int32_t slot,
                      RowWriter& writer);

// The same with the straightforward search, which visits every combination;
// it writes the same rows and is kept to check the fast one against.
JobOutcome RunBandJobReference(const TaskContext& context, const DiameterJob& job, int32_t slot,
                               RowWriter& writer);

}  // namespace millplan
