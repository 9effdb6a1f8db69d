// Runs the band-saw optimiser for one diameter of a loaded task and collects
// its rows in memory: the harness of the tests and the benchmark.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bandsaw/band_job.h"
#include "engine/memory_row_writer.h"
#include "job/diameter_job.h"
#include "job/diameter_task.h"
#include "job/job_runner.h"
#include "launch/cutting_database.h"
#include "launch/task_context.h"

namespace millplan::testing {

// A band-saw job runner: RunBandJob (the fast search) or RunBandJobReference.
using BandJobRunner = JobResult (*)(const DiameterTask&);

// The rows of diameter d, numbered from last_nn + 1; empty when the task has no job for d.
inline std::vector<MovingRow> RunBandDiameter(const TaskContext& context, int32_t d,
                                              int32_t last_nn = 0,
                                              BandJobRunner runner = RunBandJob) {
  const std::optional<DiameterJob> job = MakeDiameterJob(context, d);
  if (!job) return {};
  MemoryRowWriter writer(context.task.nn_task, last_nn);
  WriteJobRows(runner(MakeDiameterTask(context, *job)), writer);
  return writer.rows();
}

// Switches a loaded band-saw context to lafet mode as Run does: the flag on
// and the lafet sizes reloaded from its database.
inline void SwitchToLafet(TaskContext& context) {
  context.lafet = true;
  context.lafet_sizes = context.database->ReadLafetSizes(context.task.nn_task);
}

}  // namespace millplan::testing
