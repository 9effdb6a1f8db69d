#include "plan/yard_plan.h"

#include <algorithm>
#include <map>
#include <string>

namespace millplan::plan {
namespace {

const PlanOption* IdealOption(const TaskOptions& options, int32_t d_main, int32_t vers) {
  for (const YardDiameter& diameter : options.diameters) {
    if (diameter.d_main != d_main) continue;
    for (const PlanOption& option : diameter.options) {
      if (option.vers == vers) return &option;
    }
  }
  return nullptr;
}

PlanOption RecoveredPlanOption(const yard::RecoveredOption& recovered, const PlanOption* ideal,
                               int32_t vers) {
  PlanOption option;
  option.vers = vers;
  option.value = recovered.value;
  option.board_count = recovered.board_count;
  option.boards_by_size = recovered.boards_by_size;
  option.board_volume = recovered.board_volume;
  // The saw cuts the option's lines whatever comes off them.
  option.seconds = ideal ? ideal->seconds : 0.0;
  // A board's list value is its row's, whichever log it comes off.
  if (ideal) option.board_values = ideal->board_values;
  return option;
}

// One class's logs per option and their value in a plan, over its kinds.
struct ClassSawn {
  std::map<int32_t, int32_t> logs_by_vers;
  int32_t logs = 0;
  double value = 0.0;

  std::string Text() const {
    std::string text;
    for (const auto& [vers, logs_of] : logs_by_vers) {
      if (logs_of == 0) continue;
      text += (text.empty() ? "" : ", ") + std::string("v") + std::to_string(vers) + " x " +
              std::to_string(logs_of);
    }
    return text.empty() ? "-" : text;
  }
};

std::map<int32_t, ClassSawn> SawnPerClass(const PlanProblem& problem, const PlanLogs& logs) {
  std::map<int32_t, ClassSawn> classes;
  for (size_t d = 0; d < problem.diameters.size(); ++d) {
    const YardDiameter& kind = problem.diameters[d];
    ClassSawn& sawn = classes[kind.d_main];
    for (size_t v = 0; v < kind.options.size(); ++v) {
      sawn.logs_by_vers[kind.options[v].vers] += logs[d][v];
      sawn.logs += logs[d][v];
      sawn.value += logs[d][v] * kind.options[v].value;
    }
  }
  return classes;
}

}  // namespace

WhatIf MergeKinds(WhatIf what_if, const PlanProblem& current, const PlanLogs& now) {
  what_if.summary = MergeKinds(what_if.summary);
  what_if.changes.clear();
  const std::map<int32_t, ClassSawn> before = SawnPerClass(current, now);
  const std::map<int32_t, ClassSawn> after = SawnPerClass(what_if.combined, what_if.solution.logs);
  for (const auto& [d_main, was] : before) {
    const ClassSawn& is = after.at(d_main);
    if (was.logs_by_vers == is.logs_by_vers) continue;
    what_if.changes.push_back(
        {d_main, was.logs, is.logs, was.value, is.value, was.Text(), is.Text()});
  }
  return what_if;
}

PlanProblem RealYardProblem(const TaskOptions& options, const yard::YardRecovery& recovery,
                            std::vector<OrderedSize> order, Objective objective) {
  PlanProblem problem;
  problem.objective = objective;
  problem.order = std::move(order);
  for (const yard::ClassRecovery& class_recovery : recovery.classes) {
    for (const yard::LogKind& kind : class_recovery.kinds) {
      YardDiameter& diameter = problem.diameters.emplace_back();
      diameter.d_main = class_recovery.d_main;
      diameter.count = kind.logs;
      for (size_t v = 0; v < kind.options.size(); ++v) {
        const int32_t vers = class_recovery.options[v].vers;
        diameter.options.push_back(RecoveredPlanOption(
            kind.options[v], IdealOption(options, class_recovery.d_main, vers), vers));
      }
    }
  }
  return problem;
}

Yard YardOfClasses(const yard::YardRecovery& recovery) {
  Yard yard;
  for (const yard::ClassRecovery& class_recovery : recovery.classes) {
    yard.counts[class_recovery.d_main] = class_recovery.logs;
  }
  return yard;
}

PlanSummary MergeKinds(const PlanSummary& summary) {
  PlanSummary merged = summary;
  merged.options.clear();
  merged.diameters.clear();
  for (const OptionLine& line : summary.options) {
    const auto same = std::find_if(
        merged.options.begin(), merged.options.end(),
        [&](const OptionLine& o) { return o.d_main == line.d_main && o.vers == line.vers; });
    if (same == merged.options.end()) {
      merged.options.push_back(line);
      continue;
    }
    same->logs += line.logs;
    same->boards += line.boards;
    same->value += line.value;
    same->log_cost += line.log_cost;
    same->board_volume += line.board_volume;
  }
  std::stable_sort(merged.options.begin(), merged.options.end(),
                   [](const OptionLine& a, const OptionLine& b) {
                     return a.d_main != b.d_main ? a.d_main < b.d_main : a.vers < b.vers;
                   });
  for (const DiameterLogs& logs : summary.diameters) {
    if (!merged.diameters.empty() && merged.diameters.back().d_main == logs.d_main) {
      merged.diameters.back().yard += logs.yard;
      merged.diameters.back().sawn += logs.sawn;
      merged.diameters.back().left += logs.left;
    } else {
      merged.diameters.push_back(logs);
    }
  }
  return merged;
}

}  // namespace millplan::plan
