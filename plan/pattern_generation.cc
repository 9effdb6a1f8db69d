#include "plan/pattern_generation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <sstream>

#include "report/text_format.h"

namespace millplan::plan {
namespace {

// A column pays when its reduced worth exceeds this share of the relaxation's
// penalty per board short (the largest figure of the program, whose rounding
// the duals carry) plus a millionth: far below any board's value.
constexpr double kPaysRelative = 1e-9;
constexpr double kPaysAbsolute = 1e-6;

bool SameBoards(const PlanOption& a, const PlanOption& b) {
  return a.boards_by_size == b.boards_by_size;
}

// The seconds each relaxation may take: what is left until the deadline.
std::optional<double> SecondsLeft(const GenerationLimits& limits) {
  if (!limits.deadline) return std::nullopt;
  return std::max(
      0.0, std::chrono::duration<double>(*limits.deadline - SolverSettings::Clock::now()).count());
}

bool PastDeadline(const GenerationLimits& limits) {
  return limits.deadline && SolverSettings::Clock::now() >= *limits.deadline;
}

// The diameters with logs to saw: only their patterns can enter a plan.
std::vector<int32_t> DiametersWithLogs(const PlanProblem& problem) {
  std::vector<int32_t> d_mains;
  for (const YardDiameter& diameter : problem.diameters) {
    if (diameter.count > 0) d_mains.push_back(diameter.d_main);
  }
  return d_mains;
}

// Adds the found patterns of one round that pay at `relaxation`'s duals;
// returns how many joined.
int32_t AddPayingPatterns(GeneratedPatterns& generated,
                          const std::map<int32_t, std::vector<FoundPattern>>& found,
                          const PlanRelaxation& relaxation) {
  const double pays = kPaysRelative * relaxation.per_board_short + kPaysAbsolute;
  int32_t added = 0;
  for (size_t d = 0; d < generated.problem.diameters.size(); ++d) {
    YardDiameter& diameter = generated.problem.diameters[d];
    const auto patterns = found.find(diameter.d_main);
    if (patterns == found.end()) continue;
    for (const FoundPattern& pattern : patterns->second) {
      if (relaxation.ReducedWorth(generated.problem, d, pattern.option) <= pays) continue;
      const bool known =
          std::any_of(diameter.options.begin(), diameter.options.end(),
                      [&](const PlanOption& option) { return SameBoards(option, pattern.option); });
      if (known) continue;
      std::vector<report::SchemeOption>& schemes = generated.schemes[diameter.d_main];
      PlanOption option = pattern.option;
      option.vers = kFirstGeneratedVers + static_cast<int32_t>(schemes.size());
      option.generated = true;
      report::SchemeOption scheme = pattern.scheme;
      scheme.vers = option.vers;
      for (report::PlacedBoard& board : scheme.boards) board.row.vers = option.vers;
      diameter.options.push_back(std::move(option));
      schemes.push_back(std::move(scheme));
      ++added;
    }
  }
  return added;
}

}  // namespace

BoardValues ValuesAtDuals(const PlanProblem& problem, const PlanRelaxation& relaxation) {
  BoardValues values;
  values.price_weight = problem.objective == Objective::kLogs ? 0.0 : 1.0;
  for (size_t k = 0; k < problem.order.size(); ++k) {
    for (const int32_t nn : problem.order[k].size_nns) {
      values.dual_per_board[nn] = relaxation.min_duals[k] - relaxation.max_duals[k];
    }
  }
  return values;
}

GeneratedPatterns GeneratePatterns(const PlanProblem& start, const PatternSearch& search,
                                   const GenerationLimits& limits) {
  const auto began = SolverSettings::Clock::now();
  GeneratedPatterns generated;
  generated.problem = start;
  const std::vector<int32_t> d_mains = DiametersWithLogs(start);
  generated.relaxation = SolvePlanRelaxation(generated.problem, SecondsLeft(limits));
  generated.first_relaxation = generated.relaxation;
  while (true) {
    if (generated.rounds >= limits.most_rounds) {
      generated.stopped_by = "the limit of " + std::to_string(limits.most_rounds) + " rounds";
      break;
    }
    if (PastDeadline(limits)) {
      generated.stopped_by = "the time limit";
      break;
    }
    ++generated.rounds;
    const std::map<int32_t, std::vector<FoundPattern>> found =
        search(ValuesAtDuals(generated.problem, generated.relaxation), d_mains);
    const int32_t added = AddPayingPatterns(generated, found, generated.relaxation);
    if (added == 0) {
      generated.converged = generated.relaxation.optimal;
      if (!generated.relaxation.optimal) generated.stopped_by = "a relaxation Clp did not prove";
      break;
    }
    generated.patterns += added;
    generated.relaxation = SolvePlanRelaxation(generated.problem, SecondsLeft(limits));
  }
  generated.seconds = std::chrono::duration<double>(SolverSettings::Clock::now() - began).count();
  return generated;
}

std::vector<OrderedSize> SizesInNoOption(const PlanProblem& problem) {
  std::vector<OrderedSize> missing;
  for (const OrderedSize& size : problem.order) {
    if (size.min <= 0) continue;
    const bool held = std::any_of(
        problem.diameters.begin(), problem.diameters.end(), [&](const YardDiameter& diameter) {
          return diameter.count > 0 &&
                 std::any_of(diameter.options.begin(), diameter.options.end(),
                             [&](const PlanOption& option) { return BoardsOf(option, size) > 0; });
        });
    if (!held) missing.push_back(size);
  }
  return missing;
}

std::string GenerationText(const GeneratedPatterns& generated, const PlanSummary& summary,
                           Objective objective, int32_t refused) {
  std::ostringstream text;
  text << "Patterns generated for the order: " << generated.patterns << " in " << generated.rounds
       << (generated.rounds == 1 ? " round" : " rounds") << " ("
       << (generated.converged ? "then no diameter offered one that pays"
                               : "stopped by " + generated.stopped_by)
       << "), " << refused << " refused by the full check, " << report::Fixed(generated.seconds, 2)
       << " s. ";
  const PlanRelaxation& lp = generated.relaxation;
  const std::string whose = generated.converged
                                ? "no plan over the patterns the search can make"
                                : "no plan over the patterns so far (the search may make more)";
  if (objective == Objective::kLogs) {
    text << "LP bound: " << whose << " fills as far with fewer than " << report::Fixed(-lp.worth, 2)
         << " logs (" << report::Fixed(lp.boards_short, 2) << " boards short); the plan saws "
         << summary.logs_sawn << " logs, " << summary.boards_short << " boards short.";
    return text.str();
  }
  if (objective == Objective::kValuePerHour) {
    text << "The relaxation priced the most value (" << report::Fixed(lp.worth, 3)
         << " over the patterns, " << report::Fixed(lp.boards_short, 2)
         << " boards short); it bounds no rate per hour, so the plan's value per hour has no "
            "gap to it.";
    return text.str();
  }
  const double bound = lp.worth;
  const double worth = summary.worth(objective);
  text << "LP bound: " << whose << " with " << report::Fixed(lp.boards_short, 2)
       << " boards short or fewer is worth more than " << report::Fixed(bound, 3) << " ("
       << WorthName(objective) << "); the plan: " << report::Fixed(worth, 3) << ", "
       << summary.boards_short << " boards short";
  // The bound speaks of plans no shorter than the relaxation; a plan
  // shorter by whole boards that the relaxation fills by fractions is not
  // weighed by it.
  if (static_cast<double>(summary.boards_short) > std::ceil(lp.boards_short - 1e-6)) {
    text << ": the plan is shorter than the relaxation by whole logs' boards, so its worth "
            "does not compare with the bound.";
    return text.str();
  }
  const double gap = std::max(0.0, bound - worth);
  text << ", gap " << report::Fixed(gap, 3);
  if (std::abs(bound) > 0) text << " (" << report::Fixed(100.0 * gap / std::abs(bound), 2) << " %)";
  text << ": what sawing whole logs costs against the relaxation";
  if (!generated.converged) text << ", and what the patterns not yet made may add";
  text << ".";
  return text.str();
}

std::string SizesInNoOptionText(const PlanProblem& problem) {
  const std::vector<OrderedSize> missing = SizesInNoOption(problem);
  if (missing.empty()) return {};
  std::string sizes;
  for (const OrderedSize& size : missing) {
    if (!sizes.empty()) sizes += ", ";
    sizes += std::to_string(size.h) + "×" + std::to_string(size.w) + "×" + std::to_string(size.l);
  }
  return "No option of any yard diameter holds " + sizes +
         " (ordered): the plan cannot saw them from these options; --generate can make patterns "
         "for them.";
}

}  // namespace millplan::plan
