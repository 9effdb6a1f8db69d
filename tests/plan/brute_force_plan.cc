#include "tests/plan/brute_force_plan.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

namespace millplan::plan::testing {
namespace {

bool Better(const Standing& a, const Standing& b, Objective objective) {
  if (a.short_by != b.short_by) return a.short_by < b.short_by;
  if (objective == Objective::kLogs && a.logs != b.logs) return a.logs < b.logs;
  if (objective == Objective::kValuePerHour && std::abs(a.rate - b.rate) > 1e-9) {
    return a.rate > b.rate;
  }
  return a.worth > b.worth + 1e-9;
}

// Calls `visit` with every plan within the yard.
void ForEachPlan(const PlanProblem& problem, const std::function<void(const PlanLogs&)>& visit) {
  PlanLogs logs;
  for (const YardDiameter& diameter : problem.diameters) {
    logs.emplace_back(diameter.options.size(), 0);
  }
  // Gives the options of diameter d from option v on up to `left` logs.
  std::function<void(size_t, size_t, int32_t)> give = [&](size_t d, size_t v, int32_t left) {
    if (d == problem.diameters.size()) {
      visit(logs);
      return;
    }
    const YardDiameter& diameter = problem.diameters[d];
    if (v == diameter.options.size()) {
      const size_t next = d + 1;
      give(next, 0, next < problem.diameters.size() ? problem.diameters[next].count : 0);
      return;
    }
    for (int32_t n = 0; n <= left; ++n) {
      logs[d][v] = n;
      give(d, v + 1, left - n);
    }
    logs[d][v] = 0;
  };
  give(0, 0, problem.diameters.empty() ? 0 : problem.diameters[0].count);
}

}  // namespace

Standing StandingOf(const PlanSummary& summary, Objective objective) {
  const double rate = summary.saw_hours() > 0.0 ? summary.value / summary.saw_hours() : 0.0;
  return {summary.boards_short, summary.logs_sawn, summary.worth(objective), rate};
}

bool WithinHours(const PlanProblem& problem, const PlanSummary& summary) {
  return !problem.saw_hours || summary.saw_seconds + problem.setup_seconds * summary.setups <=
                                   SawSecondsAvailable(problem) + 1e-6;
}

bool WithinMax(const PlanSummary& summary) {
  return std::all_of(summary.fills.begin(), summary.fills.end(),
                     [](const SizeFill& fill) { return !fill.max || fill.planned <= *fill.max; });
}

Standing BruteForceBest(const PlanProblem& problem) {
  std::optional<Standing> best;
  ForEachPlan(problem, [&](const PlanLogs& logs) {
    const PlanSummary summary = SummarisePlan(problem, logs);
    if (!WithinMax(summary) || !WithinHours(problem, summary)) return;
    const Standing standing = StandingOf(summary, problem.objective);
    if (!best || Better(standing, *best, problem.objective)) best = standing;
  });
  return *best;
}

HoursToFill BruteForceFewestHours(const PlanProblem& problem) {
  std::optional<HoursToFill> best;
  ForEachPlan(problem, [&](const PlanLogs& logs) {
    const PlanSummary summary = SummarisePlan(problem, logs);
    if (!WithinMax(summary)) return;
    if (!best || summary.boards_short < best->boards_short ||
        (summary.boards_short == best->boards_short && summary.busy_hours() < best->saw_hours)) {
      best = HoursToFill{summary.boards_short, summary.busy_hours(), true};
    }
  });
  return *best;
}

OrderedSize Ordered(int32_t nn, int32_t min, std::optional<int32_t> max) {
  return {10 * nn, 100, 3000, {nn}, min, max};
}

PlanOption Option(int32_t vers, double value, std::map<int32_t, int32_t> boards, double seconds) {
  int32_t count = 0;
  for (const auto& [nn, n] : boards) count += n;
  return {vers, value, count, std::move(boards), seconds, 0.0};
}

PlanProblem RandomProblem(uint32_t seed) {
  std::mt19937 random(seed);
  auto between = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::mt19937 prices(seed + 7919);
  std::mt19937 times(seed + 104729);
  PlanProblem problem;
  const int sizes = between(1, 3);
  const int diameters = between(1, 3);
  for (int d = 0; d < diameters; ++d) {
    YardDiameter& diameter = problem.diameters.emplace_back();
    diameter.d_main = 200 + 20 * d;
    diameter.count = between(0, diameters == 3 ? 2 : 3);
    // Some logs cost more than some of their options earn.
    diameter.cost = std::uniform_real_distribution<double>(0.0, 1.5)(prices);
    const int options = between(1, 3);
    for (int v = 0; v < options; ++v) {
      std::map<int32_t, int32_t> boards;
      // Size sizes + 1 is a board nobody ordered: it still earns value.
      for (int32_t nn = 1; nn <= sizes + 1; ++nn) {
        if (const int n = between(0, 3); n > 0) boards[nn] = n;
      }
      const double value = std::uniform_real_distribution<double>(0.05, 2.0)(random);
      const double seconds = std::uniform_int_distribution<int>(60, 600)(times);
      diameter.options.push_back(Option(v, value, boards, seconds));
    }
  }
  for (int32_t nn = 1; nn <= sizes; ++nn) {
    const int32_t min = between(0, 8);
    const bool capped = between(0, 2) == 0;
    problem.order.push_back(
        Ordered(nn, min, capped ? std::optional<int32_t>(min + between(0, 3)) : std::nullopt));
  }
  return problem;
}

}  // namespace millplan::plan::testing
