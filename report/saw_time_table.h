// The saw time of every option of a task as a text table: what `millplan run`
// shows after its summary.
#pragma once

#include <string>

#include "report/task_schemes.h"
#include "sawtime/machine_settings.h"

namespace millplan::report {

// A heading naming the saw and its settings, then per diameter and option its
// passes, saw lines, turns, seconds per log, value and value per saw-hour.
std::string SawTimeTable(const TaskSchemes& schemes, double kerf,
                         const sawtime::MachineSettings& machine);

}  // namespace millplan::report
