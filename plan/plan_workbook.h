// The plan as a workbook (plan.xlsx beside plan.csv and plan.html), a sheet
// per table:
// - "Plan": per diameter the options sawn: logs, boards and value per log, and
//   boards, value, log cost and profit as formulas of the logs, so that an
//   edited count of logs changes its row and the totals;
// - "Order fill": per ordered size wanted, max, planned and short (a formula);
// - "Logs": per diameter of the yard the logs in it, sawn and left (a formula);
// - "Surplus" where boards beyond the order are priced at stock: how many, what
//   they lose, the value at list and at stock price;
// - "Costing" with --costing: per order line its cost, logs, one board more;
// - with --what-if: "What-if" (both plans side by side, the change a formula)
//   and the combined plan's own "Plan", "Order fill", "Logs" and the
//   diameters that change, each sheet name ending in ", new order".
// Every sheet with counts or amounts ends with a totals row of formulas.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "plan/plan_report.h"
#include "workbook/table.h"

namespace millplan::plan {

// The tables in sheet order; `suffix` ends each sheet name of one plan.
// `timed`: with each option's saw time per log and its saw hours.
workbook::Table OptionsTable(const PlanSummary& summary, const std::string& suffix = "",
                             bool timed = false);
workbook::Table FillTable(const PlanSummary& summary, const std::string& suffix = "");
workbook::Table LogsTable(const PlanSummary& summary, const std::string& suffix = "");
workbook::Table CostingTable(Objective objective, const OrderCosting& costing);
workbook::Table WhatIfTable(const PlanSummary& now, const PlanSummary& with);
workbook::Table ChangesTable(const WhatIf& what_if);
workbook::Table SurplusTable(const PlanSummary& summary, const std::string& suffix = "");
// The shift totals: per shift (the plan spread evenly over its shifts) and in all.
workbook::Table ShiftTotalsTable(const PlanSummary& summary, const Shifts& shifts);

// Every sheet of the plan and of the questions asked.
std::vector<workbook::Table> PlanTables(const PlanHeading& heading, const PlanSummary& summary,
                                        const PlanQuestions& questions = {});

// Writes out_dir / "plan.xlsx" (the folder must exist) and returns its path.
// Failures are thrown (workbook::WorkbookError; writing it: report::OutputError).
std::filesystem::path WritePlanWorkbook(const PlanHeading& heading, const PlanSummary& summary,
                                        const std::filesystem::path& out_dir,
                                        const PlanQuestions& questions = {});

}  // namespace millplan::plan
