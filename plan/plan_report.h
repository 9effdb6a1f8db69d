// The plan as people read it: the terminal text, plan.csv and plan.html. The
// page links each chosen option's drawing by the name `millplan render` gives
// it (d<diameter>_v<vers>.svg), so it belongs in the folder of the drawings,
// or by the name the plan gave the drawings of options it searched itself.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "plan/plan_costing.h"
#include "plan/plan_shifts.h"
#include "plan/plan_solver.h"
#include "plan/plan_summary.h"
#include "plan/plan_what_if.h"
#include "plan/run_sequence.h"
#include "report/task_report.h"

namespace millplan::plan {

// What the plan was made for: shown above it.
struct PlanHeading {
  PlanHeading(int32_t task = 0, Objective chosen = Objective::kValue, std::string prefix = "")
      : nn_task(task), objective(chosen), picture_prefix(std::move(prefix)) {}

  int32_t nn_task = 0;
  Objective objective = Objective::kValue;
  bool timed = false;                   // the options carry their saw time
  std::optional<Shifts> shifts;         // the shifts the plan is held to
  std::optional<RunSequence> sequence;  // with shifts: the order of work
  // Held to shifts and short: the fewest hours that would fill the order.
  std::optional<HoursToFill> to_fill;
  // Before the names of the drawings the plan wrote of the options it saws
  // ("best_band_", "plan_band_"); empty when it could draw none (the rows'
  // method unknown): the page then links no drawing.
  std::string picture_prefix;
  std::string currency;  // named in the headers of value (--currency); empty: "price × m³"
  // Said on the page under the totals: what a plan on the real yard loses.
  std::vector<std::string> notes;
};

const char* ObjectiveName(Objective objective);

// What the planner asked beyond the plan; each part is shown when given.
struct PlanQuestions {
  const OrderCosting* costing = nullptr;  // --costing
  const WhatIf* what_if = nullptr;        // --what-if
  std::string new_order;                  // the new order's file, named above the what-if
};

// The what-if's verdict in one line: "taking it costs X of value and Y more
// logs", or "the combined order cannot be filled: N boards short".
std::string NetEffect(Objective objective, const PlanSummary& now, const PlanSummary& with);

// "Cost of the order": per line, most costly first, its cost, the logs it
// adds and what one board more would cost ("cannot" where the yard cannot
// give it).
std::string CostingText(Objective objective, const OrderCosting& costing);

// What costing one line came to, as its progress line says it: "line 3 of 12,
// 40x150x6000: cost 0.213, 2 solves", with ", an estimate (stopped by the time
// limit)" when a solve was stopped.
std::string CostingProgressText(size_t done, size_t total, const LineCost& line);

// The current plan and the plan with the new order side by side, the combined
// order's fill, the diameters whose options change and the net effect.
// `shift_hours` names the shifts the new order needs (0: none named).
std::string WhatIfText(Objective objective, const PlanSummary& now, const WhatIf& what_if,
                       const std::string& new_order, double shift_hours = 0.0);

// Per diameter its options (option, logs, boards, value); the order fill per
// size (wanted, planned, short); logs left per diameter; the totals; and how
// the solver ended, with its gap when the time limit stopped it.
std::string PlanText(const PlanHeading& heading, const PlanSummary& summary,
                     const PlanSolution& solution);

// One table: a `kind` column (option, size, diameter, total, cost) and the
// fields of each kind, the others left empty. The combined plan of a what-if
// follows as rows of the first four kinds with `scenario` "with-new-order".
// Then the saw-time columns: per option its seconds per log, saw hours and
// board volume, in the total row the same and the hours available; rows of
// kind `shift` (per shift), `to_fill` (the hours that would fill a short
// order) and `hour` (one more saw-hour, its worth as `cost`) where they apply.
std::string PlanCsv(const PlanSummary& summary, const PlanQuestions& questions = {},
                    const PlanHeading& heading = {});

// A self-contained page with the same tables and, per chosen option, its drawing.
std::string PlanHtml(const PlanHeading& heading, const PlanSummary& summary,
                     const PlanSolution& solution, const PlanQuestions& questions = {});

// Writes plan.csv and plan.html into out_dir (created when missing); returns
// the path of plan.html. Failures to write are thrown as OutputError
// (report/output_file.h).
std::filesystem::path WritePlanFiles(const PlanHeading& heading, const PlanSummary& summary,
                                     const PlanSolution& solution,
                                     const std::filesystem::path& out_dir,
                                     const PlanQuestions& questions = {});

// Writes both drawings of every option the plan saws from `searched` into
// out_dir, each named `prefix` + d<diameter>_v<vers>.svg (and its 3-D view);
// returns the end views' paths. Failures to write are thrown.
std::vector<std::filesystem::path> WriteSawnDrawings(const report::TaskReport& searched,
                                                     const std::string& prefix,
                                                     const PlanSummary& summary,
                                                     const std::filesystem::path& out_dir);

}  // namespace millplan::plan
