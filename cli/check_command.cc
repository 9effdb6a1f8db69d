// `millplan check`: the geometric check of a task's sawing schemes.
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/report_arguments.h"
#include "report/geometry_check.h"

namespace millplan::cli {
namespace {

// Exit codes: 0 nothing found, 1 findings listed or no rows to check, 2 the
// rows could not be read.
int RunCheck(const ReportArguments& a) {
  try {
    const report::CheckResult result = report::CheckTaskFully(a.db_path, a.nn_task, MethodOf(a));
    if (result.source_note) std::cerr << "millplan check: note: " << *result.source_note << "\n";
    if (result.boards_checked == 0) {
      std::cerr << "millplan check: task " << a.nn_task
                << " has no rows in moving: nothing to check (run it first)\n";
      return 1;
    }
    for (const report::Finding& finding : result.findings) {
      std::cout << report::DescribeFinding(finding) << "\n";
    }
    // Said on success too, so that silence never has to stand for "all is well".
    std::cout << "millplan check: task " << a.nn_task << ", " << report::DescribeCheck(result)
              << "\n";
    return result.findings.empty() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << "millplan check: " << e.what() << "\n";
    return 2;
  }
}

}  // namespace

void AddCheckCommand(CLI::App& app, int& exit_code) {
  auto arguments = std::make_shared<ReportArguments>();
  CLI::App* check = app.add_subcommand(
      "check",
      "List every board that leaves the log (its large-end circle, or its section at the "
      "board's own length), reaches into the core (radial method), overlaps another board of "
      "its option or faces one closer than the kerf the rows were written with, then what was "
      "checked; exit 1 when there is any finding or the task has no rows, 0 otherwise, 2 when "
      "the rows cannot be read or a recorded run of the other method wrote them");
  AddReportArguments(*check, *arguments);
  check->callback([arguments, &exit_code] { exit_code = RunCheck(*arguments); });
}

}  // namespace millplan::cli
