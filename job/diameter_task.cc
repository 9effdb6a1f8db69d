#include "job/diameter_task.h"

namespace millplan {

DiameterTask MakeDiameterTask(const TaskContext& context, const DiameterJob& job) {
  DiameterTask task;
  task.job = job;
  task.task = context.task;
  task.sizes = context.sizes;
  task.lafet_sizes = context.lafet_sizes;
  task.size_groups = context.size_groups;
  task.kerf = context.w_cutt;
  task.depth = context.depth;
  task.lafet = context.lafet;
  task.board_center = context.board_center;
  task.deviation_limit = context.deviation_limit;
  return task;
}

}  // namespace millplan
