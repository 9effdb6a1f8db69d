// The rendered report as a workbook (options.xlsx beside index.html): sheet
// "Options", a row per option of every diameter in rank order with the log's
// large and small end, value, boards, board volume, log volume, volume yield
// (a formula of the two volumes, so it follows an edited volume) and the
// check's findings.
#pragma once

#include <filesystem>
#include <string>

#include "report/task_report.h"
#include "workbook/table.h"

namespace millplan::report {

// One row per option: the diameter and `vers` first, then its measures.
workbook::Table OptionsTable(const TaskReport& report);

// The table with the unit of value named as `currency` (report's InCurrency)
// in its headers and its texts; unchanged when the currency is empty.
workbook::Table TableInCurrency(workbook::Table table, const std::string& currency);

// Writes out_dir / "options.xlsx" (the folder must exist) and returns its
// path. Failures are thrown (workbook::WorkbookError; writing it: report::OutputError).
std::filesystem::path WriteReportWorkbook(const TaskReport& report,
                                          const std::filesystem::path& out_dir);

}  // namespace millplan::report
