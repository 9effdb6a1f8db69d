// A yard read, classed and sawn against one task's options: what both
// `millplan yard` and `plan --yard` start from. The files are read first, so
// that a file that cannot be used is refused before the database is opened
// or anything is searched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "harvest/log_files.h"
#include "launch/program_variant.h"
#include "report/task_report.h"
#include "report/task_schemes.h"
#include "yard/log_classes.h"
#include "yard/yard_recovery.h"
#include "yard/yard_report.h"

namespace millplan::yard {

struct YardRun {
  harvest::YardFiles files;
  report::TaskSchemes schemes;  // the options sawn, as their rows put the boards
  ClassedYard classed;          // points into files.logs
  YardRecovery recovery;
  YardReport report;
};

// Files refused are thrown as harvest::LogFileError or text::InputFileError,
// rows that cannot be read as report::ReportError, database failures as
// SQLite::Exception.
YardRun RunYard(const std::string& db_path, int32_t nn_task, Method method,
                const std::vector<std::string>& paths);

// The yard of `files` (read from `paths`) sawn with `schemes`, the task's
// options however they were found.
YardRun SawYard(const std::string& db_path, int32_t nn_task, report::TaskSchemes schemes,
                harvest::YardFiles files, const std::vector<std::string>& paths);

// The options of a report (the best-value mode's, searched in memory) as
// the schemes the yard is sawn with.
report::TaskSchemes SchemesOfReport(const report::TaskReport& report);

}  // namespace millplan::yard
