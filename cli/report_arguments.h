// The arguments `millplan render` and `millplan check` share: which
// optimiser wrote the rows, the database file and the task number.
#pragma once

#include <CLI/App.hpp>

#include <cstdint>
#include <string>

#include "launch/program_variant.h"

namespace millplan::cli {

struct ReportArguments {
  std::string method_name;  // "band" or "radial"
  std::string db_path;
  int32_t nn_task = 0;
};

// The optimiser named by `method_name`.
Method MethodOf(const ReportArguments& arguments);

// Adds the positionals METHOD (band|radial), DB and TASK to the command.
void AddReportArguments(CLI::App& command, ReportArguments& arguments);

}  // namespace millplan::cli
