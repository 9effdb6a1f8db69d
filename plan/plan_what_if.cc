#include "plan/plan_what_if.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace millplan::plan {
namespace {

bool SameSize(const OrderedSize& a, const OrderedSize& b) {
  return a.h == b.h && a.w == b.w && a.l == b.l;
}

// The options sawn of diameter d in one plan, as "v<vers> x <logs>" joined.
std::string OptionsText(const YardDiameter& diameter, const std::vector<int32_t>& logs) {
  std::string text;
  for (size_t v = 0; v < logs.size(); ++v) {
    if (logs[v] == 0) continue;
    if (!text.empty()) text += ", ";
    text += "v" + std::to_string(diameter.options[v].vers) + " x " + std::to_string(logs[v]);
  }
  return text.empty() ? "-" : text;
}

double ValueOf(const YardDiameter& diameter, const std::vector<int32_t>& logs) {
  double value = 0.0;
  for (size_t v = 0; v < logs.size(); ++v) value += logs[v] * diameter.options[v].value;
  return value;
}

int32_t Sawn(const std::vector<int32_t>& logs) {
  int32_t sawn = 0;
  for (int32_t n : logs) sawn += n;
  return sawn;
}

int32_t Sum(int32_t a, int32_t b, const OrderedSize& size) {
  const int64_t sum = static_cast<int64_t>(a) + b;
  if (sum > std::numeric_limits<int32_t>::max()) {
    throw std::range_error("the combined order wants more than " +
                           std::to_string(std::numeric_limits<int32_t>::max()) + " boards of " +
                           std::to_string(size.h) + "x" + std::to_string(size.w) + "x" +
                           std::to_string(size.l));
  }
  return static_cast<int32_t>(sum);
}

}  // namespace

std::vector<OrderedSize> CombineOrders(const std::vector<OrderedSize>& current,
                                       const std::vector<OrderedSize>& added) {
  std::vector<OrderedSize> combined = current;
  for (const OrderedSize& size : added) {
    const auto same = std::find_if(combined.begin(), combined.end(),
                                   [&](const OrderedSize& line) { return SameSize(line, size); });
    if (same == combined.end()) {
      combined.push_back(size);
      continue;
    }
    same->min = Sum(same->min, size.min, *same);
    same->max = same->max && size.max ? std::optional<int32_t>(Sum(*same->max, *size.max, *same))
                                      : std::nullopt;
  }
  return combined;
}

WhatIf WeighNewOrder(const PlanProblem& current, const PlanSolution& plan,
                     const std::vector<OrderedSize>& added, const SolverSettings& settings) {
  WhatIf what_if;
  what_if.combined = current;
  what_if.combined.order = CombineOrders(current.order, added);
  const int32_t hour_solves = current.saw_hours ? 2 : 0;
  what_if.solution =
      SolvePlan(what_if.combined, settings.Then(settings.later + hour_solves), &plan.logs);
  what_if.summary = SummarisePlan(what_if.combined, what_if.solution.logs);
  if (current.saw_hours) {
    what_if.hours_now = FewestHoursToFill(current, settings.Then(settings.later + 1));
    what_if.hours_with = FewestHoursToFill(what_if.combined, settings);
  }
  for (size_t d = 0; d < current.diameters.size(); ++d) {
    const std::vector<int32_t>& now = plan.logs[d];
    const std::vector<int32_t>& with = what_if.solution.logs[d];
    if (now == with) continue;
    const YardDiameter& diameter = current.diameters[d];
    what_if.changes.push_back({diameter.d_main, Sawn(now), Sawn(with), ValueOf(diameter, now),
                               ValueOf(diameter, with), OptionsText(diameter, now),
                               OptionsText(diameter, with)});
  }
  return what_if;
}

}  // namespace millplan::plan
