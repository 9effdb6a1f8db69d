#include "plan/plan_solver.h"

#include <Cbc_C_Interface.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>

#include "plan/plan_summary.h"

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
// diameter, then option order, then every s[k].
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

// Costs of one solve: per log of each option, and per board short.
struct StageCosts {
  std::vector<std::vector<double>> per_log;  // [diameter][option]
  double per_board_short = 0.0;
  std::optional<int64_t> most_logs;  // a row sum x <= most_logs when given
};

int64_t YardLogs(const PlanProblem& problem) {
  int64_t logs = 0;
  for (const YardDiameter& diameter : problem.diameters) logs += diameter.count;
  return logs;
}

// Above the widest spread of worth between two plans (every log on its worthiest
// option against every log on its least worthy one, a log left counting 0),
// so one board less short outweighs any worth: filling comes first.
double ShortfallPenalty(const PlanProblem& problem) {
  double spread = 0.0;
  for (const YardDiameter& diameter : problem.diameters) {
    double best = 0.0;
    double worst = 0.0;
    for (const PlanOption& option : diameter.options) {
      const double worth = WorthOf(diameter, option, problem.objective);
      best = std::max(best, worth);
      worst = std::min(worst, worth);
    }
    spread += (best - worst) * diameter.count;
  }
  return spread + 1.0;
}

StageCosts WorthCosts(const PlanProblem& problem) {
  StageCosts costs;
  for (const YardDiameter& diameter : problem.diameters) {
    std::vector<double>& per_log = costs.per_log.emplace_back();
    for (const PlanOption& option : diameter.options) {
      per_log.push_back(-WorthOf(diameter, option, problem.objective));
    }
  }
  costs.per_board_short = ShortfallPenalty(problem);
  return costs;
}

StageCosts LogCountCosts(const PlanProblem& problem) {
  StageCosts costs;
  for (const YardDiameter& diameter : problem.diameters) {
    costs.per_log.emplace_back(diameter.options.size(), 1.0);
  }
  costs.per_board_short = static_cast<double>(YardLogs(problem)) + 1.0;
  return costs;
}

MipModel BuildModel(const PlanProblem& problem, const StageCosts& costs) {
  MipModel model;
  std::vector<int> diameter_rows;
  for (const YardDiameter& diameter : problem.diameters) {
    diameter_rows.push_back(model.AddRow(-DBL_MAX, diameter.count));
  }
  std::vector<int> fill_rows;
  std::vector<std::optional<int>> cap_rows;
  for (const OrderedSize& size : problem.order) {
    fill_rows.push_back(model.AddRow(size.min, DBL_MAX));
    cap_rows.push_back(size.max ? std::optional<int>(model.AddRow(-DBL_MAX, *size.max))
                                : std::nullopt);
  }
  std::optional<int> logs_row;
  if (costs.most_logs) logs_row = model.AddRow(-DBL_MAX, static_cast<double>(*costs.most_logs));

  for (size_t d = 0; d < problem.diameters.size(); ++d) {
    const YardDiameter& diameter = problem.diameters[d];
    for (size_t v = 0; v < diameter.options.size(); ++v) {
      std::vector<std::pair<int, double>> entries{{diameter_rows[d], 1.0}};
      for (size_t k = 0; k < problem.order.size(); ++k) {
        const int32_t boards = BoardsOf(diameter.options[v], problem.order[k]);
        if (boards == 0) continue;
        entries.emplace_back(fill_rows[k], boards);
        if (cap_rows[k]) entries.emplace_back(*cap_rows[k], boards);
      }
      if (logs_row) entries.emplace_back(*logs_row, 1.0);
      model.AddColumn(0.0, diameter.count, costs.per_log[d][v], entries, true);
    }
  }
  for (size_t k = 0; k < problem.order.size(); ++k) {
    // Whole boards short: with whole logs the optimum has them anyway, and an
    // objective of whole numbers lets the solver prune by whole steps.
    model.AddColumn(0.0, problem.order[k].min, costs.per_board_short, {{fill_rows[k], 1.0}},
                    true);
  }
  return model;
}

size_t LogColumnCount(const PlanProblem& problem) {
  size_t count = 0;
  for (const YardDiameter& diameter : problem.diameters) count += diameter.options.size();
  return count;
}

