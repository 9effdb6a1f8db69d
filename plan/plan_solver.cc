#include "plan/plan_solver.h"

#include <Cbc_C_Interface.h>
#include <Clp_C_Interface.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "plan/plan_summary.h"
#include "report/text_format.h"

namespace millplan::plan {
namespace {

// The solver stops when the incumbent is this close to the bound, in units of
// value; well below the value of the cheapest board.
constexpr double kAbsoluteGap = 1e-7;
// A stage that the time limit would start with less than this gets it anyway,
// so it can at least return the start it is given.
constexpr double kLeastStageSeconds = 0.05;

struct CbcModelDeleter {
  void operator()(Cbc_Model* model) const { Cbc_deleteModel(model); }
};
using CbcModelPtr = std::unique_ptr<Cbc_Model, CbcModelDeleter>;

// The program in column form, minimised. Columns: first every x[d][v] in
// diameter, then option order, then every s[k], then u[k] of the lines in
// `surplus_lines`.
struct MipModel {
  std::vector<CoinBigIndex> starts{0};
  std::vector<int> rows;
  std::vector<double> coefficients;
  std::vector<double> column_lower;
  std::vector<double> column_upper;
  std::vector<double> cost;
  std::vector<double> row_lower;
  std::vector<double> row_upper;
  std::vector<int> integer_columns;
  double allowable_gap = kAbsoluteGap;
  bool preprocess = true;
  std::vector<size_t> surplus_lines;  // order lines with a column of boards beyond min
  bool charges_setups = false;        // a column y[d][v] per option, after the others

