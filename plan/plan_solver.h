// Solves a production plan as a mixed-integer program with COIN-OR CBC.
//
// Variables: x[d][v] >= 0 integer, the logs of diameter d sawn with option v;
// s[k] >= 0, the boards of ordered size k that the plan falls short by.
// Rows: per diameter sum_v x[d][v] <= count[d]; per ordered size
// sum a[d][v][k] x[d][v] + s[k] >= min[k], and sum a[d][v][k] x[d][v] <= max[k]
// where a maximum is given. Every plan is feasible (no logs sawn, everything
// short), so an order the yard cannot fill still gets the plan that fills
// the most.
//
// Objective `value`: maximise sum value[d][v] x[d][v] - P sum s[k], with P
// above the widest spread of value between two plans, so one board less short
// always outweighs any value: filling comes first. Objective `profit`: the
// same with value[d][v] - cost[d] per log; a log that does not pay stays in
// the yard unless the order needs it.
// With saw-hours given, sum seconds[d][v] x[d][v] <= 3600 hours, and the
// objectives other than `logs` are solved in two stages: the fewest boards
// short first (sum s), then the objective with sum s held to that, without
// the penalty, which would keep the bound of a short plan far from it.
// Objective `value-per-hour`: Dinkelbach's rounds, each maximising
// sum (value - r hours) x - P sum s with r the rate of the round before, until
// no plan beats r; then the most value with sum (value - r hours) x >= 0.
// Objective `logs`: two solves. First minimise P' sum s[k] + sum x[d][v],
// with P' above the number of logs in the yard (fill first, then fewest
// logs); then, with the logs held to that number, the `value` objective.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "plan/plan_problem.h"

namespace millplan::plan {

// The solver ended without a plan (numerical trouble, or no solution in time).
class PlanSolverError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The time the solves of one command may take together. A command counts its
// solves ahead: each is given an equal share of the time left, so a solve that
// ends early leaves its time to the later ones, and the last ends near the
// deadline (a solve with no time left still gets a twentieth of a second, to
// return the plan it starts from). Of the stages of one solve (the fill and
// the worth; the fewest logs and the value within them) each takes what the
// ones before it left of the solve's share.
struct SolverSettings {
  using Clock = std::chrono::steady_clock;

  // When every solve must have ended; none: no limit.
  std::optional<Clock::time_point> deadline;
  // The solves still to come after this one, sharing the time left with it.
  int32_t later = 0;

  // A limit of `seconds` from now for all solves together; 0: no limit.
  static SolverSettings WithinSeconds(double seconds);
  // The same deadline, with `solves` still to come after this one.
  SolverSettings Then(int32_t solves) const;
  // This solve's share of the time left; none without a deadline.
  std::optional<double> ShareSeconds() const;
};

// How one solve ended. Objective and bound are those the solver minimised.
struct SolveStage {
  std::string name;
  bool proven_optimal = false;
  bool stopped_by_time_limit = false;
  double objective = 0.0;
  double bound = 0.0;
  // |objective - bound| / max(|objective|, 1e-10): 0 when proven optimal.
  double gap = 0.0;
  // |objective - bound|, in the units of the objective: of a worth stage the
  // most a plan with no more boards short could add to the worth found.
  double absolute_gap() const;
  double seconds = 0.0;
};

struct PlanSolution {
  PlanLogs logs;                   // [diameter][option], as in the problem
  std::vector<SolveStage> stages;  // in the order they ran

  bool proven_optimal() const;
  // The most any plan with no more boards short could add to this plan's worth
  // (value, or profit): the last stage's absolute gap; 0 when proven optimal.
  double worth_gap() const;
};

// `start`, when given, is a plan to start the search from (any plan of the
// problem's shape within the yard; the solver completes it with what it falls
// short by): a plan of a similar problem lets the solver prune from the start.
PlanSolution SolvePlan(const PlanProblem& problem, const SolverSettings& settings,
                       const PlanLogs* start = nullptr);

// The fewest saw-hours that fill the order as far as the yard can, whatever
// the problem's hours: what a plan held to too few hours would need. The hours
// are the saw's sawing and its set-ups, one per pattern sawn (with the
// problem's setup_seconds), minimised together.
struct HoursToFill {
  int64_t boards_short = 0;  // what the yard cannot fill at all
  double saw_hours = 0.0;    // set-ups included
  bool proven_optimal = true;
  // With an estimate: the most the fewest saw-hours may lie below `saw_hours`
  // (the solver's gap) at these boards short; 0 when proven.
  double gap_hours = 0.0;
  double setup_seconds = 0.0;  // of saw_hours, the set-ups'
};

HoursToFill FewestHoursToFill(const PlanProblem& problem, const SolverSettings& settings);

// The linear relaxation of the plan's first solve (the worth less the penalty
// per board short; under `logs` the fewest logs with theirs), every log column
// continuous, solved by Clp, with its dual prices: what one unit more of each
// row's right-hand side adds to the relaxation's maximum, all >= 0: a yard
// row's and a capacity row's dual (one more log, one more saw-second) lower a
// column's worth per log and per saw-second, and so does an order line's
// maximum dual per board of its size; an order line's minimum dual is what
// one board more of its size is worth to the plan (the gain per board the
// minimum is lowered), and raises a column's worth per board.
struct PlanRelaxation {
  bool optimal = false;
  double objective = 0.0;                 // the maximum, penalty included
  double worth = 0.0;                     // the worth (or under `logs` minus the logs) of its logs
  double boards_short = 0.0;              // fractional
  double per_board_short = 0.0;           // the penalty it weighed them with
  std::vector<std::vector<double>> logs;  // [d][v], fractional
  std::vector<double> diameter_duals;     // per diameter of the problem
  std::vector<double> min_duals;          // per order line
  std::vector<double> max_duals;          // per order line; 0 without a maximum
  double capacity_dual = 0.0;             // per saw-second; 0 without saw-hours
  double seconds = 0.0;

  // What one log of diameter d sawn with `option` adds to the relaxation's
  // maximum at these duals: > 0 means the column pays.
  double ReducedWorth(const PlanProblem& problem, size_t d, const PlanOption& option) const;
};

PlanRelaxation SolvePlanRelaxation(const PlanProblem& problem, std::optional<double> seconds);

}  // namespace millplan::plan
