// Choosing the best-value options of every diameter.
//
// The rules' options are a heuristic: a larger log can earn less than a
// smaller one, a thinner saw less than a thicker one. The best-value mode
// keeps, per diameter, the `depth` most valuable distinct options that pass
// the full check of the log (report/geometry_check.h) among
//   - the rules' options (so it never earns less than the rules'
//     sound options),
//   - the options of a wider search of the same optimiser,
//   - band saws: the most valuable layered pattern (layered/layered_search.h),
//   - every option chosen for a smaller diameter of the same task (and, in a
//     comparison, for the same or a smaller diameter with a thicker kerf) that
//     passes the full check of this log, carried up with its positions unchanged.
// An option's rows stay exactly as its optimiser wrote them; only `d_main` and
// `vers` are those of the diameter and rank it lands at.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "job/diameter_job.h"
#include "launch/task_context.h"
#include "layered/layered_search.h"
#include "report/geometry_check.h"
#include "report/task_schemes.h"

namespace millplan::best {

// Where an option of the best-value mode comes from.
enum class Source {
  kRules,    // the rules' own option at this diameter
  kWider,    // the wider search at this diameter
  kLayered,  // the layered search at this diameter (band saws)
  kCarried,  // an option of a smaller diameter or a thicker kerf
};

struct BestOption {
  report::SchemeOption scheme;  // rows with this diameter's `d_main`, `vers` = rank
  double value = 0.0;           // as the report values it (price x m³)
  Source source = Source::kRules;
  int32_t from_d_main = 0;  // the diameter it was searched at, mm
  double from_kerf = 0.0;   // the kerf it was searched with, mm
};

struct BestDiameter {
  DiameterJob job;
  double rules_value = 0.0;         // the rules' best option as written (0: none)
  std::vector<BestOption> options;  // best first, at most `depth`
  // Band saws: at least the value of every pattern the mode searched, the
  // layered family and the options found (0: no bound, the radial method).
  double bound = 0.0;
  // Band saws: pairs of cuts the layered search packed in full, and whether
  // it closed them all (or came within a thousandth of its bound).
  int32_t pairs_searched = 0;
  bool pairs_closed = false;
};

// One diameter's options from the two searches, each as its optimiser wrote them.
struct DiameterCandidates {
  DiameterJob job;
  std::vector<report::SchemeOption> rules;  // the rules' options: the optimiser at the task's depth
  std::vector<report::SchemeOption> wider;  // the same optimiser keeping more options
  std::vector<report::SchemeOption> layered{};  // band saws: the layered search's best, if any
  double layered_bound = -1.0;  // band saws: the layered family's bound (negative: none)
  layered::LayeredSearchStats layered_stats{};  // band saws: what the layered search proved
};

// The options searched with a thicker kerf, per diameter, to carry over.
using CarriedSet = std::vector<BestDiameter>;

// Per diameter, ascending: the best `depth` distinct options. `rules` are the
// column's (the kerf and variant the full check holds carried options to);
// `thicker` holds the best options of the same task with thicker kerfs, any
// diameters. Ties keep the earlier candidate: the rules', wider, then carried from
// the nearest smaller diameter first. Layered, after wider.
std::vector<BestDiameter> SelectBestOptions(const std::vector<DiameterCandidates>& diameters,
                                            const report::CheckRules& rules, const TaskRow& task,
                                            int32_t depth, const std::vector<CarriedSet>& thicker);

// A layered pattern as the band saw's rows at diameter `d_main`, `vers` 0.
report::SchemeOption LayeredScheme(const layered::LayeredPattern& pattern, int32_t d_main);

// The layered search of one diameter with its bound (layered::SearchLayered).
using LayeredSearch = std::function<layered::LayeredPattern(const layered::LayeredTask& task,
                                                            layered::LayeredSearchStats* stats)>;

// Band saws: the layered search and its bound at every diameter of
// `candidates`, on `threads` workers, with the task's sizes and `kerf`. A
// diameter whose search failed is taken out of `candidates` and returned:
// diameter (mm) -> why it has no options. `done` is called on the calling
// thread as each diameter's search ends.
std::map<int32_t, std::string> AddLayeredSearch(
    std::vector<DiameterCandidates>& candidates, const TaskContext& context, double kerf,
    int32_t threads, const LayeredSearch& search = layered::SearchLayered,
    const std::function<void(int32_t d_main)>& done = {});

// The options of `diameters` as rows, by diameter, rank and board.
std::vector<MovingRow> BestRows(const std::vector<BestDiameter>& diameters);

// The schemes of `rows` grouped per diameter into candidates: `rules` and
// `wider` rows are each ordered by diameter, `vers` and `nn`.
std::vector<DiameterCandidates> GroupCandidates(Method method, const TaskContext& context,
                                                const std::vector<DiameterJob>& jobs,
                                                const std::vector<MovingRow>& rules,
                                                const std::vector<MovingRow>& wider);

// The same options as the report sees them, for pictures, checks and plans.
report::TaskSchemes BestSchemes(Method method, const TaskRow& task,
                                const std::vector<BestDiameter>& diameters);

}  // namespace millplan::best
