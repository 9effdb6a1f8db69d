#include "plan/plan_summary.h"

#include <algorithm>
#include <cstdint>

namespace millplan::plan {

PlanSummary SummarisePlan(const PlanProblem& problem, const PlanLogs& logs) {
  PlanSummary summary;
  for (const OrderedSize& size : problem.order) {
    summary.fills.push_back({size.h, size.w, size.l, size.min, size.max, 0, 0});
  }
  for (size_t d = 0; d < problem.diameters.size(); ++d) {
    const YardDiameter& diameter = problem.diameters[d];
    DiameterLogs& yard = summary.diameters.emplace_back();
    yard.d_main = diameter.d_main;
    yard.yard = diameter.count;
    for (size_t v = 0; v < diameter.options.size(); ++v) {
      const int32_t sawn = logs[d][v];
      if (sawn == 0) continue;
      const PlanOption& option = diameter.options[v];
      OptionLine line{diameter.d_main,
                      option.vers,
                      sawn,
                      static_cast<int64_t>(sawn) * option.board_count,
                      sawn * option.value,
                      sawn * diameter.cost,
                      option.seconds,
                      sawn * option.board_volume};
      line.generated = option.generated;
      summary.options.push_back(line);
      yard.sawn += sawn;
      summary.boards += line.boards;
      summary.value += line.value;
      summary.log_cost += line.log_cost;
      summary.saw_seconds += sawn * option.seconds;
      summary.board_volume += line.board_volume;
      for (size_t k = 0; k < problem.order.size(); ++k) {
        summary.fills[k].planned += static_cast<int64_t>(sawn) * BoardsOf(option, problem.order[k]);
      }
    }
    yard.left = yard.yard - yard.sawn;
    summary.logs_sawn += yard.sawn;
  }
  std::vector<int64_t> planned;
  for (SizeFill& fill : summary.fills) {
    fill.short_by = std::max<int64_t>(0, fill.wanted - fill.planned);
    summary.boards_short += fill.short_by;
    planned.push_back(fill.planned);
  }
  summary.surplus_markdown = SurplusMarkdownOf(problem, planned);
  summary.setups = SetupsOf(problem, logs);
  summary.setup_seconds = static_cast<double>(summary.setups) * problem.setup_seconds;
  for (size_t k = 0; k < problem.order.size(); ++k) {
    if (SurplusMarkdown(problem, problem.order[k]) > 0.0) {
      summary.surplus_boards += std::max<int64_t>(0, planned[k] - problem.order[k].min);
    }
  }
  return summary;
}

}  // namespace millplan::plan
