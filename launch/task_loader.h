// Builds the TaskContext from millstock.db at launch.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "launch/cutting_database.h"
#include "launch/program_variant.h"
#include "launch/task_context.h"

namespace millplan {

// Whether the load checks the stored settings row, or the caller checks the
// settings it will run with (stored ones with its own options applied).
enum class SettingsCheck { kStored, kByCaller };

// Opens the database at db_path and reads the task. When the task has no
// usable sizes, the returned context holds the connection and nothing else
// (has_sizes() is false). Otherwise the task row (which must exist), sizes,
// diameters and, unless the caller checks them, the settings row are
// validated (task_validation.h). Database failures and bad values are thrown
// (SQLite::Exception, DataError). busy_observer, when given, is told of every
// wait for a lock from the first statement on (CuttingDatabase::SetBusyObserver):
// under a lock that keeps readers out the wait starts with the first read.
TaskContext LoadTaskContext(const ProgramVariant& variant, int32_t monitor_index, int32_t nn_task,
                            const std::string& db_path, int32_t processor_count,
                            std::chrono::milliseconds busy_timeout = BusyTimeoutFromEnvironment(),
                            SettingsCheck settings_check = SettingsCheck::kStored,
                            std::function<void()> busy_observer = {});

// The checks of a launch on a task as stored, for either program: task row,
// sizes, diameters and settings row, and what a run then refuses: a task
// without usable sizes or without diameters, a diameter in two rows. Throws
// DataError for the first value refused.
void CheckStoredTask(CuttingDatabase& db, int32_t nn_task);

// "task 99 does not exist: table tasks has no row nn 99".
std::string MissingTaskText(int32_t nn_task);
// "task 5 has no board sizes in table mov".
std::string NoSizesText(int32_t nn_task);
// "task 5 has no diameters in table circ".
std::string NoDiametersText(int32_t nn_task);

// The number of logical processors of this machine, at least 1.
int32_t LogicalProcessorCount();

}  // namespace millplan

namespace millplan {

struct SettingsRow;

// Copies the stored run settings into the context's mirror at the positions
// the window's spin buttons take for them (AtControlPositions): the radial
// method keeps `depth` minus 1. The kerf is mirrored as stored.
void MirrorSettings(const ProgramVariant& variant, const SettingsRow& settings,
                    TaskContext& context);

}  // namespace millplan
