#include "best/best_selection.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <tuple>

#include "engine/parallel_runner.h"
#include "layered/layered_search.h"
#include "report/option_measures.h"

namespace millplan::best {
namespace {

// What makes two options the same: their boards, by size and written place.
using RowKey = std::tuple<int32_t, int32_t, int32_t, bool>;

std::vector<RowKey> KeyOf(const report::SchemeOption& option) {
  std::vector<RowKey> key;
  key.reserve(option.boards.size());
  for (const report::PlacedBoard& board : option.boards) {
    key.emplace_back(board.row.nn_mov, board.row.topx, board.row.leftx, board.row.turn);
  }
  std::sort(key.begin(), key.end());
  return key;
}

struct Candidate {
  const report::SchemeOption* scheme = nullptr;
  double value = 0.0;
  Source source = Source::kRules;
  int32_t from_d_main = 0;
  double from_kerf = 0.0;
};

// The option as it lands at diameter `d_main` and rank `vers`.
report::SchemeOption Relabel(const report::SchemeOption& option, int32_t d_main, int32_t vers) {
  report::SchemeOption relabelled = option;
  relabelled.vers = vers;
  for (report::PlacedBoard& board : relabelled.boards) {
    board.row.d_main = 2 * d_main;  // rows carry the diameter in half-millimetres
    board.row.vers = vers;
  }
  return relabelled;
}

void AddSearched(std::vector<Candidate>& candidates, const std::vector<report::SchemeOption>& found,
                 Source source, const DiameterJob& job, const TaskRow& task, double kerf) {
  for (const report::SchemeOption& option : found) {
    candidates.push_back(
        {&option, report::MeasureOption(option, job, task).value, source, job.d_main, kerf});
  }
}

void AddCarried(std::vector<Candidate>& candidates, const BestDiameter& from, int32_t d_main) {
  if (from.job.d_main > d_main) return;
  for (const BestOption& option : from.options) {
    candidates.push_back(
        {&option.scheme, option.value, Source::kCarried, option.from_d_main, option.from_kerf});
  }
}

}  // namespace

std::vector<BestDiameter> SelectBestOptions(const std::vector<DiameterCandidates>& diameters,
                                            const report::CheckRules& rules, const TaskRow& task,
                                            int32_t depth, const std::vector<CarriedSet>& thicker) {
  std::vector<BestDiameter> chosen;
  chosen.reserve(diameters.size());
  for (const DiameterCandidates& here : diameters) {
    const DiameterJob& job = here.job;
    std::vector<Candidate> candidates;
    AddSearched(candidates, here.rules, Source::kRules, job, task, rules.kerf);
    AddSearched(candidates, here.wider, Source::kWider, job, task, rules.kerf);
    AddSearched(candidates, here.layered, Source::kLayered, job, task, rules.kerf);
    for (auto below = chosen.rbegin(); below != chosen.rend(); ++below) {
      AddCarried(candidates, *below, job.d_main);
    }
    for (const CarriedSet& set : thicker) {
      for (auto below = set.rbegin(); below != set.rend(); ++below) {
        AddCarried(candidates, *below, job.d_main);
      }
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.value > b.value; });

    BestDiameter& best = chosen.emplace_back();
    best.job = job;
    for (const Candidate& c : candidates) {
      if (c.source == Source::kRules) best.rules_value = std::max(best.rules_value, c.value);
    }
    std::set<std::vector<RowKey>> taken;
    for (const Candidate& c : candidates) {
      if (static_cast<int32_t>(best.options.size()) >= depth) break;
      if (taken.count(KeyOf(*c.scheme)) > 0) continue;
      const int32_t vers = static_cast<int32_t>(best.options.size());
      report::SchemeOption scheme = Relabel(*c.scheme, job.d_main, vers);
      // Every option must fit this log under this column's rules: a carried
      // one may not, and the searches' own options fail now and then.
      if (!report::CheckOptionFully(scheme, job, rules).empty()) continue;
      taken.insert(KeyOf(scheme));
      best.options.push_back({std::move(scheme), c.value, c.source, c.from_d_main, c.from_kerf});
    }
    // The family searched is the layered one and the options found: a sound
    // option outside the layered family counts with its own value.
    if (here.layered_bound >= 0.0) {
      best.bound =
          std::max(here.layered_bound, best.options.empty() ? 0.0 : best.options.front().value);
      best.pairs_searched = here.layered_stats.pairs_searched;
      best.pairs_closed = here.layered_stats.closed;
    }
  }
  return chosen;
}

