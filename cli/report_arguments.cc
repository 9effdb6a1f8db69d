/*
 * Declares the shared positionals and turns the parsed method name into a Method.
 */
#include "cli/report_arguments.h"

namespace millplan::cli {

// Any name other than "band" gives kRadial, which relies on the IsMember check below having
// refused other words.
Method MethodOf(const ReportArguments& arguments) {
  return arguments.method_name == "band" ? Method::kBand : Method::kRadial;
}

void AddReportArguments(CLI::App& command, ReportArguments& arguments) {
  command
      .add_option("METHOD", arguments.method_name,
                  "The optimiser that wrote the rows: band (Bandplan) or radial (Spokeplan)")
      ->required()
      ->check(CLI::IsMember({"band", "radial"}));
  command.add_option("DB", arguments.db_path, "Database file")
      ->required()
      ->check(CLI::ExistingFile);
  command.add_option("TASK", arguments.nn_task, "Task number")->required();
}

}  // namespace millplan::cli
