// The plan as people read it: the terminal text, plan.csv and plan.html. The
// page links each chosen option's drawing by the name `millplan render` gives
// it (d<diameter>_v<vers>.svg), so it belongs in the folder of the drawings.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "plan/plan_solver.h"
#include "plan/plan_summary.h"

namespace millplan::plan {

// What the plan was made for: shown above it.
struct PlanHeading {
  int32_t nn_task = 0;
  Objective objective = Objective::kValue;
};

const char* ObjectiveName(Objective objective);

// Per diameter its options (option, logs, boards, value); the order fill per
// size (wanted, planned, short); logs left per diameter; the totals; and how
// the solver ended, with its gap when the time limit stopped it.
std::string PlanText(const PlanHeading& heading, const PlanSummary& summary,
                     const PlanSolution& solution);

// One table: a `kind` column (option, size, diameter, total) and the fields
// of each kind, the others left empty.
std::string PlanCsv(const PlanSummary& summary);

// A self-contained page with the same tables and, per chosen option, its drawing.
std::string PlanHtml(const PlanHeading& heading, const PlanSummary& summary,
                     const PlanSolution& solution);

// Writes plan.csv and plan.html into out_dir (created when missing); returns
// the path of plan.html. Failures to write are thrown (std::runtime_error).
std::filesystem::path WritePlanFiles(const PlanHeading& heading, const PlanSummary& summary,
                                     const PlanSolution& solution,
                                     const std::filesystem::path& out_dir);

}  // namespace millplan::plan
