#include "plan/plan_costing.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace millplan::plan {
namespace {

struct Solved {
  PlanSummary summary;
  bool proven_optimal = true;
  double worth_gap = 0.0;
};

// The problem with line k's minimum set to `min` (its maximum lifted to it
// where lower), solved from the plan.
Solved SolveWithMinimum(const PlanProblem& problem, size_t k, int32_t min, const PlanLogs& plan,
                        const SolverSettings& settings) {
  PlanProblem changed = problem;
  OrderedSize& line = changed.order[k];
  line.min = min;
  if (line.max && *line.max < min) line.max = min;
  const PlanSolution solution = SolvePlan(changed, settings, &plan);
  return {SummarisePlan(changed, solution.logs), solution.proven_optimal(), solution.worth_gap()};
}

// A difference of two sums of the same terms may keep a rounding residue.
double Cleaned(double difference) { return std::abs(difference) < 1e-9 ? 0.0 : difference; }

// Boards short first, as the plan weighs them; then logs under the logs objective.
bool CostsMore(const LineCost& a, const LineCost& b, Objective objective) {
  if (a.boards != b.boards) return a.boards > b.boards;
  if (objective == Objective::kLogs && a.logs != b.logs) return a.logs > b.logs;
  return a.cost > b.cost;
}

}  // namespace

bool OrderCosting::proven_optimal() const {
  return std::all_of(lines.begin(), lines.end(),
                     [](const LineCost& line) { return line.proven_optimal; }) &&
         (!one_more_hour || one_more_hour->proven_optimal);
}

OrderCosting CostOrder(const PlanProblem& problem, const PlanSolution& plan,
                       const SolverSettings& settings, const CostingProgress& progress) {
  const PlanSummary with = SummarisePlan(problem, plan.logs);
  const double worth = with.worth(problem.objective);
  const int32_t hour_solves = problem.saw_hours ? 1 : 0;
  const auto solves_after = [&](size_t k, int32_t of_line) {
    const int32_t lines_after = static_cast<int32_t>(problem.order.size() - k - 1);
    return 2 * lines_after + of_line + hour_solves + settings.later;
  };
  OrderCosting costing;
  costing.order_short = !with.filled();
  for (size_t k = 0; k < problem.order.size(); ++k) {
    const OrderedSize& size = problem.order[k];
    LineCost& line = costing.lines.emplace_back();
    line.h = size.h;
    line.w = size.w;
    line.l = size.l;
    line.wanted = size.min;
    line.proven_optimal = plan.proven_optimal();
    double widest_gap = 0.0;
    if (size.min > 0) {
      // Without the minimum every plan of the problem still fits: the plan is a sound start.
      const Solved without =
          SolveWithMinimum(problem, k, 0, plan.logs, settings.Then(solves_after(k, 1)));
      line.boards = with.boards_short - without.summary.boards_short;
      line.cost = Cleaned(without.summary.worth(problem.objective) - worth);
      line.logs = with.logs_sawn - without.summary.logs_sawn;
      line.proven_optimal = line.proven_optimal && without.proven_optimal;
      widest_gap = without.worth_gap;
      ++line.solves;
    }
    if (with.fills[k].planned > size.min) {
      // The plan gives the board already: it stays the best plan of the
      // stricter problem.
      line.one_more_cost = 0.0;
      line.one_more_logs = 0;
    } else if (size.min < std::numeric_limits<int32_t>::max()) {
      const Solved more =
          SolveWithMinimum(problem, k, size.min + 1, plan.logs, settings.Then(solves_after(k, 0)));
      line.proven_optimal = line.proven_optimal && more.proven_optimal;
      widest_gap = std::max(widest_gap, more.worth_gap);
      ++line.solves;
      if (more.summary.boards_short <= with.boards_short) {
        line.one_more_cost = Cleaned(worth - more.summary.worth(problem.objective));
        line.one_more_logs = more.summary.logs_sawn - with.logs_sawn;
      }
    }
    // Each cost is a difference of two worths, each found within its solve's gap.
    if (!line.proven_optimal) line.gap = plan.worth_gap() + widest_gap;
    if (progress) progress(k + 1, problem.order.size(), line);
  }
  costing.one_more_hour = ValueOfOneMoreHour(problem, plan, settings);
  std::stable_sort(
      costing.lines.begin(), costing.lines.end(),
      [&](const LineCost& a, const LineCost& b) { return CostsMore(a, b, problem.objective); });
  return costing;
}

}  // namespace millplan::plan
