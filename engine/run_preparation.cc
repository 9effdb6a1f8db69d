#include "engine/run_preparation.h"

#include <algorithm>
#include <chrono>

#include "launch/cutting_database.h"
#include "launch/task_validation.h"

namespace millplan {

std::optional<std::string> OutsideSettingRange(const char* option, SettingsField field,
                                               Method method, int32_t value) {
  int32_t low = 0;
  int32_t high = 1;  // the flags
  switch (field) {
    case SettingsField::kDStart:
    case SettingsField::kDFin: low = 100; high = 700; break;
    case SettingsField::kDepth: low = 1; high = method == Method::kBand ? 25 : 99; break;
    case SettingsField::kWCutt: low = 0; high = 15; break;
    case SettingsField::kLafet:
    case SettingsField::kBoardCenter: break;
  }
  if (value >= low && value <= high) return std::nullopt;
  return std::string(option) + " must lie between " + std::to_string(low) + " and " +
         std::to_string(high) + ", not " + std::to_string(value);
}

std::optional<int32_t> LargestDiameter(const TaskContext& context) {
  if (context.circ_rows.empty()) return std::nullopt;
  return context.circ_rows.back().d_main;  // rows are ordered by d_main
}

int32_t RunDiameterCount(const TaskContext& context) {
  // In 64 bits, so that diameters far apart cannot wrap the difference round.
  const int64_t count = (int64_t{context.d_fin} - context.d_start) / 10 + 1;
  return static_cast<int32_t>(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX));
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
    ValidateTaskData(context);
  }
}

std::optional<std::string> UnwritableDatabase(TaskContext& context) {
  if (!context.database) return std::nullopt;
  return context.database->WhyNotWritable();
}

void ReportDatabaseWaits(TaskContext& context, RunFrontEnd& front_end) {
  if (!context.database) return;
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
      context.database->busy_timeout());
  context.database->SetBusyObserver(
      [&front_end, seconds] { front_end.WaitingForDatabase(static_cast<int32_t>(seconds.count())); });
}

}  // namespace millplan
