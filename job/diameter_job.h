// What one worker and its optimiser are given for one log diameter. Units as
// in launch/task_context.h: whole millimetres.
#pragma once

#include <cstdint>
#include <optional>

#include "launch/task_context.h"

namespace millplan {

struct DiameterJob {
  int32_t d_main = 0;            // mm (a row of `moving` holds it doubled)
  int32_t d_ext = 0;             // large-end diameter, mm
  int32_t sapwood_diameter = 0;  // mm
  int32_t core_diameter = 0;     // mm; 0: no core
  int32_t l = 0;                 // log length, mm
  double v = 0.0;
};

// The job for diameter d from the task's `circ` rows and task row, or nothing
// when the task does not hold exactly one `circ` row for d.
std::optional<DiameterJob> MakeDiameterJob(const TaskContext& context, int32_t d);

}  // namespace millplan
