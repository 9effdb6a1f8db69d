// Column generation for the plan (`plan --generate`): the plan makes the
// sawing patterns its order needs. From the options the plan has, the linear
// relaxation is solved; its dual prices say what one more board of each
// ordered size is worth to the plan (a minimum's dual raises a board's value,
// a maximum's lowers it), what a log of each diameter and a saw-second cost.
// Each yard diameter is then searched at those board values; a pattern whose
// reduced worth is positive joins the problem as a column. Rounds repeat
// until no diameter offers one, or a limit of rounds or time; the integer
// plan is then solved over all columns by the caller, each valued at its real
// prices, beside the last relaxation's bound.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan_problem.h"
#include "plan/plan_solver.h"
#include "plan/plan_summary.h"
#include "report/task_schemes.h"

namespace millplan::plan {

// The board values a pricing search saws for: per board of each size, its own
// price × m³ times `price_weight` (1; 0 under the `logs` objective, whose
// relaxation weighs logs, not value) plus `dual_per_board` of the `mov` row's
// `nn` (absent: 0).
struct BoardValues {
  double price_weight = 1.0;
  std::map<int32_t, double> dual_per_board;
};

// One pattern a search found: valued at the real prices, with its boards as
// rows of the rows' own format, to be checked and drawn as a row is.
struct FoundPattern {
  PlanOption option;
  report::SchemeOption scheme;
};

// The pricing search: for each of `d_mains` (mm), the patterns it finds most
// valuable at `values`, each having passed the full check.
using PatternSearch = std::function<std::map<int32_t, std::vector<FoundPattern>>(
    const BoardValues& values, const std::vector<int32_t>& d_mains)>;

// The `vers` of a diameter's first generated pattern: above every `vers` a
// search of the rules writes (at most 99 options).
constexpr int32_t kFirstGeneratedVers = 100;

struct GenerationLimits {
  int32_t most_rounds = 30;
  // When the rounds must stop (the command's time limit, less what the integer plan needs).
  std::optional<SolverSettings::Clock::time_point> deadline;
};

struct GeneratedPatterns {
  PlanProblem problem;  // the starting options and the generated ones after them
  // The generated patterns per diameter (mm), `vers` from kFirstGeneratedVers up.
  std::map<int32_t, std::vector<report::SchemeOption>> schemes;
  int32_t rounds = 0;    // relaxations priced
  int32_t patterns = 0;  // columns added
  // The relaxation over every column: with `converged`, no plan of whole or
  // partial logs over the patterns the search can make does better.
  PlanRelaxation relaxation;
  PlanRelaxation first_relaxation;  // over the starting options
  bool converged = false;           // the last round's search found no pattern that pays
  std::string stopped_by;           // when not converged: "the limit of N rounds", "the time limit"
  double seconds = 0.0;             // the rounds, relaxations and searches together
};

// The board values at the relaxation's duals: every `nn` of an ordered size
// gets its line's minimum dual less its maximum dual.
BoardValues ValuesAtDuals(const PlanProblem& problem, const PlanRelaxation& relaxation);

// The rounds of generation from `start`'s options. A found pattern with the
// same boards per size as an option of its diameter is not added twice.
GeneratedPatterns GeneratePatterns(const PlanProblem& start, const PatternSearch& search,
                                   const GenerationLimits& limits);

// The summary of a generation beside the integer plan over its columns: the
// patterns, rounds, refusals by the full check, time, the relaxation's bound
// and the plan's gap to it, or why the bound does not compare.
std::string GenerationText(const GeneratedPatterns& generated, const PlanSummary& summary,
                           Objective objective, int32_t refused);

// "no option of any yard diameter holds 44×175×4500, 32×100×4500; --generate can
// make patterns for them", or empty when every ordered size is in an option.
std::string SizesInNoOptionText(const PlanProblem& problem);

// Ordered sizes that no option of any diameter with logs in the yard holds,
// in the order's order: what the plan cannot fill without new patterns.
std::vector<OrderedSize> SizesInNoOption(const PlanProblem& problem);

}  // namespace millplan::plan
