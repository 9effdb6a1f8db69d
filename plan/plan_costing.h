// What each line of an order costs the plan. Per line: the plan solved again
// without the line's minimum (the line's min set to 0), and again with one
// board more (min + 1, the line's maximum lifted to it where it was lower).
// A line's minimum costs, first, boards short: the plan's boards short less
// those of the plan without the minimum (0 when the plan fills the order);
// then worth (value, or profit under the profit objective): the worth of the
// plan without its minimum less that of the plan with it. The worth alone is
// not the cost of a short order's line: without its minimum the other lines
// may fill more boards, at less worth, which would read as a negative cost.
// One board more costs the worth of the plan less that of the plan with the
// board. When the plan with one board more falls shorter than the plan itself,
// the yard cannot give that board. Every solve starts from the plan; where
// the plan gives more boards of a size than its minimum, one more costs
// nothing and takes no solve.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "plan/plan_problem.h"
#include "plan/plan_shifts.h"
#include "plan/plan_solver.h"
#include "plan/plan_summary.h"

namespace millplan::plan {

struct LineCost {
  int32_t h = 0;
  int32_t w = 0;
  int32_t l = 0;
  int32_t wanted = 0;  // the line's min
  // Boards short the minimum accounts for: the plan's boards short less those
  // of the plan without it (>= 0; 0 when the plan fills the order).
  int64_t boards = 0;
  double cost = 0.0;  // worth without the minimum less worth with it, at those boards short
  int64_t logs = 0;   // logs the plan saws with the minimum less without it
  // One board more: the worth it costs and the logs it adds; empty when the
  // yard cannot give it.
  std::optional<double> one_more_cost;
  std::optional<int64_t> one_more_logs;
  bool proven_optimal = true;  // every solve of this line proven optimal
  // With an estimate: the most the line's costs may be off, in worth (the
  // solvers' gaps of the plan and of the line's solves, added up); 0 when proven.
  double gap = 0.0;
  int32_t solves = 0;  // the plan solved again for it: 0, 1 or 2
};

struct OrderCosting {
  bool order_short = false;  // the plan does not fill the order: costs start in boards short
  // Most costly first: by cost (under the logs objective by logs, then cost);
  // equals keep the order file's order.
  std::vector<LineCost> lines;
  // Held to saw-hours: what one more hour would add.
  std::optional<HourValue> one_more_hour;

  bool proven_optimal() const;
};

// Called after each line is costed, with the lines done, the lines in all and
// the line's cost (a solve stopped by the time limit leaves it unproven).
using CostingProgress = std::function<void(size_t done, size_t total, const LineCost& line)>;

// `plan` is the solution of `problem`. The solves share `settings`' time with
// `settings.later` solves that follow the costing. A problem held to
// saw-hours is also solved with one hour more.
OrderCosting CostOrder(const PlanProblem& problem, const PlanSolution& plan,
                       const SolverSettings& settings, const CostingProgress& progress = {});

}  // namespace millplan::plan
