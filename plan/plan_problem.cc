#include "plan/plan_problem.h"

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
    if (beyond > 0) markdown += SurplusMarkdown(problem, problem.order[k]) * static_cast<double>(beyond);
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
