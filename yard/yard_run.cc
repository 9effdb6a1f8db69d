#include "yard/yard_run.h"

#include <set>

#include "launch/cutting_database.h"

namespace millplan::yard {

YardRun RunYard(const std::string& db_path, int32_t nn_task, Method method,
                const std::vector<std::string>& paths) {
  harvest::YardFiles files = harvest::ReadYardFiles(paths);
  return SawYard(db_path, nn_task, report::LoadTaskSchemes(db_path, nn_task, method),
                 std::move(files), paths);
}

YardRun SawYard(const std::string& db_path, int32_t nn_task, report::TaskSchemes schemes,
                harvest::YardFiles files, const std::vector<std::string>& paths) {
  YardRun run;
  run.files = std::move(files);
  run.schemes = std::move(schemes);
  CuttingDatabase db(db_path);
  std::set<int32_t> task_diameters;
  for (const CircRow& circ : db.ReadCircRows(nn_task)) task_diameters.insert(circ.d_main);
  std::set<int32_t> with_options;
  for (const report::DiameterSchemes& diameter : run.schemes.diameters) {
    if (!diameter.options.empty()) with_options.insert(diameter.job.d_main);
  }
  run.classed = ClassLogs(run.files.logs, task_diameters, with_options, run.schemes.task.l);
  const SizeList sizes(db.ReadSizes(nn_task), run.schemes.task);
  run.recovery = RecoverYard(run.classed, run.schemes, sizes);
  run.report = MakeYardReport(nn_task, paths, run.files, run.classed, run.schemes, run.recovery);
  return run;
}

report::TaskSchemes SchemesOfReport(const report::TaskReport& report) {
  report::TaskSchemes schemes;
  schemes.method = report.method;
  schemes.task = report.task;
  schemes.without_rows = report.without_rows;
  for (const report::DiameterReport& diameter : report.diameters) {
    report::DiameterSchemes& own = schemes.diameters.emplace_back();
    own.job = diameter.job;
    for (const report::OptionReport& option : diameter.options)
      own.options.push_back(option.option);
  }
  return schemes;
}

}  // namespace millplan::yard
