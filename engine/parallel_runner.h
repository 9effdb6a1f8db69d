// The one worker pool for every in-memory use of the optimisers (the
// best-value searches, the comparison's columns, the layered pass): units of
// work shared out among worker threads, the largest diameters first so that
// no long one is left alone at the end. Each worker catches whatever its unit
// throws; a unit's failure comes back as a value, never across a thread.
//
// Thread rules: `work` runs on the workers, several units at once; `finished`
// runs on the calling thread, one unit at a time, as each unit ends.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "job/diameter_job.h"
#include "job/job_runner.h"
#include "job/row_writer.h"
#include "launch/task_context.h"

namespace millplan {

// Why a unit has no result, or nothing when it has one.
using UnitFailure = std::optional<std::string>;

// One unit on worker `slot` (0 ... threads - 1): its failure or nothing. What
// it throws becomes its failure, the exception's message.
using UnitWork = std::function<UnitFailure(std::size_t unit, int32_t slot)>;
using UnitFinished = std::function<void(std::size_t unit, const UnitFailure& failure)>;

// Runs units 0 ... d_mains.size() - 1, unit u being of diameter d_mains[u]
// (mm), on `threads` workers (at least one): by descending diameter, units of
// one diameter in the order given. Returns once every unit has finished. What
// `finished` throws is thrown here, after the workers have ended.
void RunLargestFirst(const std::vector<int32_t>& d_mains, int32_t threads, const UnitWork& work,
                     const UnitFinished& finished = {});

// A unit that runs one diameter in memory: the job runner's call (job_call.h),
// a diameter that needs too many stacks failing like one that threw.
UnitFailure RunJobInMemory(const JobRunner& runner, const TaskContext& context,
                           const DiameterJob& job, RowWriter& writer);

}  // namespace millplan