  int AddRow(double lower, double upper) {
    row_lower.push_back(lower);
    row_upper.push_back(upper);
    return static_cast<int>(row_lower.size()) - 1;
  }
  void AddColumn(double lower, double upper, double column_cost,
                 const std::vector<std::pair<int, double>>& entries, bool integer) {
    if (integer) integer_columns.push_back(static_cast<int>(cost.size()));
    for (const auto& [row, coefficient] : entries) {
      rows.push_back(row);
      coefficients.push_back(coefficient);
    }
    starts.push_back(static_cast<CoinBigIndex>(rows.size()));
    column_lower.push_back(lower);
    column_upper.push_back(upper);
    cost.push_back(column_cost);
  }
};

// A row over the log columns: lower <= sum per_log[d][v] x[d][v] <= upper.
struct LogRow {
  std::vector<std::vector<double>> per_log;  // [diameter][option]
  double lower = -DBL_MAX;
  double upper = DBL_MAX;
};

// Costs of one solve: per log of each option, and per board short; and the
// rows the stage adds to the problem's own.
struct StageCosts {
  std::vector<std::vector<double>> per_log;  // [diameter][option]
  double per_board_short = 0.0;
  std::vector<LogRow> rows;
  std::optional<int64_t> most_short;  // a row sum s <= most_short when given
  // [order line] what a board beyond its min costs (its markdown at stock
  // price); empty or 0: no such column.
  std::vector<double> per_surplus_board;
  double allowable_gap = kAbsoluteGap;
  bool weighs_time = false;  // the objective or a row weighs the options' saw time
  // What the objective weighs each option's set-up at (a binary column per
  // option, as ChargesSetups adds); 0: set-ups weigh nothing.
  double per_setup = 0.0;
};

// Whether the plan weighs the saw time of its options.
bool TimeCountsIn(const PlanProblem& problem) {
  return problem.saw_hours.has_value() || problem.objective == Objective::kValuePerHour;
}

// A per-log figure of every option of the problem.
template <typename Figure>
std::vector<std::vector<double>> PerLog(const PlanProblem& problem, Figure figure) {
  std::vector<std::vector<double>> per_log;
  for (const YardDiameter& diameter : problem.diameters) {
    std::vector<double>& figures = per_log.emplace_back();
    for (const PlanOption& option : diameter.options) figures.push_back(figure(diameter, option));
  }
  return per_log;
}

// Above the widest spread of the objective between two plans (every log on
// its costliest option against every log on its cheapest, a log left counting
// 0), so one board less short outweighs anything else: filling comes first.
double ShortfallPenalty(const PlanProblem& problem,
                        const std::vector<std::vector<double>>& per_log) {
  double spread = 0.0;
  for (size_t d = 0; d < problem.diameters.size(); ++d) {
    double most = 0.0;
    double least = 0.0;
    for (const double cost : per_log[d]) {
      most = std::max(most, cost);
      least = std::min(least, cost);
    }
    spread += (most - least) * problem.diameters[d].count;
  }
  return spread + 1.0;
}

// Minimises the given per-log costs, filling the order first.
StageCosts CostsOf(const PlanProblem& problem, std::vector<std::vector<double>> per_log) {
  StageCosts costs;
  costs.per_board_short = ShortfallPenalty(problem, per_log);
  costs.per_log = std::move(per_log);
  return costs;
}

// The worth, with boards beyond an order line's min at their stock price:
// u[k] >= sum a[d][v][k] x[d][v] - min[k] costs the line's markdown each.
// The markdown of a plan lies between 0 and sum x[d][v] m[d][v], m the
// markdown of every ordered board of one log, so the objective's spread
// widens by at most the yard's logs each on its largest m, which the
// penalty per board short adds.
StageCosts WorthCosts(const PlanProblem& problem) {
  StageCosts costs =
      CostsOf(problem, PerLog(problem, [&](const YardDiameter& d, const PlanOption& o) {
                return -WorthOf(d, o, problem.objective);
              }));
  bool any = false;
  for (const OrderedSize& size : problem.order) {
    costs.per_surplus_board.push_back(SurplusMarkdown(problem, size));
    any = any || costs.per_surplus_board.back() > 0.0;
  }
  if (!any) {
    costs.per_surplus_board.clear();
    return costs;
  }
  for (const YardDiameter& diameter : problem.diameters) {
    double most = 0.0;
    for (const PlanOption& option : diameter.options) {
      double markdown = 0.0;
      for (size_t k = 0; k < problem.order.size(); ++k) {
        markdown += costs.per_surplus_board[k] * BoardsOf(option, problem.order[k]);
      }
      most = std::max(most, markdown);
    }
    costs.per_board_short += most * diameter.count;
  }
  return costs;
}

StageCosts LogCountCosts(const PlanProblem& problem) {
  return CostsOf(problem,
                 PerLog(problem, [](const YardDiameter&, const PlanOption&) { return 1.0; }));
}

double OptionHours(const PlanOption& option) { return option.seconds / 3600.0; }

// The fewest boards short, nothing else: a whole number, so the search may
// stop once its bound is within one board of the plan.
StageCosts FillCosts(const PlanProblem& problem) {
  StageCosts costs;
  costs.per_log = PerLog(problem, [](const YardDiameter&, const PlanOption&) { return 0.0; });
  costs.per_board_short = 1.0;
  costs.allowable_gap = 1.0 - 1e-6;
  return costs;
}

// The costs with the boards short held to `least` in place of the penalty: the
// second stage after the fill, whose bound then speaks of worth alone.
StageCosts WithinShortfall(StageCosts costs, int64_t least) {
  costs.per_board_short = 0.0;
  costs.most_short = least;
  return costs;
}

// Each option's saw time per log, seconds.
std::vector<std::vector<double>> SecondsPerLog(const PlanProblem& problem) {
  return PerLog(problem,
                [](const YardDiameter&, const PlanOption& option) { return option.seconds; });
}

StageCosts SawTimeCosts(const PlanProblem& problem) {
  StageCosts costs = CostsOf(problem, SecondsPerLog(problem));
  costs.weighs_time = true;
  return costs;
}

// The value less `rate` per saw-hour: positive for options that earn more
// per hour than the rate.
std::vector<std::vector<double>> ValueOverRate(const PlanProblem& problem, double rate) {
  return PerLog(problem, [rate](const YardDiameter&, const PlanOption& option) {
    return option.value - rate * OptionHours(option);
  });
}

std::vector<std::vector<double>> Negated(std::vector<std::vector<double>> figures) {
  for (std::vector<double>& row : figures) {
    for (double& figure : row) figure = -figure;
  }
  return figures;
}

// The problem's saw-hours: the logs' saw time within them.
std::optional<LogRow> CapacityRow(const PlanProblem& problem) {
  if (!problem.saw_hours) return std::nullopt;
  return LogRow{SecondsPerLog(problem), -DBL_MAX, SawSecondsAvailable(problem)};
}

// Whether the plan charges a set-up per option sawn: a binary column y[d][v]
// per option, x[d][v] <= count[d] y[d][v], and setup_seconds y[d][v] in the
// capacity row.
bool ChargesSetups(const PlanProblem& problem) {
  return problem.saw_hours.has_value() && problem.setup_seconds > 0.0;
}

MipModel BuildModel(const PlanProblem& problem, StageCosts costs) {
  if (std::optional<LogRow> capacity = CapacityRow(problem)) costs.rows.push_back(*capacity);
  MipModel model;
  std::vector<int> diameter_rows;
  for (const YardDiameter& diameter : problem.diameters) {
    diameter_rows.push_back(model.AddRow(-DBL_MAX, diameter.count));
  }
  std::vector<int> fill_rows;
  std::vector<std::optional<int>> cap_rows;
  std::vector<std::optional<int>> surplus_rows;
  for (size_t k = 0; k < problem.order.size(); ++k) {
    const OrderedSize& size = problem.order[k];
    fill_rows.push_back(model.AddRow(size.min, DBL_MAX));
    cap_rows.push_back(size.max ? std::optional<int>(model.AddRow(-DBL_MAX, *size.max))
                                : std::nullopt);
    const bool surplus = k < costs.per_surplus_board.size() && costs.per_surplus_board[k] > 0.0;
    surplus_rows.push_back(surplus ? std::optional<int>(model.AddRow(-DBL_MAX, size.min))
                                   : std::nullopt);
    if (surplus) model.surplus_lines.push_back(k);
  }
  std::vector<int> log_rows;
  for (const LogRow& row : costs.rows) log_rows.push_back(model.AddRow(row.lower, row.upper));
  // The capacity row is the last of the rows, CapacityRow's.
  const bool capacity_setups = ChargesSetups(problem);
  const bool setups = capacity_setups || costs.per_setup > 0.0;
  std::vector<int> link_rows;
  std::optional<int> short_row;
  if (costs.most_short) short_row = model.AddRow(-DBL_MAX, static_cast<double>(*costs.most_short));
  model.allowable_gap = costs.allowable_gap;
  // CBC 2.10's preprocessing has returned a plan worth 0.80 as optimal on a
  // three-option yard held to hours whose best plan is worth 1.72 (seed 63 of
  // the brute-force test); without it the search is sound. Programs that weigh
  // saw time go without it.
  model.preprocess =
      !(costs.weighs_time || problem.saw_hours || problem.objective == Objective::kValuePerHour);

  for (size_t d = 0; d < problem.diameters.size(); ++d) {
    const YardDiameter& diameter = problem.diameters[d];
    for (size_t v = 0; v < diameter.options.size(); ++v) {
      std::vector<std::pair<int, double>> entries{{diameter_rows[d], 1.0}};
      for (size_t k = 0; k < problem.order.size(); ++k) {
        const int32_t boards = BoardsOf(diameter.options[v], problem.order[k]);
        if (boards == 0) continue;
        entries.emplace_back(fill_rows[k], boards);
        if (cap_rows[k]) entries.emplace_back(*cap_rows[k], boards);
        if (surplus_rows[k]) entries.emplace_back(*surplus_rows[k], boards);
      }
      for (size_t r = 0; r < costs.rows.size(); ++r) {
        if (costs.rows[r].per_log[d][v] != 0.0) {
          entries.emplace_back(log_rows[r], costs.rows[r].per_log[d][v]);
        }
      }
      if (setups) {
        link_rows.push_back(model.AddRow(-DBL_MAX, 0.0));
        entries.emplace_back(link_rows.back(), 1.0);
      }
      model.AddColumn(0.0, diameter.count, costs.per_log[d][v], entries, true);
    }
  }
  for (size_t k = 0; k < problem.order.size(); ++k) {
    // Whole boards short: with whole logs the optimum has them anyway, and an
    // objective of whole numbers lets the solver prune by whole steps.
    std::vector<std::pair<int, double>> entries{{fill_rows[k], 1.0}};
    if (short_row) entries.emplace_back(*short_row, 1.0);
    model.AddColumn(0.0, problem.order[k].min, costs.per_board_short, entries, true);
  }
  for (const size_t k : model.surplus_lines) {
    model.AddColumn(0.0, DBL_MAX, costs.per_surplus_board[k], {{*surplus_rows[k], -1.0}}, true);
  }
  if (setups) {
    size_t link = 0;
    for (const YardDiameter& diameter : problem.diameters) {
      for (size_t v = 0; v < diameter.options.size(); ++v) {
        std::vector<std::pair<int, double>> entries{
            {link_rows[link++], -static_cast<double>(diameter.count)}};
        if (capacity_setups) entries.emplace_back(log_rows.back(), problem.setup_seconds);
        model.AddColumn(0.0, 1.0, costs.per_setup, entries, true);
      }
    }
    model.charges_setups = true;
  }
  return model;
}

size_t LogColumnCount(const PlanProblem& problem) {
  size_t count = 0;
  for (const YardDiameter& diameter : problem.diameters) count += diameter.options.size();
  return count;
}

PlanLogs LogsFromColumns(const PlanProblem& problem, const double* columns) {
  PlanLogs logs;
  size_t column = 0;
  for (const YardDiameter& diameter : problem.diameters) {
    std::vector<int32_t>& per_option = logs.emplace_back();
    for (size_t v = 0; v < diameter.options.size(); ++v) {
      per_option.push_back(static_cast<int32_t>(std::lround(columns[column++])));
    }
  }
  return logs;
}

struct StageResult {
  SolveStage stage;
  PlanLogs logs;
};

// The largest of a figure over every option of the problem.
template <typename Figure>
double Largest(const PlanProblem& problem, Figure figure) {
  double largest = 0.0;
  for (const YardDiameter& diameter : problem.diameters) {
    for (const PlanOption& option : diameter.options) {
      largest = std::max(largest, std::abs(figure(diameter, option)));
    }
  }
  return largest;
}

// A figure of any size in three significant digits: "2.78e+296".
std::string Rough(double figure) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", figure);
  return text;
}

// Why a solve ended without a plan, and what to do, in words: the solve, how
// it ended, and the figure of the program most likely to blame.
std::string NoPlanMessage(const PlanProblem& problem, const std::string& stage, bool time_out,
                          bool abandoned) {
  const std::string solve = "the solve \"" + stage + "\"";
  if (time_out) {
    return "the solver (CBC) found no plan in " + solve +
           " before the time limit ran out: give a longer --time-limit (0: none)";
  }
  const std::string message =
      abandoned ? "the solver (CBC) gave up " + solve + " on numerical trouble, without a plan"
                : "the solver (CBC) ended " + solve + " without a plan";
  // Within the bounds of the inputs the program stays well scaled; far beyond
  // a day a log, the saw-time row spans more than a double resolves.
  constexpr double kSecondsInADay = 86400.0;
  const double longest =
      Largest(problem, [](const YardDiameter&, const PlanOption& o) { return o.seconds; });
  if (TimeCountsIn(problem) && !(longest <= kSecondsInADay)) {
    return message + ": an option's saw time per log reaches " + Rough(longest / 3600.0) +
           " h, which no shift holds; check the saw settings (--saw, --saw-file) and plan again";
  }
  const double worth = Largest(problem, [&](const YardDiameter& d, const PlanOption& o) {
    return WorthOf(d, o, problem.objective);
  });
  return message + ": the largest " + WorthName(problem.objective) + " of a log is " +
         Rough(worth) +
         "; check the prices of the task's sizes (mov) and the costs in the logs file, then plan "
         "again";
}

// Solves one stage, started from `start` (logs per option) when given.
StageResult SolveStageOnce(const PlanProblem& problem, const MipModel& mip, std::string name,
                           std::optional<double> seconds, const PlanLogs* start) {
  CbcModelPtr model(Cbc_newModel());
  Cbc_loadProblem(model.get(), static_cast<int>(mip.cost.size()),
                  static_cast<int>(mip.row_lower.size()), mip.starts.data(), mip.rows.data(),
                  mip.coefficients.data(), mip.column_lower.data(), mip.column_upper.data(),
                  mip.cost.data(), mip.row_lower.data(), mip.row_upper.data());
  for (int column : mip.integer_columns) Cbc_setInteger(model.get(), column);
  Cbc_setObjSense(model.get(), 1.0);
  Cbc_setLogLevel(model.get(), 0);
  Cbc_setAllowableGap(model.get(), mip.allowable_gap);
  Cbc_setAllowableFractionGap(model.get(), 0.0);
  // These programs have a relaxation within a hair of the optimum and few rows;
  // CBC's general cuts cost more time per node than they prune, its probing
  // pays. Measured on the generated yards of the plan benchmark.
  Cbc_setParameter(model.get(), "cuts", "off");
  Cbc_setParameter(model.get(), "probing", "on");
  if (!mip.preprocess) Cbc_setParameter(model.get(), "preprocess", "off");
  // Left at its default on purpose: CBC 2.10's mini branch-and-bound at a
  // fixed depth (depthMiniBab >= 0) finds the hardest yards' optimum several
  // times sooner, but aborts the process in its branching on about half of them.
  if (seconds) {
    // The limit is the planner's waiting time, not the processor time CBC counts by default.
    Cbc_setParameter(model.get(), "timeMode", "elapsed");
    Cbc_setMaximumSeconds(model.get(), std::max(*seconds, kLeastStageSeconds));
  }
  std::vector<int> start_columns;
  std::vector<double> start_values;
  if (start != nullptr) {
    int column = 0;
    for (const std::vector<int32_t>& per_option : *start) {
      for (int32_t logs : per_option) {
        start_columns.push_back(column++);
        start_values.push_back(logs);
      }
    }
    const std::vector<SizeFill> fills = SummarisePlan(problem, *start).fills;
    for (const SizeFill& fill : fills) {
      start_columns.push_back(column++);
      start_values.push_back(static_cast<double>(fill.short_by));
    }
    for (const size_t k : mip.surplus_lines) {
      start_columns.push_back(column++);
      const int64_t beyond = std::max<int64_t>(0, fills[k].planned - fills[k].wanted);
      start_values.push_back(static_cast<double>(beyond));
    }
    if (mip.charges_setups) {
      for (const std::vector<int32_t>& per_option : *start) {
        for (int32_t logs : per_option) {
          start_columns.push_back(column++);
          start_values.push_back(logs > 0 ? 1.0 : 0.0);
        }
      }
    }
    Cbc_setMIPStartI(model.get(), static_cast<int>(start_columns.size()), start_columns.data(),
                     start_values.data());
  }

  const auto began = std::chrono::steady_clock::now();
  Cbc_solve(model.get());
  StageResult result;
  result.stage.name = std::move(name);
  result.stage.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  const double* columns = Cbc_bestSolution(model.get());
  // A program solved before any search (its relaxation already integral) may
  // keep its answer only as the column solution.
  if (columns == nullptr && Cbc_isProvenOptimal(model.get())) {
    columns = Cbc_getColSolution(model.get());
  }
  if (Cbc_isAbandoned(model.get()) || columns == nullptr) {
    throw PlanSolverError(NoPlanMessage(problem, result.stage.name,
                                        Cbc_isSecondsLimitReached(model.get()) != 0,
                                        Cbc_isAbandoned(model.get()) != 0));
  }
  result.logs = LogsFromColumns(problem, columns);
  result.stage.proven_optimal = Cbc_isProvenOptimal(model.get()) != 0;
  result.stage.stopped_by_time_limit = Cbc_isSecondsLimitReached(model.get()) != 0;
  result.stage.objective = Cbc_getObjValue(model.get());
  result.stage.bound = result.stage.proven_optimal ? result.stage.objective
                                                   : Cbc_getBestPossibleObjValue(model.get());
  result.stage.gap = std::abs(result.stage.objective - result.stage.bound) /
                     std::max(std::abs(result.stage.objective), 1e-10);
  return result;
}

// CBC may end a solve given a start without any plan, the start included
// (seen with a start its preprocessing cannot map back); the solve is then
// run once more without the start.
StageResult SolveStageModel(const PlanProblem& problem, const MipModel& mip, std::string name,
                            std::optional<double> seconds, const PlanLogs* start) {
  if (start == nullptr) return SolveStageOnce(problem, mip, std::move(name), seconds, nullptr);
  try {
    return SolveStageOnce(problem, mip, name, seconds, start);
  } catch (const PlanSolverError&) {
    return SolveStageOnce(problem, mip, std::move(name), seconds, nullptr);
  }
}

int64_t LogsSawn(const PlanLogs& logs) {
  int64_t total = 0;
  for (const std::vector<int32_t>& per_option : logs) {
    for (int32_t count : per_option) total += count;
  }
  return total;
}

// Options of one diameter that give the same boards of every ordered size are
// the same to the order: of them only the worthiest (the first of equals) is
// offered to the solver, which keeps its program small and free of ties. When
// saw time counts, a less worthy one that saws faster is offered too: of
// options alike, those that no other beats in worth and time at once. A
// diameter without logs offers nothing (CBC has been seen to fail on a start
// with such fixed columns).
struct MergedOptions {
  PlanProblem problem;                      // the options offered
  std::vector<std::vector<size_t>> source;  // [d][offered option] -> option of the original
  // [d][original option] -> its offered stand-in, as worthy and as fast
  std::vector<std::vector<size_t>> offered;
};

constexpr size_t kNotOffered = static_cast<size_t>(-1);

MergedOptions MergeAlikeOptions(const PlanProblem& problem, bool time_counts) {
  MergedOptions merged;
  merged.problem.order = problem.order;
  merged.problem.objective = problem.objective;
  merged.problem.saw_hours = problem.saw_hours;
  merged.problem.surplus_price = problem.surplus_price;
  merged.problem.shift_count = problem.shift_count;
  merged.problem.setup_seconds = problem.setup_seconds;
  merged.problem.longest_log_seconds = problem.longest_log_seconds;
  if (!merged.problem.longest_log_seconds) {
    // The room kept at a shift's end is the whole problem's, whichever options are offered.
    double longest = 0.0;
    for (const YardDiameter& diameter : problem.diameters) {
      if (diameter.count == 0) continue;
      for (const PlanOption& option : diameter.options) longest = std::max(longest, option.seconds);
    }
    merged.problem.longest_log_seconds = longest;
  }
  for (const YardDiameter& diameter : problem.diameters) {
    YardDiameter& kept = merged.problem.diameters.emplace_back(diameter);
    kept.options.clear();
    std::vector<size_t>& source = merged.source.emplace_back();
    std::vector<size_t>& offered =
        merged.offered.emplace_back(diameter.options.size(), kNotOffered);
    if (diameter.count == 0) continue;
    // The groups of alike options, in the order they first appear.
    std::map<std::vector<int32_t>, size_t> group_of;
    std::vector<std::vector<size_t>> groups;
    for (size_t v = 0; v < diameter.options.size(); ++v) {
      std::vector<int32_t> boards;
      for (const OrderedSize& size : problem.order) {
        boards.push_back(BoardsOf(diameter.options[v], size));
      }
      const auto [found, first] = group_of.emplace(std::move(boards), groups.size());
      if (first) groups.emplace_back();
      groups[found->second].push_back(v);
    }
    const auto worth = [&](size_t v) {
      return WorthOf(diameter, diameter.options[v], problem.objective);
    };
    for (std::vector<size_t>& group : groups) {
      // Worthiest first, then fastest; equals keep their order.
      std::stable_sort(group.begin(), group.end(), [&](size_t a, size_t b) {
        if (worth(a) != worth(b)) return worth(a) > worth(b);
        return time_counts && diameter.options[a].seconds < diameter.options[b].seconds;
      });
      // Each option stands in for those after it that saw no faster.
      size_t stand_in = kNotOffered;
      for (const size_t v : group) {
        const bool faster = stand_in != kNotOffered && time_counts &&
                            diameter.options[v].seconds < kept.options[stand_in].seconds;
        if (stand_in == kNotOffered || faster) {
          kept.options.push_back(diameter.options[v]);
          source.push_back(v);
          stand_in = kept.options.size() - 1;
        }
        offered[v] = stand_in;
      }
    }
  }
  return merged;
}

// A plan of the original options as a plan of the offered ones: each log moves
// to its option's stand-in, which gives the same ordered boards.
PlanLogs ToOffered(const MergedOptions& merged, const PlanLogs& logs) {
  PlanLogs offered;
  for (size_t d = 0; d < logs.size(); ++d) {
    std::vector<int32_t>& per_option =
        offered.emplace_back(merged.problem.diameters[d].options.size(), 0);
    for (size_t v = 0; v < logs[d].size(); ++v) {
      if (merged.offered[d][v] != kNotOffered) per_option[merged.offered[d][v]] += logs[d][v];
    }
  }
  return offered;
}

PlanLogs FromOffered(const MergedOptions& merged, const PlanProblem& original,
                     const PlanLogs& offered) {
  PlanLogs logs;
  for (size_t d = 0; d < offered.size(); ++d) {
    std::vector<int32_t>& per_option = logs.emplace_back(original.diameters[d].options.size(), 0);
    for (size_t v = 0; v < offered[d].size(); ++v) per_option[merged.source[d][v]] = offered[d][v];
  }
  return logs;
}

// The plan's value and saw-hours.
std::pair<double, double> ValueAndHours(const PlanProblem& problem, const PlanLogs& logs) {
  double value = 0.0;
  double hours = 0.0;
  for (size_t d = 0; d < logs.size(); ++d) {
    for (size_t v = 0; v < logs[d].size(); ++v) {
      value += logs[d][v] * problem.diameters[d].options[v].value;
      hours += logs[d][v] * OptionHours(problem.diameters[d].options[v]);
    }
  }
  return {value, hours};
}

// What is left of the time limit after the stages so far.
std::optional<double> Left(std::optional<double> limit, const std::vector<SolveStage>& stages) {
  if (!limit) return std::nullopt;
  double spent = 0.0;
  for (const SolveStage& stage : stages) spent += stage.seconds;
  return *limit - spent;
}

// The fill that later stages start from. Held to hours, the penalty of a
// board short would dwarf the worth and keep the solver's bound far from the
// plan: the fewest boards short are found first, then the worth with the
// boards short held to them.
struct Filled {
  StageResult fill;
  int64_t least_short = 0;
};

Filled FillFirst(const PlanProblem& problem, std::optional<double> limit, const PlanLogs* start) {
  Filled filled{SolveStageModel(problem, BuildModel(problem, FillCosts(problem)), "fill the order",
                                limit, start),
                0};
  filled.least_short = SummarisePlan(problem, filled.fill.logs).boards_short;
  return filled;
}

// The most value per saw-hour by Dinkelbach's method: with r the rate of the
// plan so far, the plan that earns most above r per hour has a higher rate
// unless r is already the best; the rates rise to the best in a few solves.
// Then, holding the rate to the best, the most value. Every stage after the
// fill keeps the fewest boards short.
PlanSolution SolveValuePerHour(const PlanProblem& problem, std::optional<double> limit,
                               const PlanLogs* start) {
  constexpr int kMostRounds = 50;
  PlanSolution solution;
  const Filled filled = FillFirst(problem, limit, start);
  solution.stages.push_back(filled.fill.stage);
  double rate = 0.0;
  PlanLogs current = filled.fill.logs;
  for (int round = 0; round < kMostRounds; ++round) {
    const StageResult result = SolveStageModel(
        problem,
        BuildModel(problem, WithinShortfall(CostsOf(problem, Negated(ValueOverRate(problem, rate))),
                                            filled.least_short)),
        "value per hour above " + report::Fixed(rate, 3), Left(limit, solution.stages), &current);
    solution.stages.push_back(result.stage);
    current = result.logs;
    const auto [value, hours] = ValueAndHours(problem, result.logs);
    if (hours <= 0.0 || value / hours <= rate * (1.0 + 1e-12) + 1e-12) break;
    rate = value / hours;
  }
  StageCosts most_value = WithinShortfall(WorthCosts(problem), filled.least_short);
  // The rate row allows for rounding in its sum, far below a board's value.
  most_value.rows.push_back({ValueOverRate(problem, rate), -1e-6, DBL_MAX});
  StageResult result = SolveStageModel(problem, BuildModel(problem, std::move(most_value)),
                                       "most value at " + report::Fixed(rate, 3) + " per hour",
                                       Left(limit, solution.stages), &current);
  solution.stages.push_back(result.stage);
  solution.logs = std::move(result.logs);
  return solution;
}

// Value or profit within the saw-hours: the fill, then the worth.
PlanSolution SolveWithinHours(const PlanProblem& problem, std::optional<double> limit,
                              const PlanLogs* start) {
  PlanSolution solution;
  const Filled filled = FillFirst(problem, limit, start);
  solution.stages.push_back(filled.fill.stage);
  StageResult result = SolveStageModel(
      problem, BuildModel(problem, WithinShortfall(WorthCosts(problem), filled.least_short)),
      WorthName(problem.objective), Left(limit, solution.stages), &filled.fill.logs);
  solution.stages.push_back(result.stage);
  solution.logs = std::move(result.logs);
  return solution;
}

// Solves the problem as given (no merging), started from `start` when given.
PlanSolution SolveOffered(const PlanProblem& problem, std::optional<double> limit,
                          const PlanLogs* start) {
  PlanSolution solution;
  if (problem.objective == Objective::kValuePerHour) {
    return SolveValuePerHour(problem, limit, start);
  }
  if (problem.saw_hours && problem.objective != Objective::kLogs) {
    return SolveWithinHours(problem, limit, start);
  }
  if (problem.objective != Objective::kLogs) {
    StageResult result = SolveStageModel(problem, BuildModel(problem, WorthCosts(problem)),
                                         WorthName(problem.objective), limit, start);
    solution.logs = std::move(result.logs);
    solution.stages.push_back(result.stage);
    return solution;
  }
  // The fewest logs may take half the time limit; the value within them the rest.
  const std::optional<double> first_half =
      limit ? std::optional<double>(*limit / 2.0) : std::nullopt;
  StageResult fewest = SolveStageModel(problem, BuildModel(problem, LogCountCosts(problem)),
                                       "fewest logs", first_half, start);
  StageCosts value_costs = WorthCosts(problem);
  value_costs.rows.push_back(
      {PerLog(problem, [](const YardDiameter&, const PlanOption&) { return 1.0; }), -DBL_MAX,
       static_cast<double>(LogsSawn(fewest.logs))});
  const std::optional<double> left =
      limit ? std::optional<double>(*limit - fewest.stage.seconds) : std::nullopt;
  StageResult most_value = SolveStageModel(problem, BuildModel(problem, value_costs),
                                           "value within those logs", left, &fewest.logs);
  solution.logs = std::move(most_value.logs);
  solution.stages = {fewest.stage, most_value.stage};
  return solution;
}

// A plan of no logs, shaped as the problem.
PlanLogs NoLogs(const PlanProblem& problem) {
  PlanLogs logs;
  for (const YardDiameter& diameter : problem.diameters) {
    logs.emplace_back(diameter.options.size(), 0);
  }
  return logs;
}

struct ClpModelDeleter {
  void operator()(Clp_Simplex* model) const { Clp_deleteModel(model); }
};

// The worth per log a relaxation column carries in the objective of the
// relaxation's costs (costs are minimised, so negated).
StageCosts RelaxationCosts(const PlanProblem& problem) {
  return problem.objective == Objective::kLogs ? LogCountCosts(problem) : WorthCosts(problem);
}

}  // namespace

