#include "launch/task_loader.h"

#include <set>
#include <thread>

#include "build_settings.h"
#include "launch/cutting_database.h"
#include "launch/task_validation.h"

namespace millplan {
namespace {

// The task row (which must exist) and the diameters.
void ReadTaskRowAndDiameters(CuttingDatabase& db, int32_t nn_task, TaskContext& context) {
  const std::optional<TaskRow> row = db.ReadTaskRow(nn_task);
  if (!row) throw DataError(MissingTaskText(nn_task));
  context.task = *row;
  context.circ_rows = db.ReadCircRows(nn_task);
}

}  // namespace

TaskContext LoadTaskContext(const ProgramVariant& variant, int32_t monitor_index, int32_t nn_task,
                            const std::string& db_path, int32_t processor_count,
                            std::chrono::milliseconds busy_timeout, SettingsCheck settings_check,
                            std::function<void()> busy_observer) {
  TaskContext context;
  context.processor_count = processor_count;
  context.task.nn_task = nn_task;
  context.task.monitor_index = monitor_index;
  context.database = std::make_unique<CuttingDatabase>(db_path, busy_timeout);
  CuttingDatabase& db = *context.database;
  if (busy_observer) db.SetBusyObserver(std::move(busy_observer));

  context.sizes = db.ReadSizes(nn_task);
  if (context.sizes.empty()) return context;  // the launch reports the missing sizes

  context.version_line = variant.version_line;
  context.authorship_line = "Sawing pattern planner for sawmill technologists";
  context.usage_note = "Started by the host; results go to table moving";
  context.web_address = build_settings::kWebAddress;

  ReadTaskRowAndDiameters(db, nn_task, context);
  context.task.monitor_index = monitor_index;
  if (variant.method == Method::kRadial) context.size_groups = db.ReadSizeGroups(nn_task);
  // One check of everything read, before the window opens or anything is written.
  ValidateTaskData(context);
  if (settings_check == SettingsCheck::kStored) {
    const bool band = variant.method == Method::kBand;
    if (const std::optional<SettingsRow> settings = db.ReadSettings(band, !band)) {
      ValidateSettings(variant, *settings);
    }
  }
  return context;
}

void CheckStoredTask(CuttingDatabase& db, int32_t nn_task) {
  TaskContext task;
  ReadTaskRowAndDiameters(db, nn_task, task);
  task.sizes = db.ReadSizes(nn_task);
  ValidateTaskData(task);
  // What a run refuses of the task's shape: nothing to saw, nothing to saw
  // from, or a diameter whose job it cannot make (one row per diameter).
  const std::string task_name = "task " + std::to_string(nn_task);
  if (task.sizes.empty()) {
    throw DataError(NoSizesText(nn_task) + " (a size with a zero dimension or price is left out)");
  }
  if (task.circ_rows.empty()) throw DataError(NoDiametersText(nn_task));
  std::set<int32_t> diameters;
  for (const CircRow& circ : task.circ_rows) {
    if (!diameters.insert(circ.d_main).second) {
      throw DataError("table circ, row d_main " + std::to_string(circ.d_main) + ": " + task_name +
                      " lists the diameter twice; a run needs one row per diameter");
    }
  }
  // Either program may run it: both flags are read, the kerf checked once.
  if (const std::optional<SettingsRow> settings = db.ReadSettings(true, true)) {
    ValidateSettings(BandVariant(), *settings);
  }
}

std::string MissingTaskText(int32_t nn_task) {
  return "task " + std::to_string(nn_task) + " does not exist: table tasks has no row nn " +
         std::to_string(nn_task);
}

std::string NoSizesText(int32_t nn_task) {
  return "task " + std::to_string(nn_task) + " has no board sizes in table mov";
}

std::string NoDiametersText(int32_t nn_task) {
  return "task " + std::to_string(nn_task) + " has no diameters in table circ";
}

int32_t LogicalProcessorCount() {
  const unsigned count = std::thread::hardware_concurrency();
  return count == 0 ? 1 : static_cast<int32_t>(count);
}

}  // namespace millplan

namespace millplan {

void MirrorSettings(const ProgramVariant& variant, const SettingsRow& stored,
                    TaskContext& context) {
  const SettingsRow settings = AtControlPositions(variant.method, stored);
  context.d_start = settings.d_start;
  context.d_fin = settings.d_fin;
  context.depth = ContextDepth(variant.method, settings.depth);
  context.w_cutt = static_cast<double>(settings.w_cutt);
  if (variant.method == Method::kBand) {
    context.lafet = settings.lafet;
  } else {
    context.board_center = settings.board_center;
  }
}

}  // namespace millplan
