// "Should we take this new order?": the plan of the current order beside the
// plan of the current and the new order together, from the same yard. The
// combined plan's solve starts from the current plan.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan_problem.h"
#include "plan/plan_solver.h"
#include "plan/plan_summary.h"

namespace millplan::plan {

// The lines of `current` and then the new sizes of `added`. A size in both is
// wanted by both: its minima add up, and so do its maxima when both give one
// (one without a maximum leaves the sum without one). A sum beyond 32 bits is
// thrown (std::range_error).
std::vector<OrderedSize> CombineOrders(const std::vector<OrderedSize>& current,
                                       const std::vector<OrderedSize>& added);

// A diameter whose options sawn differ between the two plans.
struct DiameterChange {
  int32_t d_main = 0;
  int32_t sawn_now = 0;
  int32_t sawn_with = 0;
  double value_now = 0.0;
  double value_with = 0.0;
  std::string options_now;  // "v0 x 3, v2 x 1", or "-" when none is sawn
  std::string options_with;
};

struct WhatIf {
  PlanProblem combined;                 // the yard with the combined order
  PlanSolution solution;                // its plan
  PlanSummary summary;                  // its figures
  std::vector<DiameterChange> changes;  // ascending diameter
  // Held to saw-hours: the fewest hours that fill the current order and the combined one.
  std::optional<HoursToFill> hours_now;
  std::optional<HoursToFill> hours_with;
};

// The plan of `current` (solution `plan`) with the lines of `added` joined in;
// its solves share `settings`' time with `settings.later` solves after them.
WhatIf WeighNewOrder(const PlanProblem& current, const PlanSolution& plan,
                     const std::vector<OrderedSize>& added, const SolverSettings& settings);

}  // namespace millplan::plan