PlanLogs LogsFromColumns(const PlanProblem& problem,
                                                  const double* columns) {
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

// Solves one stage, started from `start` (logs per option) when given.
StageResult SolveStageOnce(const PlanProblem& problem, const MipModel& mip, std::string name,
                            std::optional<double> seconds,
                            const PlanLogs* start) {
  CbcModelPtr model(Cbc_newModel());
  Cbc_loadProblem(model.get(), static_cast<int>(mip.cost.size()),
                  static_cast<int>(mip.row_lower.size()), mip.starts.data(), mip.rows.data(),
                  mip.coefficients.data(), mip.column_lower.data(), mip.column_upper.data(),
                  mip.cost.data(), mip.row_lower.data(), mip.row_upper.data());
  for (int column : mip.integer_columns) Cbc_setInteger(model.get(), column);
  Cbc_setObjSense(model.get(), 1.0);
  Cbc_setLogLevel(model.get(), 0);
  Cbc_setAllowableGap(model.get(), kAbsoluteGap);
  Cbc_setAllowableFractionGap(model.get(), 0.0);
  // These programs have a relaxation within a hair of the optimum and few rows;
  // CBC's general cuts cost more time per node than they prune, its probing
  // pays. Measured on the generated yards of the plan benchmark.
  Cbc_setParameter(model.get(), "cuts", "off");
  Cbc_setParameter(model.get(), "probing", "on");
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
    for (const SizeFill& fill : SummarisePlan(problem, *start).fills) {
      start_columns.push_back(column++);
      start_values.push_back(static_cast<double>(fill.short_by));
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
    throw PlanSolverError("CBC ended the " + result.stage.name + " solve without a plan" +
                          (Cbc_isSecondsLimitReached(model.get()) ? " within the time limit"
                                                                  : ""));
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
// offered to the solver, which keeps its program small and free of ties. A
// diameter without logs offers nothing (CBC has been seen to fail on a start
// with such fixed columns).
struct MergedOptions {
  PlanProblem problem;                      // the options offered
  std::vector<std::vector<size_t>> source;  // [d][offered option] -> option of the original
  std::vector<std::vector<size_t>> offered;  // [d][original option] -> its offered stand-in
};

constexpr size_t kNotOffered = static_cast<size_t>(-1);

MergedOptions MergeAlikeOptions(const PlanProblem& problem) {
  MergedOptions merged;
  merged.problem.order = problem.order;
  merged.problem.objective = problem.objective;
  for (const YardDiameter& diameter : problem.diameters) {
    YardDiameter& kept = merged.problem.diameters.emplace_back(diameter);
    kept.options.clear();
    std::vector<size_t>& source = merged.source.emplace_back();
    std::vector<size_t>& offered = merged.offered.emplace_back();
    std::map<std::vector<int32_t>, size_t> by_boards;
    if (diameter.count == 0) {
      offered.assign(diameter.options.size(), kNotOffered);
      continue;
    }
    for (size_t v = 0; v < diameter.options.size(); ++v) {
      std::vector<int32_t> boards;
      for (const OrderedSize& size : problem.order) {
        boards.push_back(BoardsOf(diameter.options[v], size));
      }
      const auto [alike, first] = by_boards.emplace(std::move(boards), kept.options.size());
      if (first) {
        kept.options.push_back(diameter.options[v]);
        source.push_back(v);
      } else if (WorthOf(diameter, diameter.options[v], problem.objective) >
                 WorthOf(diameter, kept.options[alike->second], problem.objective)) {
        kept.options[alike->second] = diameter.options[v];
        source[alike->second] = v;
      }
      offered.push_back(alike->second);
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

// Solves the problem as given (no merging), started from `start` when given.
PlanSolution SolveOffered(const PlanProblem& problem, std::optional<double> limit,
                          const PlanLogs* start) {
  PlanSolution solution;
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
  value_costs.most_logs = LogsSawn(fewest.logs);
  const std::optional<double> left =
      limit ? std::optional<double>(*limit - fewest.stage.seconds) : std::nullopt;
  StageResult most_value = SolveStageModel(problem, BuildModel(problem, value_costs),
                                           "value within those logs", left, &fewest.logs);
  solution.logs = std::move(most_value.logs);
  solution.stages = {fewest.stage, most_value.stage};
  return solution;
}

}  // namespace

bool PlanSolution::proven_optimal() const {
  return std::all_of(stages.begin(), stages.end(),
                     [](const SolveStage& stage) { return stage.proven_optimal; });
}

PlanSolution SolvePlan(const PlanProblem& problem, const SolverSettings& settings,
                       const PlanLogs* start) {
  const std::optional<double> limit =
      settings.time_limit_seconds > 0.0 ? std::optional<double>(settings.time_limit_seconds)
                                        : std::nullopt;
  const MergedOptions merged = MergeAlikeOptions(problem);
  if (LogColumnCount(merged.problem) == 0) {
    // Nothing can be sawn: the plan is no logs, whatever the order.
    PlanSolution solution;
    for (const YardDiameter& diameter : problem.diameters) {
      solution.logs.emplace_back(diameter.options.size(), 0);
    }
    return solution;
  }
  std::optional<PlanLogs> offered_start;
  if (start != nullptr) offered_start = ToOffered(merged, *start);
  PlanSolution solution =
      SolveOffered(merged.problem, limit, offered_start ? &*offered_start : nullptr);
  solution.logs = FromOffered(merged, problem, solution.logs);
  return solution;
}

}  // namespace millplan::plan
