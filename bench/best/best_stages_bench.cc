// What each stage of the band saw's best-value mode costs and brings, per
// diameter: the rules' search, the wider pass (kBandWiderFactor times the
// options) and the layered search with its bound, each on one worker, CPU
// time against the rules' search; the best sound option of the rules alone,
// with the layered search, and with both (the wider pass's own gain is what
// it adds over the other two); best / bound.
//
//   best_stages_bench [--lists N | --list SEED] [--from MM] [--to MM] [--step MM] [--lafet]
//                     [--exact] [TASK.json ...]
//
// With --exact a line per diameter instead, for comparing two builds: the
// list, the diameter, the best sound option and the bound to the last digit,
// the pairs searched, closed or open, and the layered search's CPU seconds.
//
// Without tasks: the demo, the field report's lumber list
// (bench/tasks/lumber_task.json), the log rule's list and N (default 6)
// generated lumber lists (tests/bandsaw/lumber_lists.h), every 50 mm from 100
// to 700 mm; with --list only the generated list of that seed (a whole
// process to time on its own).
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "best/best_search.h"
#include "best/best_selection.h"
#include "engine/run_preparation.h"
#include "launch/program_variant.h"
#include "tests/bandsaw/lumber_lists.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

struct Options {
  int32_t lists = 6;
  int32_t list = 0;  // --list: only this generated list
  int32_t from = 100, to = 700, step = 50;
  bool lafet = false;
  bool exact = false;
  std::vector<std::string> tasks;
};

// The most valuable sound option of `candidates` (one diameter), 0 when none.
double BestValue(const best::DiameterCandidates& candidates, const TaskContext& context) {
  const std::vector<best::BestDiameter> chosen = best::SelectBestOptions(
      {candidates}, best::RunRules(Method::kBand, context), context.task, 1, {});
  return chosen.front().options.empty() ? 0.0 : chosen.front().options.front().value;
}

struct Totals {
  int32_t diameters = 0, wider_gains = 0;
  double rules = 0, with_layered = 0, with_all = 0;
  double rules_s = 0, wider_s = 0, layered_s = 0;
  std::vector<double> of_bound;
  double lowest_of_bound_from_250 = 1.0;  // best / bound at 250 mm and more
  int32_t open = 0;                       // diameters whose search stopped with pairs open
};

void BenchDiameter(const std::string& name, TaskContext& context, const DiameterJob& job,
                   bool exact_lines, Totals& totals) {
  const std::vector<DiameterJob> one = {job};
  double start = CpuSeconds();
  const best::PassRows exact = best::RunSearchPass(context, Method::kBand, one, 1);
  const double rules_s = CpuSeconds() - start;

  const int32_t depth = context.depth;
  context.depth =
      ContextDepth(Method::kBand,
                   best::WiderOptions(Method::kBand, best::OptionsSetting(Method::kBand, context)));
  start = CpuSeconds();
  const best::PassRows wider = best::RunSearchPass(context, Method::kBand, one, 1);
  const double wider_s = CpuSeconds() - start;
  context.depth = depth;

  std::vector<best::DiameterCandidates> candidates =
      best::GroupCandidates(Method::kBand, context, one, exact.rows, {});
  const double rules = BestValue(candidates.front(), context);
  start = CpuSeconds();
  best::AddLayeredSearch(candidates, context, context.w_cutt, 1);
  const double layered_s = CpuSeconds() - start;
  const double with_layered = BestValue(candidates.front(), context);
  candidates.front().wider =
      best::GroupCandidates(Method::kBand, context, one, wider.rows, {}).front().rules;
  const double with_all = BestValue(candidates.front(), context);
  const double bound = std::max(candidates.front().layered_bound, with_all);

  const double floor_s = 1e-4;  // a clock tick's worth, so that ratios stay finite
  const double gain = with_layered > 0 ? with_all / with_layered - 1 : 0.0;
  const layered::LayeredSearchStats& stats = candidates.front().layered_stats;
  if (exact_lines) {
    std::printf("%s %d %.17g %.17g %d %s %.3f\n", name.c_str(), job.d_main, with_all, bound,
                stats.pairs_searched, stats.closed ? "closed" : "open", layered_s);
  } else {
    std::printf(
        "%4d  %8.4f  %8.1fx  %8.1fx  %8.3f  %9.4f  %9.4f  %9.4f  %+8.3f%%  %8.4f  %8.4f  "
        "%6.3f%%  %6d  %s\n",
        job.d_main, rules_s, wider_s / std::max(rules_s, floor_s),
        layered_s / std::max(rules_s, floor_s), layered_s, rules, with_layered, with_all,
        100 * gain, bound, bound > 0 ? with_all / bound : 0.0,
        bound > 0 ? 100 * (1 - with_all / bound) : 0.0, stats.pairs_searched,
        stats.closed ? "closed" : "open");
  }
  std::fflush(stdout);
  ++totals.diameters;
  if (with_all > with_layered + 1e-9) ++totals.wider_gains;
  totals.rules += rules;
  totals.with_layered += with_layered;
  totals.with_all += with_all;
  totals.rules_s += rules_s;
  totals.wider_s += wider_s;
  totals.layered_s += layered_s;
  if (bound > 0) totals.of_bound.push_back(with_all / bound);
  if (bound > 0 && job.d_main >= 250) {
    totals.lowest_of_bound_from_250 = std::min(totals.lowest_of_bound_from_250, with_all / bound);
  }
  if (!stats.closed) ++totals.open;
}