double PlanRelaxation::ReducedWorth(const PlanProblem& problem, size_t d,
                                    const PlanOption& option) const {
  double worth = problem.objective == Objective::kLogs
                     ? -1.0
                     : WorthOf(problem.diameters[d], option, problem.objective);
  worth -= diameter_duals[d] + capacity_dual * option.seconds;
  for (size_t k = 0; k < problem.order.size(); ++k) {
    worth += BoardsOf(option, problem.order[k]) * (min_duals[k] - max_duals[k]);
  }
  return worth;
}

PlanRelaxation SolvePlanRelaxation(const PlanProblem& problem, std::optional<double> seconds) {
  const StageCosts costs = RelaxationCosts(problem);
  MipModel mip = BuildModel(problem, costs);
  // Unbounded columns: the yard rows alone hold the logs, and the order rows
  // the boards short, so that each binding limit has its dual on its row.
  std::fill(mip.column_upper.begin(), mip.column_upper.end(), DBL_MAX);
  std::unique_ptr<Clp_Simplex, ClpModelDeleter> model(Clp_newModel());
  Clp_loadProblem(model.get(), static_cast<int>(mip.cost.size()),
                  static_cast<int>(mip.row_lower.size()), mip.starts.data(), mip.rows.data(),
                  mip.coefficients.data(), mip.column_lower.data(), mip.column_upper.data(),
                  mip.cost.data(), mip.row_lower.data(), mip.row_upper.data());
  Clp_setLogLevel(model.get(), 0);
  if (seconds) Clp_setMaximumSeconds(model.get(), std::max(*seconds, kLeastStageSeconds));
  const auto began = std::chrono::steady_clock::now();
  Clp_initialSolve(model.get());
  PlanRelaxation relaxation;
  relaxation.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  relaxation.optimal = Clp_isProvenOptimal(model.get()) != 0;
  relaxation.per_board_short = costs.per_board_short;
  relaxation.objective = -Clp_objectiveValue(model.get());
  // Rows as BuildModel adds them: per diameter, per order line its minimum
  // and its maximum when given, then the capacity row. Clp's duals of a
  // minimisation are the maximiser's negated; a minimum's is kept as Clp
  // gives it: what the maximum gains per board the minimum is lowered.
  const double* duals = Clp_getRowPrice(model.get());
  const double* columns = Clp_getColSolution(model.get());
  int row = 0;
  for (size_t d = 0; d < problem.diameters.size(); ++d) {
    relaxation.diameter_duals.push_back(-duals[row++]);
  }
  for (const OrderedSize& size : problem.order) {
    relaxation.min_duals.push_back(duals[row++]);
    relaxation.max_duals.push_back(size.max ? -duals[row++] : 0.0);
  }
  if (problem.saw_hours) relaxation.capacity_dual = -duals[row++];
  size_t column = 0;
  for (size_t d = 0; d < problem.diameters.size(); ++d) {
    std::vector<double>& per_option = relaxation.logs.emplace_back();
    for (size_t v = 0; v < problem.diameters[d].options.size(); ++v, ++column) {
      per_option.push_back(columns[column]);
      relaxation.worth -= costs.per_log[d][v] * columns[column];
    }
  }
  for (size_t k = 0; k < problem.order.size(); ++k) relaxation.boards_short += columns[column++];
  return relaxation;
}

