// The best-value mode against the exact rules, per variant of both methods:
// the total value over the diameters (the best option of each), the largest
// gain at one diameter, the drops (a diameter earning less than a smaller one)
// before and after, where the best options come from (wider search, layered
// search for band saws, smaller logs) and the time of the whole mode against
// the exact search.
//
//   best_bench [--factors 0,2,4,8] [--threads N] [TASK.json ...]
//
// Without tasks: the demo task and bench/tasks/large_task_600.json. Each
// factor is one wider search (factor x the task's options, at most 99); 1 is
// no wider search, 0 (the default) the mode's own choice per method.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "best/best_search.h"
#include "best/best_selection.h"
#include "engine/run_preparation.h"
#include "launch/program_variant.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

struct VariantCase {
  const char* name;
  const ProgramVariant& program;
  bool flag;  // lafet or board_center
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Diameters earning less than some smaller diameter.
int32_t Drops(const std::vector<double>& values) {
  int32_t drops = 0;
  double highest = 0.0;
  for (const double value : values) {
    if (value < highest - 1e-9) ++drops;
    highest = std::max(highest, value);
  }
  return drops;
}

void BenchVariant(const std::string& task_path, const VariantCase& v,
                  const std::vector<int32_t>& factors, int32_t threads) {
  testing::TaskFixture fixture(task_path, v.program);
  TaskContext& context = fixture.context();
  const Method method = v.program.method;
  (method == Method::kBand ? context.lafet : context.board_center) = v.flag;
  const std::vector<DiameterJob> jobs =
      PrepareRun(v.program, context, MissingDiameters::kInTheRun).jobs();
  const auto exact_start = std::chrono::steady_clock::now();
  const best::PassRows exact = best::RunSearchPass(context, method, jobs, threads);
  const double exact_seconds = Seconds(exact_start);
  const int32_t options = best::OptionsSetting(method, context);
  const int32_t depth = context.depth;
  for (const int32_t factor : factors) {
    const auto start = std::chrono::steady_clock::now();
    const int32_t wider_options =
        factor == 0 ? best::WiderOptions(method, options) : best::WiderDepth(options, factor);
    context.depth = ContextDepth(method, wider_options);
    const best::PassRows wider = wider_options > options
                                     ? best::RunSearchPass(context, method, jobs, threads)
                                     : best::PassRows{};
    context.depth = depth;
    std::vector<best::DiameterCandidates> candidates =
        best::GroupCandidates(method, context, jobs, exact.rows, wider.rows);
    if (method == Method::kBand)
      best::AddLayeredSearch(candidates, context, context.w_cutt, threads);
    const std::vector<best::BestDiameter> chosen = best::SelectBestOptions(
        candidates, best::RunRules(method, context), context.task, options, {});
    const double seconds = exact_seconds + Seconds(start);
    std::vector<double> rules_values, best_values;
    double gain = 0.0, gain_share = 0.0;
    int32_t gain_d = 0, from_wider = 0, from_layered = 0, carried = 0;
    for (const best::BestDiameter& d : chosen) {
      const double value = d.options.empty() ? 0.0 : d.options.front().value;
      rules_values.push_back(d.rules_value);
      best_values.push_back(value);
      if (value - d.rules_value > gain) {
        gain = value - d.rules_value;
        gain_share = d.rules_value > 0 ? gain / d.rules_value : 0.0;
        gain_d = d.job.d_main;
      }
      if (!d.options.empty() && d.options.front().source == best::Source::kWider) ++from_wider;
      if (!d.options.empty() && d.options.front().source == best::Source::kLayered) ++from_layered;
      if (!d.options.empty() && d.options.front().source == best::Source::kCarried) ++carried;
    }
    double rules_total = 0, best_total = 0;
    for (size_t i = 0; i < chosen.size(); ++i) {
      rules_total += rules_values[i];
      best_total += best_values[i];
    }
    std::printf(
        "%-26s %-16s x%-2d exact %8.4f best %8.4f (+%5.2f%%)  largest gain %.4f (+%.1f%%) at %d  "
        "drops %d -> %d  best from wider %d, layered %d, carried %d  time %.2f s / %.2f s = "
        "%.2fx\n",
        task_path.substr(task_path.rfind('/') + 1).c_str(), v.name, factor, rules_total, best_total,
        rules_total > 0 ? 100 * (best_total / rules_total - 1) : 0.0, gain, 100 * gain_share,
        gain_d, Drops(rules_values), Drops(best_values), from_wider, from_layered, carried, seconds,
        exact_seconds, seconds / exact_seconds);
    std::fflush(stdout);
  }
}

}  // namespace
}  // namespace millplan

int main(int argc, char** argv) {
  using namespace millplan;
  std::vector<int32_t> factors = {0};
  int32_t threads = 2;
  std::vector<std::string> tasks;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--factors") == 0 && i + 1 < argc) {
      factors.clear();
      for (const char* p = argv[++i]; *p;) {
        factors.push_back(static_cast<int32_t>(std::strtol(p, const_cast<char**>(&p), 10)));
        if (*p == ',') ++p;
      }
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = static_cast<int32_t>(std::strtol(argv[++i], nullptr, 10));
    } else {
      tasks.push_back(argv[i]);
    }
  }
  if (tasks.empty()) {
    tasks = {std::string(MILLPLAN_SOURCE_DIR) + "/demo/demo_task.json",
             std::string(MILLPLAN_SOURCE_DIR) + "/bench/tasks/large_task_600.json"};
  }
  const VariantCase variants[] = {{"band", BandVariant(), false},
                                  {"band lafet", BandVariant(), true},
                                  {"radial", RadialVariant(), false},
                                  {"radial centre", RadialVariant(), true}};
  for (const std::string& task : tasks) {
    for (const VariantCase& v : variants) BenchVariant(task, v, factors, threads);
  }
  return 0;
}
