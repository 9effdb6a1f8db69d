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
  int64_t boards = 0;            // all boards of these logs, of every size
  double value = 0.0;            // logs x the option's value
  double log_cost = 0.0;         // logs x the price of a log
  double seconds_per_log = 0.0;  // the option's saw time per log
  double board_volume = 0.0;     // m³ of the boards of these logs
  bool generated = false;        // a pattern the plan made (--generate)
  double saw_hours() const { return logs * seconds_per_log / 3600.0; }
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
  double log_cost = 0.0;      // the price of the logs sawn
  double saw_seconds = 0.0;   // saw time of the logs sawn
  double board_volume = 0.0;  // m³ of the boards
  // What the boards beyond the order's minimum lose at their stock price
  // against `value`, which counts every board at list price.
  double surplus_markdown = 0.0;
  int64_t surplus_boards = 0;  // boards beyond the order's minimum below list price
  int64_t setups = 0;          // set-ups the plan is charged (SetupsOf)
  double setup_seconds = 0.0;  // what those set-ups take: setups x the saw's set-up

  double saw_hours() const { return saw_seconds / 3600.0; }
  // The saw's busy hours: the sawing and the set-ups between its patterns.
  double busy_hours() const { return (saw_seconds + setup_seconds) / 3600.0; }
  bool filled() const { return boards_short == 0; }
  double profit() const { return value - log_cost; }
  // What the objective weighs: the profit under the profit objective, else the
  // value; surplus at its stock price.
  double worth(Objective objective) const {
    return (objective == Objective::kProfit ? profit() : value) - surplus_markdown;
  }
};

// `logs` holds the logs per diameter and option, shaped as the problem.
PlanSummary SummarisePlan(const PlanProblem& problem, const PlanLogs& logs);

}  // namespace millplan::plan
