// The steps of the Run command that do not depend on the window: the finish
// diameter's cap, the per-run context fields and the list of diameters.
#pragma once

#include <cstdint>
#include <optional>

#include "launch/program_variant.h"
#include "launch/task_context.h"

namespace millplan {

// The largest `d_main` of the task's `circ` rows, or nothing when there are none.
std::optional<int32_t> LargestDiameter(const TaskContext& context);

// Per-run fields: the radial method's `deviation_limit` = 1; band saws with
// `lafet` on reload the unflagged sizes, ordered by width, then thickness.
void PrepareRunContext(const ProgramVariant& variant, TaskContext& context);

}  // namespace millplan
