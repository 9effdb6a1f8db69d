#include "engine/run_preparation.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <stdexcept>

#include "job/diameter_job.h"
#include "launch/cutting_database.h"
#include "launch/task_loader.h"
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

std::optional<int32_t> ClassStep(std::vector<int32_t> diameters) {
  std::erase_if(diameters, [](int32_t d) { return d <= 0; });  // 0: no log
  std::sort(diameters.begin(), diameters.end());
  diameters.erase(std::unique(diameters.begin(), diameters.end()), diameters.end());
  if (diameters.size() < 2) return std::nullopt;
  const int64_t step = int64_t{diameters[1]} - diameters[0];
  for (std::size_t i = 2; i < diameters.size(); ++i) {
    if (int64_t{diameters[i]} - diameters[i - 1] != step) return std::nullopt;
  }
  if (step <= 10) return std::nullopt;
  return static_cast<int32_t>(std::min<int64_t>(step, INT32_MAX));
}

std::vector<int32_t> TaskDiameters(const TaskContext& context) {
  std::vector<int32_t> diameters;
  for (const CircRow& row : context.circ_rows) diameters.push_back(row.d_main);
  return diameters;
}

std::optional<int32_t> RunClassStep(const TaskContext& context, DiameterSteps steps) {
  if (steps != DiameterSteps::kTaskClasses) return std::nullopt;
  const std::vector<int32_t> diameters = TaskDiameters(context);
  const bool one_in_range = std::any_of(diameters.begin(), diameters.end(), [&](int32_t d) {
    return d >= context.d_start && d <= context.d_fin;
  });
  if (!one_in_range) return std::nullopt;
  return ClassStep(diameters);
}

std::vector<RunDiameter> RunDiameters(const TaskContext& context, DiameterSteps steps) {
  std::vector<RunDiameter> diameters;
  if (RunClassStep(context, steps)) {
    std::vector<int32_t> classes = TaskDiameters(context);
    std::sort(classes.begin(), classes.end());
    classes.erase(std::unique(classes.begin(), classes.end()), classes.end());
    for (const int32_t d_main : classes) {
      if (d_main < context.d_start || d_main > context.d_fin) continue;
      diameters.push_back({d_main, MakeDiameterJob(context, d_main)});
    }
    return diameters;
  }
  for (int32_t k = 0; k < RunDiameterCount(context); ++k) {
    const int32_t d_main = context.d_start + 10 * k;
    diameters.push_back({d_main, MakeDiameterJob(context, d_main)});
  }
  return diameters;
}

std::string RefusalText(const RunRefusal& refusal) {
  switch (refusal.kind) {
    case RunRefusal::Kind::kNoTask:
      return MissingTaskText(refusal.nn_task);
    case RunRefusal::Kind::kNoSizes:
      return NoSizesText(refusal.nn_task);
    case RunRefusal::Kind::kNoSettings:
      return "table parameters1 holds no settings row";
    case RunRefusal::Kind::kNoDiameters:
      return NoDiametersText(refusal.nn_task);
    case RunRefusal::Kind::kStartAboveFinish:
      return "the start diameter " + std::to_string(refusal.d_start) +
             " is above the finish diameter " + std::to_string(refusal.d_fin);
    case RunRefusal::Kind::kNegativeKerf:
      return "the saw kerf w_cutt in parameters1 is negative";
    case RunRefusal::Kind::kMissingDiameter:
      return "the task's diameters (table circ) hold no single row for diameter " +
             std::to_string(refusal.d_main);
  }
  return "task " + std::to_string(refusal.nn_task) + " cannot be run";
}

TaskContext LoadStoredTask(const ProgramVariant& program, const std::string& db_path,
                           int32_t nn_task, int32_t threads) {
  TaskContext context = LoadTaskContext(program, 0, nn_task, db_path, threads);
  if (const std::optional<RunRefusal> refusal = RefuseTaskWithoutSizes(context)) {
    throw std::runtime_error(RefusalText(*refusal));
  }
  const bool band = program.method == Method::kBand;
  const std::optional<SettingsRow> settings = context.database->ReadSettings(band, !band);
  if (!settings) throw std::runtime_error(RefusalText({RunRefusal::Kind::kNoSettings, nn_task}));
  MirrorSettings(program, *settings, context);
  return context;
}

