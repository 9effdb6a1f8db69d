#include "plan/plan_problem.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace millplan::plan {

int32_t BoardsOf(const PlanOption& option, const OrderedSize& size) {
  int32_t boards = 0;
  for (int32_t nn : size.size_nns) {
    const auto found = option.boards_by_size.find(nn);
    if (found != option.boards_by_size.end()) boards += found->second;
  }
  return boards;
}

double SawSecondsAvailable(const PlanProblem& problem) {
  if (!problem.saw_hours) return std::numeric_limits<double>::infinity();
  double seconds = 3600.0 * *problem.saw_hours;
  if (problem.setup_seconds > 0.0 && problem.shift_count > 1) {
    double longest = problem.longest_log_seconds.value_or(0.0);
    if (!problem.longest_log_seconds) {
      for (const YardDiameter& diameter : problem.diameters) {
        if (diameter.count == 0) continue;
        for (const PlanOption& option : diameter.options) {
          longest = std::max(longest, option.seconds);
        }
      }
    }
    seconds -= (problem.shift_count - 1) * (problem.setup_seconds + longest);
  }
  return std::max(seconds, 0.0);
}

int64_t SetupsOf(const PlanProblem& problem, const PlanLogs& logs) {
  if (!(problem.setup_seconds > 0.0)) return 0;
  int64_t setups = 0;
  for (const std::vector<int32_t>& per_option : logs) {
    for (const int32_t sawn : per_option) setups += sawn > 0 ? 1 : 0;
  }
  return setups;
}

double SurplusMarkdown(const PlanProblem& problem, const OrderedSize& size) {
  const double factor = size.surplus_price.value_or(problem.surplus_price);
  if (factor >= 1.0) return 0.0;
  std::optional<double> least;
  for (const YardDiameter& diameter : problem.diameters) {
    for (const PlanOption& option : diameter.options) {
      for (const int32_t nn : size.size_nns) {
        const auto found = option.board_values.find(nn);
        if (found != option.board_values.end() && (!least || found->second < *least)) {
          least = found->second;
        }
      }
    }
  }
  return least ? (1.0 - factor) * *least : 0.0;
}

double SurplusMarkdownOf(const PlanProblem& problem, const std::vector<int64_t>& planned) {
  double markdown = 0.0;
  for (size_t k = 0; k < problem.order.size(); ++k) {
    const int64_t beyond = planned[k] - problem.order[k].min;
    if (beyond > 0) {
      markdown += SurplusMarkdown(problem, problem.order[k]) * static_cast<double>(beyond);
    }
  }
  return markdown;
}

double WorthOf(const YardDiameter& diameter, const PlanOption& option, Objective objective) {
  return objective == Objective::kProfit ? option.value - diameter.cost : option.value;
}

const char* WorthName(Objective objective) {
  return objective == Objective::kProfit ? "profit" : "value";
}

}  // namespace millplan::plan