SolverSettings SolverSettings::WithinSeconds(double seconds) {
  SolverSettings settings;
  if (seconds > 0.0) {
    settings.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                           std::chrono::duration<double>(seconds));
  }
  return settings;
}

SolverSettings SolverSettings::Then(int32_t solves) const {
  SolverSettings settings = *this;
  settings.later = std::max(solves, 0);
  return settings;
}

std::optional<double> SolverSettings::ShareSeconds() const {
  if (!deadline) return std::nullopt;
  const double left = std::chrono::duration<double>(*deadline - Clock::now()).count();
  return std::max(left, 0.0) / (1.0 + later);
}

double SolveStage::absolute_gap() const {
  return proven_optimal ? 0.0 : std::abs(objective - bound);
}

double PlanSolution::worth_gap() const {
  return stages.empty() ? 0.0 : stages.back().absolute_gap();
}

bool PlanSolution::proven_optimal() const {
  return std::all_of(stages.begin(), stages.end(),
                     [](const SolveStage& stage) { return stage.proven_optimal; });
}

PlanSolution SolvePlan(const PlanProblem& problem, const SolverSettings& settings,
                       const PlanLogs* start) {
  const std::optional<double> limit = settings.ShareSeconds();
  const MergedOptions merged = MergeAlikeOptions(problem, TimeCountsIn(problem));
  if (LogColumnCount(merged.problem) == 0) {
    // Nothing can be sawn: the plan is no logs, whatever the order.
    PlanSolution solution;
    solution.logs = NoLogs(problem);
    return solution;
  }
  std::optional<PlanLogs> offered_start;
  if (start != nullptr) offered_start = ToOffered(merged, *start);
  PlanSolution solution =
      SolveOffered(merged.problem, limit, offered_start ? &*offered_start : nullptr);
  solution.logs = FromOffered(merged, problem, solution.logs);
  return solution;
}

