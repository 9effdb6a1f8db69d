// The band-saw worker's entry: runs one diameter's task to its rows.
#pragma once

#include "job/diameter_task.h"
#include "job/job_runner.h"

namespace millplan {

// Creates a BandOptimizer for the task, prepares it and runs it: the rows of
// the diameter's options, best first. Always kDone.
// The fast search: what the programs run.
JobResult RunBandJob(const DiameterTask& task);

// The same with the straightforward search, which visits every combination;
// it gives the same rows and is kept to check the fast one against.
JobResult RunBandJobReference(const DiameterTask& task);

}  // namespace millplan