// The band saw's rows: `topx` twice the upper edge, `leftx` twice the left
// edge, `turn` set for a board whose width stands vertical. Every edge lies on
// the half-millimetre grid, so nothing is cut off.
report::SchemeOption LayeredScheme(const layered::LayeredPattern& pattern, int32_t d_main) {
  report::SchemeOption option;
  for (const layered::LayeredBoard& board : pattern.boards) {
    const int32_t up = board.upright ? board.size.w : board.size.h;
    MovingRow row;
    row.nn = static_cast<int32_t>(option.boards.size()) + 1;
    row.nn_mov = board.size.nn;
    row.d_main = 2 * d_main;
    row.topx = static_cast<int32_t>(std::lround(2 * (board.bottom + up)));
    row.leftx = static_cast<int32_t>(std::lround(2 * board.left));
    row.turn = board.upright;
    option.boards.push_back(
        {row, board.size, report::PlaceBoard(Method::kBand, row, board.size.h, board.size.w)});
  }
  return option;
}

std::map<int32_t, std::string> AddLayeredSearch(std::vector<DiameterCandidates>& candidates,
                                                const TaskContext& context, double kerf,
                                                int32_t threads, const LayeredSearch& search,
                                                const std::function<void(int32_t d_main)>& done) {
  std::vector<int32_t> d_mains;
  for (const DiameterCandidates& here : candidates) d_mains.push_back(here.job.d_main);
  std::map<int32_t, std::string> failures;
  RunLargestFirst(
      d_mains, threads,
      [&](std::size_t unit, int32_t) -> UnitFailure {
        DiameterCandidates& here = candidates[unit];
        const layered::LayeredTask task{here.job, context.sizes, context.task, kerf};
        const layered::LayeredPattern pattern = search(task, &here.layered_stats);
        here.layered_bound = here.layered_stats.bound;
        if (!pattern.boards.empty()) here.layered = {LayeredScheme(pattern, here.job.d_main)};
        return std::nullopt;
      },
      [&](std::size_t unit, const UnitFailure& failure) {
        if (failure) failures[candidates[unit].job.d_main] = *failure;
        if (done) done(candidates[unit].job.d_main);
      });
  // A diameter whose layered search failed has no options, as one whose rules' search failed.
  std::erase_if(candidates, [&](const DiameterCandidates& here) {
    return failures.count(here.job.d_main) > 0;
  });
  return failures;
}

std::vector<MovingRow> BestRows(const std::vector<BestDiameter>& diameters) {
  std::vector<MovingRow> rows;
  for (const BestDiameter& diameter : diameters) {
    for (const BestOption& option : diameter.options) {
      for (const report::PlacedBoard& board : option.scheme.boards) {
        rows.push_back(board.row);
        rows.back().nn = static_cast<int32_t>(rows.size());
      }
    }
  }
  return rows;
}

std::vector<DiameterCandidates> GroupCandidates(Method method, const TaskContext& context,
                                                const std::vector<DiameterJob>& jobs,
                                                const std::vector<MovingRow>& rules,
                                                const std::vector<MovingRow>& wider) {
  const report::TaskSchemes rules_schemes =
      report::GroupTaskSchemes(method, context, context.sizes, rules);
  const report::TaskSchemes wider_schemes =
      report::GroupTaskSchemes(method, context, context.sizes, wider);
  auto options_of = [](const report::TaskSchemes& schemes, int32_t d_main) {
    for (const report::DiameterSchemes& diameter : schemes.diameters) {
      if (diameter.job.d_main == d_main) return diameter.options;
    }
    return std::vector<report::SchemeOption>{};
  };
  std::vector<DiameterCandidates> candidates;
  for (const DiameterJob& job : jobs) {
    candidates.push_back(
        {job, options_of(rules_schemes, job.d_main), options_of(wider_schemes, job.d_main)});
  }
  return candidates;
}

report::TaskSchemes BestSchemes(Method method, const TaskRow& task,
                                const std::vector<BestDiameter>& diameters) {
  report::TaskSchemes schemes;
  schemes.method = method;
  schemes.task = task;
  for (const BestDiameter& diameter : diameters) {
    if (diameter.options.empty()) continue;
    report::DiameterSchemes& entry = schemes.diameters.emplace_back();
    entry.job = diameter.job;
    for (const BestOption& option : diameter.options) entry.options.push_back(option.scheme);
  }
  return schemes;
}

}  // namespace millplan::best
