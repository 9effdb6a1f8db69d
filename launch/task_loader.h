// Builds the TaskContext from millstock.db at launch.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "launch/cutting_database.h"
#include "launch/program_variant.h"
#include "launch/task_context.h"

namespace millplan {

// Opens the database at db_path and reads the task. When the task has no
// usable sizes, the returned context holds the connection and nothing else
// (has_sizes() is false). Otherwise the task row, sizes, diameters and the
// settings row are validated (task_validation.h). Database failures and bad
// values are thrown (SQLite::Exception, DataError).
TaskContext LoadTaskContext(const ProgramVariant& variant, int32_t monitor_index, int32_t nn_task,
                            const std::string& db_path, int32_t processor_count,
                            std::chrono::milliseconds busy_timeout = BusyTimeoutFromEnvironment());

// The number of logical processors of this machine, at least 1.
int32_t LogicalProcessorCount();

}  // namespace millplan

namespace millplan {

struct SettingsRow;

// Copies the stored run settings into the context's mirror, as the window does
// when it is activated: the radial method keeps `depth` minus 1.
void MirrorSettings(const ProgramVariant& variant, const SettingsRow& settings,
                    TaskContext& context);

}  // namespace millplan