std::optional<RunRefusal> RefuseTaskWithoutSizes(const TaskContext& context) {
  if (context.has_sizes()) return std::nullopt;
  const int32_t nn_task = context.task.nn_task;
  // A context loaded for a task that does not exist stops before its task row.
  const bool missing = context.database && !context.database->ReadTaskRow(nn_task);
  return RunRefusal{missing ? RunRefusal::Kind::kNoTask : RunRefusal::Kind::kNoSizes, nn_task};
}

std::vector<DiameterJob> PreparedRun::jobs() const {
  std::vector<DiameterJob> found;
  for (const RunDiameter& diameter : diameters) {
    if (diameter.job) found.push_back(*diameter.job);
  }
  return found;
}

PreparedRun PrepareRun(const ProgramVariant& variant, TaskContext& context,
                       MissingDiameters missing, DiameterSteps steps) {
  PreparedRun run;
  const int32_t nn_task = context.task.nn_task;
  run.refusal = RefuseTaskWithoutSizes(context);
  if (run.refusal) return run;
  const std::optional<int32_t> largest = LargestDiameter(context);
  if (!largest) {
    run.refusal = RunRefusal{RunRefusal::Kind::kNoDiameters, nn_task};
    return run;
  }
  if (*largest < context.d_fin) {
    // As the window's d2 takes the largest diameter: within its range, so a
    // task of logs below 100 mm runs from 100 mm and meets no job there.
    const ControlRange d2 = ControlRangeOf(SettingsField::kDFin, variant.method);
    context.d_fin = std::clamp(*largest, d2.low, d2.high);
    run.finish_capped = true;
  }
  if (context.d_fin < context.d_start) {
    run.refusal =
        RunRefusal{RunRefusal::Kind::kStartAboveFinish, nn_task, context.d_start, context.d_fin};
    return run;
  }
  if (context.w_cutt < 0) {
    run.refusal = RunRefusal{RunRefusal::Kind::kNegativeKerf, nn_task};
    return run;
  }
  PrepareRunContext(variant, context);
  run.diameters = RunDiameters(context, steps);
  run.class_step = RunClassStep(context, steps).value_or(0);
  if (missing == MissingDiameters::kRefused) {
    for (const RunDiameter& diameter : run.diameters) {
      if (diameter.job) continue;
      run.refusal = RunRefusal{RunRefusal::Kind::kMissingDiameter, nn_task, 0, 0, diameter.d_main};
      run.diameters.clear();
      return run;
    }
  }
  return run;
}

std::optional<std::string> ClassStepText(const PreparedRun& run, const TaskContext& context) {
  if (run.class_step == 0 || run.diameters.empty()) return std::nullopt;
  std::string text = "the task's diameters step by " + std::to_string(run.class_step) +
                     " mm: this run computes its " + std::to_string(run.diameters.size()) +
                     " diameters from " + std::to_string(run.diameters.front().d_main) + " to " +
                     std::to_string(run.diameters.back().d_main) +
                     " mm, where bandplan and "
                     "spokeplan step by 10 mm from the start diameter and stop at ";
  // The programs' first diameter without a row: the start itself, or 10 mm on.
  const bool start_described =
      std::any_of(context.circ_rows.begin(), context.circ_rows.end(),
                  [&](const CircRow& row) { return row.d_main == context.d_start; });
  const int32_t stop = start_described ? context.d_start + 10 : context.d_start;
  return text + std::to_string(stop) + ", which no row describes";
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

int64_t MostRunRows(const TaskContext& context, DiameterSteps steps) {
  int64_t smallest_face = std::numeric_limits<int64_t>::max();
  for (const std::vector<SizeItem>* sizes : {&context.sizes, &context.lafet_sizes}) {
    for (const SizeItem& size : *sizes) {
      smallest_face = std::min(smallest_face, int64_t{std::max(size.h, 1)} * std::max(size.w, 1));
    }
  }
  const int64_t options = std::max<int64_t>(int64_t{context.depth} + 1, 0);
  if (smallest_face == std::numeric_limits<int64_t>::max() || options == 0) return 0;
  int64_t rows = 0;
  for (const RunDiameter& diameter : RunDiameters(context, steps)) {
    const std::optional<DiameterJob>& job = diameter.job;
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
  const double seconds = std::chrono::duration<double>(context.database->busy_timeout()).count();
  context.database->SetBusyObserver(
      [&front_end, seconds] { front_end.WaitingForDatabase(seconds); });
}

}  // namespace millplan
