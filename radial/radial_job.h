// How a worker of Spokeplan runs the radial optimiser for one diameter.
#pragma once

#include <cstdint>
#include <vector>

#include "job/diameter_task.h"
#include "job/job_runner.h"
#include "radial/radial_optimizer.h"

namespace millplan {

// Which pair search a run uses. Both give the same rows, row for row.
enum class RadialEngine {
  kFast,       // memoised layer fills, each distinct stack tried once: what the programs use
  kReference,  // the straightforward search, kept to check the fast one against
};

// Runs the optimiser in the worker's calling order and returns the rows of
// the kept options, newest (best) first with `vers` 0, 1, ... When the
// combination limit is reached there are no rows and the outcome is
// kCombinationLimit; the caller tells the operator and ends the process.
// RunRadialJob uses the fast engine, RunRadialJobReference the reference.
JobResult RunRadialJob(const DiameterTask& task);
JobResult RunRadialJobReference(const DiameterTask& task);

// Either engine, also reporting what the search did.
JobResult RunRadialJobCounted(RadialEngine engine, const DiameterTask& task,
                              RadialCounters& counters);

// The ring slots to emit, newest first: after a wrap from the slot before
// ring_next down to 0 and on from `depth` down; otherwise from ring_next - 1
// down to 0.
std::vector<int32_t> RingSlotsNewestFirst(bool ring_wrapped, int32_t ring_next, int32_t depth);

}  // namespace millplan
