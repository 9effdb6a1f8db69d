// The figures of a plan as the planner reads them: per option the logs, boards
// and value, per ordered size what was wanted and what the plan gives, per
// diameter the logs left in the yard, and the totals.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "plan/plan_problem.h"

namespace millplan::plan {

// An option with logs in the plan.
struct OptionLine {
  int32_t d_main = 0;
  int32_t vers = 0;
  int32_t logs = 0;
  int64_t boards = 0;  // all boards of these logs, of every size
  double value = 0.0;  // logs x the option's value
};

struct SizeFill {
  int32_t h = 0;
  int32_t w = 0;
  int32_t l = 0;
  int32_t wanted = 0;  // the order's min
  std::optional<int32_t> max;
  int64_t planned = 0;
  int64_t short_by = 0;  // wanted - planned when positive
};

struct DiameterLogs {
  int32_t d_main = 0;
  int32_t yard = 0;
  int32_t sawn = 0;
  int32_t left = 0;
};

struct PlanSummary {
  std::vector<OptionLine> options;      // by diameter, then `vers`
  std::vector<SizeFill> fills;          // in the order's order
  std::vector<DiameterLogs> diameters;  // every diameter of the yard
  int64_t logs_sawn = 0;
  int64_t boards = 0;
  int64_t boards_short = 0;
  double value = 0.0;

  bool filled() const { return boards_short == 0; }
};

// `logs` holds the logs per diameter and option, shaped as the problem.
PlanSummary SummarisePlan(const PlanProblem& problem,
                          const std::vector<std::vector<int32_t>>& logs);

}  // namespace millplan::plan
