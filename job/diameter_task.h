// What an optimiser reads for one log diameter, and nothing else: the log, the
// board sizes, the task's allowances, the kerf and the method's settings. No
// database, no window texts, no row numbers: those stay with the run above
// the optimisers. A plain value, copied from the task context when a worker
// starts, so a search never sees what the main thread changes meanwhile.
#pragma once

#include <cstdint>
#include <vector>

#include "job/diameter_job.h"
#include "launch/task_context.h"

namespace millplan {

struct DiameterTask {
  DiameterJob job;
  // The task's row: the log length `l`, the allowances `dh`, `dw`, `dl` (mm)
  // added when a board is valued, and `nn_task`.
  TaskRow task;
  // The task's sizes ordered by thickness, length, width (zero sizes left out).
  std::vector<SizeItem> sizes;
  // Band saws with `lafet` on: the unflagged sizes ordered by width, thickness.
  std::vector<SizeItem> lafet_sizes;
  // Radial method: one entry per thickness, ordered by widest width x thickness.
  std::vector<SizeGroup> size_groups;
  double kerf = 0.0;  // mm
  // Options kept: band saws the "maximum number of options", the radial
  // method that setting minus 1.
  int32_t depth = 0;
  bool lafet = false;           // band saws only
  bool board_center = false;    // radial method only
  int32_t deviation_limit = 0;  // radial method only
};

// The task of diameter job `job` as the context holds it for a run.
DiameterTask MakeDiameterTask(const TaskContext& context, const DiameterJob& job);

}  // namespace millplan
