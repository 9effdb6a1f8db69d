// How a worker runs the optimiser of its program for one diameter. Each
// optimiser library offers one function of this shape; the scheduler is
// handed the right one by the program, so it depends on neither optimiser.
#pragma once

#include <functional>

#include "job/diameter_job.h"
#include "job/row_writer.h"
#include "launch/task_context.h"

namespace millplan {

enum class JobOutcome {
  kDone,              // the diameter's options were written (possibly none)
  kCombinationLimit,  // radial method: the diameter needs too many stacks; the run must stop
};

// Runs one diameter to its rows: creates the optimiser, searches, and writes
// the options through one output phase of the writer. The optimisers throw
// nothing of their own; errors of the writer pass through.
using JobRunner = std::function<JobOutcome(const TaskContext& context, const DiameterJob& job,
                                           int32_t slot, RowWriter& writer)>;

}  // namespace millplan
