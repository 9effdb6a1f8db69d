// The yardstick of the plan's tests: every integer plan of a tiny yard, and
// the small problems the tests build.
#pragma once

#include <cstdint>
#include <map>
#include <optional>

#include "plan/plan_problem.h"
#include "plan/plan_solver.h"
#include "plan/plan_summary.h"

namespace millplan::plan::testing {

// A plan's standing: boards short, logs sawn, worth (value, or profit under
// the profit objective), value per saw-hour. Fewer boards short always wins;
// then, for the logs objective, fewer logs; for the value-per-hour objective,
// a higher rate; then more worth.
struct Standing {
  int64_t short_by = 0;
  int64_t logs = 0;
  double worth = 0.0;
  double rate = 0.0;  // value per saw-hour; 0 without saw time
};

Standing StandingOf(const PlanSummary& summary, Objective objective);

bool WithinMax(const PlanSummary& summary);

// The plan's saw time within the problem's saw-hours, if it has any.
bool WithinHours(const PlanProblem& problem, const PlanSummary& summary);

// The best standing of every plan within the yard, the maxima and the hours.
Standing BruteForceBest(const PlanProblem& problem);

// Of every plan within the yard and the maxima, whatever the hours, those
// that fall least short: that shortfall and their fewest saw-hours, the
// sawing and the set-ups together.
HoursToFill BruteForceFewestHours(const PlanProblem& problem);

// Sizes are numbered 1, 2, ... both as `nn_mov` and in the order.
OrderedSize Ordered(int32_t nn, int32_t min, std::optional<int32_t> max = std::nullopt);

PlanOption Option(int32_t vers, double value, std::map<int32_t, int32_t> boards,
                  double seconds = 0.0);

// One to three diameters of up to three logs, one to three options each, one
// to three ordered sizes (and a size nobody ordered); every log priced, from
// a generator of its own so the rest of the problem depends on the seed alone;
// every option timed at 60 to 600 s a log, from a third generator.
PlanProblem RandomProblem(uint32_t seed);

}  // namespace millplan::plan::testing
