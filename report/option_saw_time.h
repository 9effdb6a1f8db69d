// The machine model on the options of the rows: per option its saw lines,
// passes, turns and time per log on the saw of its method, and the value it
// earns per hour of that saw.
#pragma once

#include <vector>

#include "report/task_schemes.h"
#include "sawtime/machine_settings.h"
#include "sawtime/saw_work.h"

namespace millplan::report {

struct OptionSawTime {
  sawtime::SawWork work;
  double seconds_per_log = 0.0;
  double value_per_hour = 0.0;  // value per log over hours per log; 0 without time
};

// The boards of an option as the saw sees them.
std::vector<sawtime::SawnBoard> SawnBoards(const SchemeOption& option);

// The option's work and time on the saw of `method`, cut with `kerf` (mm) from
// the log of `job`; `value` is the option's value per log.
OptionSawTime SawTimeOf(Method method, const SchemeOption& option, const DiameterJob& job,
                        double kerf, const sawtime::MachineSettings& machine, double value);

}  // namespace millplan::report
