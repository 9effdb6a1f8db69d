#include "plan/task_options.h"

#include "best/best_search.h"
#include "launch/cutting_database.h"
#include "report/geometry_check.h"
#include "report/option_measures.h"
#include "report/option_saw_time.h"
#include "report/task_schemes.h"

namespace millplan::plan {
namespace {

// The saw the options are timed on, with the kerf they were cut with.
struct Timing {
  SawTiming saw;
  double kerf = 0.0;
};

PlanOption MakePlanOption(const report::SchemeOption& scheme, const DiameterJob& job,
                          const TaskRow& task, const std::optional<Timing>& timing) {
  const report::OptionMeasures measures = report::MeasureOption(scheme, job, task);
  PlanOption option;
  option.vers = scheme.vers;
  option.value = measures.value;
  option.board_count = measures.board_count;
  option.board_volume = measures.board_volume;
  if (timing) {
    option.seconds = report::SawTimeOf(timing->saw.method, scheme, job, timing->kerf,
                                       timing->saw.machine, measures.value)
                         .seconds_per_log;
  }
  // Every row of `moving` is one board: mirrored copies are boards of their own.
  for (const report::PlacedBoard& board : scheme.boards) ++option.boards_by_size[board.row.nn_mov];
  return option;
}

TaskOptions OptionsOfSchemes(std::vector<SizeItem> sizes, const report::TaskSchemes& schemes,
                             const std::optional<Timing>& timing) {
  TaskOptions options;
  options.sizes = std::move(sizes);
  for (const report::DiameterSchemes& diameter : schemes.diameters) {
    YardDiameter& yard = options.diameters.emplace_back();
    yard.d_main = diameter.job.d_main;
    for (const report::SchemeOption& scheme : diameter.options) {
      yard.options.push_back(MakePlanOption(scheme, diameter.job, schemes.task, timing));
    }
  }
  return options;
}

// The stored kerf: the one the rows were written with, or the best-value
// search ran with.
std::optional<Timing> TimingOf(const std::string& db_path, int32_t nn_task,
                               const std::optional<SawTiming>& saw) {
  if (!saw) return std::nullopt;
  return Timing{*saw, report::ReadCheckRules(db_path, nn_task, saw->method).kerf};
}

}  // namespace


std::set<int32_t> TaskOptions::DiametersWithOptions() const {
  std::set<int32_t> with_options;
  for (const YardDiameter& diameter : diameters) {
    if (!diameter.options.empty()) with_options.insert(diameter.d_main);
  }
  return with_options;
}

TaskOptions LoadTaskOptions(const std::string& db_path, int32_t nn_task,
                            const std::optional<SawTiming>& timing) {
  std::vector<SizeItem> sizes = CuttingDatabase(db_path).ReadSizes(nn_task);
  // Without timing the positions of the boards play no part in the plan, so
  // either method's reading of them will do.
  return OptionsOfSchemes(
      std::move(sizes),
      report::LoadTaskSchemes(db_path, nn_task, timing ? timing->method : Method::kBand),
      TimingOf(db_path, nn_task, timing));
}

TaskOptions BestTaskOptions(const std::string& db_path, int32_t nn_task, Method method,
                            int32_t threads, const sawtime::MachineSettings& machine) {
  std::vector<SizeItem> sizes = CuttingDatabase(db_path).ReadSizes(nn_task);
  const best::TaskBestOptions found = best::RunBestModeOnTask(db_path, nn_task, method, threads);
  if (!found.run.failures.empty()) {
    throw std::runtime_error("diameter " + std::to_string(found.run.failures.begin()->first) +
                             " failed: " + found.run.failures.begin()->second);
  }
  return OptionsOfSchemes(std::move(sizes),
                          best::BestSchemes(method, found.task, found.run.diameters),
                          TimingOf(db_path, nn_task, SawTiming{method, machine}));
}

PlanProblem MakePlanProblem(const TaskOptions& options, const Yard& yard,
                            std::vector<OrderedSize> order, Objective objective) {
  PlanProblem problem;
  problem.objective = objective;
  problem.order = std::move(order);
  for (const YardDiameter& diameter : options.diameters) {
    const auto logs = yard.counts.find(diameter.d_main);
    if (logs == yard.counts.end()) continue;
    YardDiameter& planned = problem.diameters.emplace_back(diameter);
    planned.count = logs->second;
    if (const auto cost = yard.costs.find(diameter.d_main); cost != yard.costs.end()) {
      planned.cost = cost->second;
    }
  }
  return problem;
}

}  // namespace millplan::plan
