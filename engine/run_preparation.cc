#include "engine/run_preparation.h"

#include <algorithm>
#include <chrono>
#include <limits>

#include "job/diameter_job.h"
#include "launch/cutting_database.h"
#include "launch/task_validation.h"

namespace millplan {

std::optional<std::string> OutsideSettingRange(const char* option, SettingsField field,
                                               Method method, int32_t value) {
  ControlRange range = ControlRangeOf(field, method);
  // The window runs a stored kerf as it is, beyond its control's 15 mm, so the
  // command line takes every kerf a stored row may hold.
  if (field == SettingsField::kWCutt) range.high = limits::kMaxKerf;
  if (value >= range.low && value <= range.high) return std::nullopt;
  return std::string(option) + " must lie between " + std::to_string(range.low) + " and " +
         std::to_string(range.high) + ", not " + std::to_string(value);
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

std::vector<int32_t> RunDiameters(const TaskContext& context) {
  std::vector<int32_t> diameters;
  for (int32_t k = 0; k < RunDiameterCount(context); ++k) {
    diameters.push_back(context.d_start + 10 * k);
  }
  return diameters;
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

int64_t MostRunRows(const TaskContext& context) {
  int64_t smallest_face = std::numeric_limits<int64_t>::max();
  for (const std::vector<SizeItem>* sizes : {&context.sizes, &context.lafet_sizes}) {
    for (const SizeItem& size : *sizes) {
      smallest_face = std::min(smallest_face, int64_t{std::max(size.h, 1)} * std::max(size.w, 1));
    }
  }
  const int64_t options = std::max<int64_t>(int64_t{context.depth} + 1, 0);
  if (smallest_face == std::numeric_limits<int64_t>::max() || options == 0) return 0;
  int64_t rows = 0;
  for (const int32_t d_main : RunDiameters(context)) {
    const std::optional<DiameterJob> job = MakeDiameterJob(context, d_main);
    if (!job) continue;  // never started
    const int64_t log = std::max({job->d_main, job->d_ext, job->sapwood_diameter, 1});
    rows += options * (log * log / smallest_face + 1);
  }
  return rows;
}

std::optional<std::string> RowNumberShortage(int32_t highest_nn, int64_t most_rows) {
  constexpr int64_t kLastNumber = std::numeric_limits<int32_t>::max();
  if (int64_t{highest_nn} + most_rows <= kLastNumber) return std::nullopt;
  return "table moving: the highest nn is " + std::to_string(highest_nn) +
         " and this run may write up to " + std::to_string(most_rows) +
         " rows, whose numbers would pass " + std::to_string(kLastNumber) +
         "; nothing was deleted or written. Renumber the rows of moving (or clear old results) "
         "and run again";
}

void ReportDatabaseWaits(TaskContext& context, RunFrontEnd& front_end) {
  if (!context.database) return;
  const double seconds =
      std::chrono::duration<double>(context.database->busy_timeout()).count();
  context.database->SetBusyObserver([&front_end, seconds] { front_end.WaitingForDatabase(seconds); });
}

}  // namespace millplan
