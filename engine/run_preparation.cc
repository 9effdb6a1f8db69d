#include "engine/run_preparation.h"

#include "launch/cutting_database.h"

namespace millplan {

std::optional<int32_t> LargestDiameter(const TaskContext& context) {
  if (context.circ_rows.empty()) return std::nullopt;
  return context.circ_rows.back().d_main;  // rows are ordered by d_main
}

int32_t RunDiameterCount(const TaskContext& context) {
  return (context.d_fin - context.d_start) / 10 + 1;
}

std::optional<RunRefusal> RefuseRun(const TaskContext& context) {
  if (context.d_fin < context.d_start) return RunRefusal::kStartAboveFinish;
  if (context.w_cutt < 0) return RunRefusal::kNegativeKerf;
  return std::nullopt;
}

void PrepareRunContext(const ProgramVariant& variant, TaskContext& context) {
  if (variant.method == Method::kRadial) {
    context.deviation_limit = 1;
  } else if (context.lafet && context.database) {
    context.lafet_sizes = context.database->ReadLafetSizes(context.task.nn_task);
  }
}

}  // namespace millplan
