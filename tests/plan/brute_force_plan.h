// The yardstick of the plan's tests: every integer plan of a tiny yard, and
// the small problems the tests build.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "plan/plan_problem.h"
#include "plan/plan_summary.h"

namespace millplan::plan::testing {

// A plan's standing: boards short, logs sawn, worth (value, or profit under
// the profit objective). Fewer boards short always wins; then, for the logs
// objective, fewer logs; then more worth.
struct Standing {
  int64_t short_by = 0;
  int64_t logs = 0;
  double worth = 0.0;
};

Standing StandingOf(const PlanSummary& summary, Objective objective);

bool WithinMax(const PlanSummary& summary);

// The best standing of every plan within the yard and the maxima.
Standing BruteForceBest(const PlanProblem& problem);

// Sizes are numbered 1, 2, ... both as `nn_mov` and in the order.
OrderedSize Ordered(int32_t nn, int32_t min, std::optional<int32_t> max = std::nullopt);

PlanOption Option(int32_t vers, double value, std::map<int32_t, int32_t> boards);

// One to three diameters of up to three logs, one to three options each, one
// to three ordered sizes (and a size nobody ordered); every log priced, from
// a generator of its own so the rest of the problem depends on the seed alone.
PlanProblem RandomProblem(uint32_t seed);

}  // namespace millplan::plan::testing
