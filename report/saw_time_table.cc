#include "report/saw_time_table.h"

#include <iomanip>
#include <sstream>

#include "report/option_measures.h"
#include "report/option_saw_time.h"
#include "report/text_format.h"

namespace millplan::report {

std::string SawTimeTable(const TaskSchemes& schemes, double kerf,
                         const sawtime::MachineSettings& machine) {
  std::ostringstream out;
  out << "Saw time per option (" << (schemes.method == Method::kBand ? "band saw" : "radial saw")
      << ": " << sawtime::SettingsText(machine.For(schemes.method)) << ")\n"
      << "diameter  vers  passes  saw lines  turns  s/log      value  value/saw-h\n";
  for (const DiameterSchemes& diameter : schemes.diameters) {
    for (const SchemeOption& option : diameter.options) {
      const double value = MeasureOption(option, diameter.job, schemes.task).value;
      const OptionSawTime time =
          SawTimeOf(schemes.method, option, diameter.job, kerf, machine, value);
      out << std::setw(8) << diameter.job.d_main << std::setw(6) << option.vers << std::setw(8)
          << time.work.passes << std::setw(11) << time.work.saw_lines() << std::setw(7)
          << time.work.turns << std::setw(7) << Fixed(time.seconds_per_log, 1) << std::setw(11)
          << Fixed(value, 4) << std::setw(13) << Fixed(time.value_per_hour, 3) << "\n";
    }
  }
  return out.str();
}

}  // namespace millplan::report