void BenchTask(const std::string& name, TaskContext& context, const Options& options) {
  if (options.exact) {
    std::string list = name;
    std::replace(list.begin(), list.end(), ' ', '_');
    Totals totals;
    for (int32_t d = options.from; d <= options.to; d += options.step) {
      if (const std::optional<DiameterJob> job = MakeDiameterJob(context, d)) {
        BenchDiameter(list, context, *job, true, totals);
      }
    }
    return;
  }
  std::printf("%s: %zu sizes, kerf %.1f, %d options%s\n", name.c_str(), context.sizes.size(),
              context.w_cutt, context.depth, context.lafet ? ", lafet" : "");
  std::printf(
      "   d  rules CPU s  wider  layered  layered s  rules val  +layered   +wider   "
      "wider adds     bound  best/bound    gap   pairs  pairs\n");
  Totals totals;
  for (int32_t d = options.from; d <= options.to; d += options.step) {
    if (const std::optional<DiameterJob> job = MakeDiameterJob(context, d)) {
      BenchDiameter(name, context, *job, false, totals);
    }
  }
  if (totals.diameters == 0) return;
  std::sort(totals.of_bound.begin(), totals.of_bound.end());
  std::printf(
      "  total: rules %.4f, +layered %.4f (%+.3f%%), +wider %.4f (%+.3f%%), wider gains at "
      "%d of %d; CPU s rules %.3f, wider %.3f (%.1fx), layered %.3f (%.1fx); best/bound "
      "median %.4f\n",
      totals.rules, totals.with_layered, 100 * (totals.with_layered / totals.rules - 1),
      totals.with_all, 100 * (totals.with_all / totals.with_layered - 1), totals.wider_gains,
      totals.diameters, totals.rules_s, totals.wider_s, totals.wider_s / totals.rules_s,
      totals.layered_s, totals.layered_s / totals.rules_s,
      totals.of_bound.empty() ? 0.0 : totals.of_bound[totals.of_bound.size() / 2]);
  const double mode_s = totals.rules_s + totals.wider_s + totals.layered_s;
  std::printf(
      "  best-value mode CPU s %.3f (%.0fx the rules); best/bound lowest at 250 mm and more "
      "%.4f; searches left pairs open at %d diameters\n\n",
      mode_s, mode_s / std::max(totals.rules_s, 1e-4), totals.lowest_of_bound_from_250,
      totals.open);
}

}  // namespace
}  // namespace millplan

int main(int argc, char** argv) {
  using namespace millplan;
  Options options;
  for (int i = 1; i < argc; ++i) {
    const auto number = [&] { return static_cast<int32_t>(std::strtol(argv[++i], nullptr, 10)); };
    if (std::strcmp(argv[i], "--lists") == 0 && i + 1 < argc) {
      options.lists = number();
    } else if (std::strcmp(argv[i], "--list") == 0 && i + 1 < argc) {
      options.list = number();
    } else if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) {
      options.from = number();
    } else if (std::strcmp(argv[i], "--to") == 0 && i + 1 < argc) {
      options.to = number();
    } else if (std::strcmp(argv[i], "--step") == 0 && i + 1 < argc) {
      options.step = std::max(1, number());
    } else if (std::strcmp(argv[i], "--lafet") == 0) {
      options.lafet = true;
    } else if (std::strcmp(argv[i], "--exact") == 0) {
      options.exact = true;
    } else {
      options.tasks.push_back(argv[i]);
    }
  }
  const bool defaults = options.tasks.empty();
  if (defaults && options.list == 0) {
    for (const char* task : {"/demo/demo_task.json", "/bench/tasks/lumber_task.json",
                             "/bench/tasks/log_rule_task.json"}) {
      options.tasks.push_back(std::string(MILLPLAN_SOURCE_DIR) + task);
    }
  }
  for (const std::string& path : options.tasks) {
    testing::TaskFixture fixture(path, BandVariant());
    TaskContext& context = fixture.context();
    context.lafet = options.lafet;
    PrepareRunContext(BandVariant(), context);
    BenchTask(path.substr(path.rfind('/') + 1), context, options);
  }
  if (!defaults) return 0;
  std::vector<int32_t> diameters;
  for (int32_t d = 100; d <= 700; d += 10) diameters.push_back(d);
  for (int32_t seed = options.list > 0 ? options.list : 1;
       seed <= (options.list > 0 ? options.list : options.lists); ++seed) {
    TaskContext list =
        testing::LumberListGenerator(static_cast<uint64_t>(seed)).List(diameters, options.lafet);
    BenchTask("lumber list " + std::to_string(seed), list, options);
  }
  return 0;
}
