// The band saw against a published yardstick: the International 1/4-inch log
// rule, on exactly its assumptions (bench/tasks/log_rule_task.json: 27 mm
// boards, kerf 6, widths 4 to 12 inches in 2-inch steps, lengths 8 to 16 feet,
// price 1 per m³, a 16-foot log tapering 2 inches). For a 16-foot log the rule
// tallies 0.796 D² - 1.375 D - 1.23 board feet, D the small end in inches.
// The rule counts nominal 1-inch boards: a board of W inches by L feet is
// W × L / 12 board feet, whatever its sawn thickness; the options' boards are
// counted so (their 27 mm is the inch and its allowance), never by their m³.
// Per diameter: the rules' best sound option and the best-value mode's best
// against the rule's tally, the mode against the rules and against its bound,
// and the mode's time against the rules' (one diameter alone, one worker);
// then both over the whole task (100 to 700 mm) on `--threads` workers.
//
//   log_rule_bench [--lafet] [--threads N] [--from MM] [--to MM] [TASK.json]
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

constexpr double kMmPerInch = 25.4;
constexpr double kMmPerFoot = 304.8;

double RuleBoardFeet(int32_t d_main) {
  const double d = d_main / kMmPerInch;
  return 0.796 * d * d - 1.375 * d - 1.23;
}

// The option's boards as the rule tallies them: width in inches × length in feet / 12.
double TallyBoardFeet(const report::SchemeOption& option) {
  double feet = 0.0;
  for (const report::PlacedBoard& board : option.boards) {
    feet += (board.size.w / kMmPerInch) * (board.size.l / kMmPerFoot) / 12.0;
  }
  return feet;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The rules' best option that passes the full check, per diameter: its
// value and its tally in board feet.
struct Sound {
  double value = 0.0;
  double board_feet = 0.0;
};

std::vector<Sound> RulesSoundBest(TaskContext& context, const std::vector<DiameterJob>& jobs,
                                  const best::PassRows& exact) {
  const std::vector<best::BestDiameter> chosen =
      best::SelectBestOptions(best::GroupCandidates(Method::kBand, context, jobs, exact.rows, {}),
                              best::RunRules(Method::kBand, context), context.task, 1, {});
  std::vector<Sound> sound;
  for (const best::BestDiameter& d : chosen) {
    if (d.options.empty()) {
      sound.push_back({});
    } else {
      sound.push_back({d.options.front().value, TallyBoardFeet(d.options.front().scheme)});
    }
  }
  return sound;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

const char* SourceName(best::Source source) {
  switch (source) {
    case best::Source::kRules:
      return "rules";
    case best::Source::kWider:
      return "wider";
    case best::Source::kLayered:
      return "layered";
    case best::Source::kCarried:
      return "carried";
  }
  return "?";
}

}  // namespace
}  // namespace millplan

int main(int argc, char** argv) {
  using namespace millplan;
  bool lafet = false;
  int32_t threads = 2, from = 150, to = 700;
  std::string task_path = std::string(MILLPLAN_SOURCE_DIR) + "/bench/tasks/log_rule_task.json";
  for (int i = 1; i < argc; ++i) {
    const auto number = [&] { return static_cast<int32_t>(std::strtol(argv[++i], nullptr, 10)); };
    if (std::strcmp(argv[i], "--lafet") == 0) {
      lafet = true;
    } else if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
      threads = number();
    } else if (std::strcmp(argv[i], "--from") == 0 && i + 1 < argc) {
      from = number();
    } else if (std::strcmp(argv[i], "--to") == 0 && i + 1 < argc) {
      to = number();
    } else {
      task_path = argv[i];
    }
  }
  testing::TaskFixture fixture(task_path, BandVariant());
  TaskContext& context = fixture.context();
  context.lafet = lafet;
  const std::vector<DiameterJob> all =
      PrepareRun(BandVariant(), context, MissingDiameters::kInTheRun).jobs();

  std::printf("band saw%s, kerf %.1f, %d options\n", lafet ? " lafet" : "", context.w_cutt,
              context.depth);
  std::printf(
      "   d  rule bf  rules/rule  best/rule  best/rules  best/bound  from     time ratio\n");
  std::vector<double> of_bound, of_rule;
  int32_t below_rule = 0;
  for (const DiameterJob& job : all) {
    if (job.d_main < from || job.d_main > to) continue;
    const std::vector<DiameterJob> one = {job};
    const auto rules_start = std::chrono::steady_clock::now();
    const best::PassRows exact = best::RunSearchPass(context, Method::kBand, one, 1);
    const double rules_seconds = Seconds(rules_start);
    const Sound rules = RulesSoundBest(context, one, exact).front();
    const auto best_start = std::chrono::steady_clock::now();
    const best::BestModeRun run = best::RunBestMode(context, Method::kBand, one, 1);
    const double best_seconds = Seconds(best_start);
    if (run.diameters.empty() || run.diameters.front().options.empty()) {
      std::printf("%4d  no option\n", job.d_main);
      continue;
    }
    const best::BestDiameter& d = run.diameters.front();
    const double value = d.options.front().value;
    const double tally = TallyBoardFeet(d.options.front().scheme);
    const double rule = RuleBoardFeet(job.d_main);
    of_bound.push_back(value / d.bound);
    of_rule.push_back(tally / rule);
    if (tally < rule) ++below_rule;
    std::printf("%4d  %7.1f  %10.3f  %9.3f  %10.3f  %10.4f  %-7s %8.1fx\n", job.d_main, rule,
                rules.board_feet / rule, tally / rule, rules.value > 0 ? value / rules.value : 0.0,
                value / d.bound, SourceName(d.options.front().source),
                best_seconds / rules_seconds);
    std::fflush(stdout);
  }
  if (!of_bound.empty()) {
    std::printf(
        "best/rule lowest %.3f, median %.3f, highest %.3f, below the rule at %d of %zu "
        "diameters; best/bound lowest %.4f, median %.4f\n",
        *std::min_element(of_rule.begin(), of_rule.end()), Median(of_rule),
        *std::max_element(of_rule.begin(), of_rule.end()), below_rule, of_rule.size(),
        *std::min_element(of_bound.begin(), of_bound.end()), Median(of_bound));
  }

  const auto rules_start = std::chrono::steady_clock::now();
  best::RunSearchPass(context, Method::kBand, all, threads);
  const double rules_seconds = Seconds(rules_start);
  const auto best_start = std::chrono::steady_clock::now();
  best::RunBestMode(context, Method::kBand, all, threads);
  const double best_seconds = Seconds(best_start);
  std::printf("whole task %d-%d mm on %d workers: rules %.2f s, best-value mode %.2f s = %.1fx\n",
              all.empty() ? 0 : all.front().d_main, all.empty() ? 0 : all.back().d_main, threads,
              rules_seconds, best_seconds, best_seconds / rules_seconds);
  return 0;
}
