#include "plan/plan_problem.h"

namespace millplan::plan {

int32_t BoardsOf(const PlanOption& option, const OrderedSize& size) {
  int32_t boards = 0;
  for (int32_t nn : size.size_nns) {
    const auto found = option.boards_by_size.find(nn);
    if (found != option.boards_by_size.end()) boards += found->second;
  }
  return boards;
}

double WorthOf(const YardDiameter& diameter, const PlanOption& option, Objective objective) {
  return objective == Objective::kProfit ? option.value - diameter.cost : option.value;
}

const char* WorthName(Objective objective) {
  return objective == Objective::kProfit ? "profit" : "value";
}

}  // namespace millplan::plan
