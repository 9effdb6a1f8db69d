// How a worker of Spokeplan runs the radial optimiser for one diameter.
#pragma once

#include <cstdint>
#include <vector>

#include "job/diameter_job.h"
#include "job/job_runner.h"
#include "job/row_writer.h"
#include "launch/task_context.h"
#include "radial/radial_optimizer.h"

namespace millplan {

// Which pair search a run uses. Both give the same rows, row for row.
enum class RadialEngine {
  kFast,       // memoised layer fills, each distinct stack tried once: what the programs use
  kReference,  // the straightforward search, kept to check the fast one against
};

// Runs the optimiser in the worker's calling order and writes the kept
// options through one output phase of the writer, newest (best) first with
// `vers` 0, 1, ... When the combination limit is reached it writes nothing,
// opens no output phase and returns kCombinationLimit; the caller tells the
// operator and ends the process. Errors of the writer pass through.
// RunRadialJob uses the fast engine, RunRadialJobReference the reference.
JobOutcome RunRadialJob(const TaskContext& context, const DiameterJob& job, int32_t slot,
                        RowWriter& writer);
JobOutcome RunRadialJobReference(const TaskContext& context, const DiameterJob& job,
                                 int32_t slot, RowWriter& writer);

// Either engine, also reporting what the search did.
JobOutcome RunRadialJobCounted(RadialEngine engine, const TaskContext& context,
                               const DiameterJob& job, int32_t slot, RowWriter& writer,
                               RadialCounters& counters);

// The ring slots to emit, newest first: after a wrap from the slot before
// ring_next down to 0 and on from `depth` down; otherwise from ring_next - 1
// down to 0.
std::vector<int32_t> RingSlotsNewestFirst(bool ring_wrapped, int32_t ring_next, int32_t depth);

}  // namespace millplan
