// The one call of a job runner, for the scheduler's workers and the in-memory
// runner alike: whatever the optimiser or its writer throws is caught here, at
// the worker's boundary, and returned, so that nothing crosses a thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "job/diameter_job.h"
#include "job/job_runner.h"
#include "job/row_writer.h"
#include "launch/task_context.h"

namespace millplan {

struct JobCallResult {
  JobOutcome outcome = JobOutcome::kDone;
  // What the runner or the writer threw (its message); the writer's output
  // phase has rolled the diameter back and released the output guard.
  std::optional<std::string> error;
};

// Runs one diameter on the calling worker: the optimiser on the diameter's
// task, then its rows through the writer (WriteJobRows).
JobCallResult RunJob(const JobRunner& runner, const TaskContext& context, const DiameterJob& job,
                     RowWriter& writer);

// The message of the exception in flight ("unknown error" for one that is no
// std::exception). Only inside a catch block.
std::string CurrentErrorText();

// In memory a diameter that needs too many stacks has no rows, as one that
// failed: its failure, or nothing when it was done.
std::optional<std::string> FailureOf(const JobCallResult& result, int32_t d_main);

}  // namespace millplan
