#include "best/best_report.h"

#include <algorithm>

#include "best/best_search.h"
#include "best/best_selection.h"
#include "report/geometry_check.h"

namespace millplan::best {

report::TaskReport BestTaskReport(const std::string& db_path, int32_t nn_task, Method method,
                                  int32_t threads, const sawtime::MachineSettings& machine,
                                  const SearchProgress& progress,
                                  std::optional<std::string>* classes_note) {
  const TaskBestOptions found = RunBestModeOnTask(db_path, nn_task, method, threads, progress);
  if (classes_note) *classes_note = found.classes_note;
  report::TaskReport report =
      report::MakeTaskReport(BestSchemes(method, found.task, found.run.diameters),
                             report::ReadCheckRules(db_path, nn_task, method), machine);
  report.best_mode = true;
  for (const BestDiameter& searched : found.run.diameters) {
    const auto listed = std::find_if(
        report.diameters.begin(), report.diameters.end(),
        [&](const report::DiameterReport& d) { return d.job.d_main == searched.job.d_main; });
    if (listed != report.diameters.end()) {
      listed->best = {searched.rules_value, searched.bound, searched.pairs_searched,
                      searched.pairs_closed};
    }
    if (searched.options.empty()) report.without_rows.push_back(searched.job.d_main);
  }
  for (const auto& [d_main, why] : found.run.failures) report.without_rows.push_back(d_main);
  std::sort(report.without_rows.begin(), report.without_rows.end());
  return report;
}

}  // namespace millplan::best
