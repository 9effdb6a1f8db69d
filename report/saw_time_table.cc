#include "report/saw_time_table.h"

#include <vector>

#include "report/option_measures.h"
#include "report/option_saw_time.h"
#include "report/table_columns.h"
#include "report/text_format.h"

namespace millplan::report {
namespace {

// One option of one diameter on the saw.
struct TimedOption {
  int32_t d_main = 0;
  int32_t vers = 0;
  double value = 0.0;
  OptionSawTime time;
};

TableColumns<TimedOption> SawTimeColumns() {
  return {
      {"Ø, mm", [](const TimedOption& o) { return std::to_string(o.d_main); }},
      {"vers", [](const TimedOption& o) { return std::to_string(o.vers); }},
      {"passes", [](const TimedOption& o) { return std::to_string(o.time.work.passes); }},
      {"saw lines", [](const TimedOption& o) { return std::to_string(o.time.work.saw_lines()); }},
      {"turns", [](const TimedOption& o) { return std::to_string(o.time.work.turns); }},
      {"time per log, s", [](const TimedOption& o) { return Fixed(o.time.seconds_per_log, 1); }},
      {"value, price × m³", [](const TimedOption& o) { return Fixed(o.value, 4); }},
      {"value per saw-hour, price × m³ / h",
       [](const TimedOption& o) { return Fixed(o.time.value_per_hour, 3); }},
  };
}

}  // namespace

std::string SawTimeTable(const TaskSchemes& schemes, double kerf,
                         const sawtime::MachineSettings& machine) {
  std::vector<TimedOption> options;
  for (const DiameterSchemes& diameter : schemes.diameters) {
    for (const SchemeOption& option : diameter.options) {
      const double value = MeasureOption(option, diameter.job, schemes.task).value;
      options.push_back({diameter.job.d_main, option.vers, value,
                         SawTimeOf(schemes.method, option, diameter.job, kerf, machine, value)});
    }
  }
  return "Saw time per option (" +
         std::string(schemes.method == Method::kBand ? "band saw" : "radial saw") + ": " +
         sawtime::SettingsText(machine.For(schemes.method)) + ")\n" +
         TextTable(SawTimeColumns(), options, "");
}

}  // namespace millplan::report