HoursToFill FewestHoursToFill(const PlanProblem& problem, const SolverSettings& settings) {
  PlanProblem unbound = problem;
  unbound.saw_hours.reset();
  const MergedOptions merged = MergeAlikeOptions(unbound, true);
  HoursToFill hours;
  PlanLogs logs = NoLogs(unbound);
  if (LogColumnCount(merged.problem) > 0) {
    const std::optional<double> limit = settings.ShareSeconds();
    const Filled filled = FillFirst(merged.problem, limit, nullptr);
    // The saw's hours are its sawing and its set-ups: a pattern fewer may
    // save more than a faster one.
    StageCosts costs = WithinShortfall(SawTimeCosts(merged.problem), filled.least_short);
    costs.per_setup = merged.problem.setup_seconds;
    const StageResult result =
        SolveStageModel(merged.problem, BuildModel(merged.problem, std::move(costs)),
                        "fewest saw-hours", Left(limit, {filled.fill.stage}), &filled.fill.logs);
    logs = FromOffered(merged, unbound, result.logs);
    hours.proven_optimal = filled.fill.stage.proven_optimal && result.stage.proven_optimal;
    // The stage minimises seconds with the boards short held: its gap is in seconds.
    hours.gap_hours = result.stage.absolute_gap() / 3600.0;
  }
  const PlanSummary summary = SummarisePlan(unbound, logs);
  hours.boards_short = summary.boards_short;
  hours.saw_hours = summary.busy_hours();
  hours.setup_seconds = summary.setup_seconds;
  return hours;
}

}  // namespace millplan::plan
