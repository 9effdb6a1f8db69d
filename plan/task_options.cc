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
  for (const report::PlacedBoard& board : scheme.boards) {
    ++option.boards_by_size[board.row.nn_mov];
    option.board_values[board.row.nn_mov] = report::BoardValue(board.size, task);
  }
  return option;
}

// The task's sizes and diameters as stored, beside the options read.
TaskOptions StoredTask(const std::string& db_path, int32_t nn_task) {
  CuttingDatabase db(db_path);
  TaskOptions options;
  options.sizes = db.ReadSizes(nn_task);
  for (const CircRow& circ : db.ReadCircRows(nn_task)) options.task_diameters.insert(circ.d_main);
  return options;
}

TaskOptions OptionsOfSchemes(TaskOptions options, const report::TaskSchemes& schemes,
                             const std::optional<Timing>& timing) {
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

PlanOption PlanOptionOf(const report::SchemeOption& scheme, const DiameterJob& job,
                        const TaskRow& task, const std::optional<SawTiming>& timing, double kerf) {
  std::optional<Timing> timed;
  if (timing) timed = Timing{*timing, kerf};
  return MakePlanOption(scheme, job, task, timed);
}

std::set<int32_t> TaskOptions::DiametersWithOptions() const {
  std::set<int32_t> with_options;
  for (const YardDiameter& diameter : diameters) {
    if (!diameter.options.empty()) with_options.insert(diameter.d_main);
  }
  return with_options;
}

YardDiameters TaskOptions::ForYard() const {
  return {task_diameters, DiametersWithOptions(), why_none};
}

TaskOptions LoadTaskOptions(const std::string& db_path, int32_t nn_task,
                            const std::optional<SawTiming>& timing) {
  TaskOptions stored = StoredTask(db_path, nn_task);
  stored.why_none =
      "the task's rows in moving hold none for it (its run found no board that fits, or no run "
      "reached it)";
  // Without timing the positions of the boards play no part in the plan, so
  // either method's reading of them will do; only the drawings need it known.
  const report::TaskSchemes schemes =
      timing ? report::LoadTaskSchemes(db_path, nn_task, timing->method)
             : report::LoadTaskSchemesAsWritten(db_path, nn_task);
  const report::CheckRules rules = report::RulesOfRows(db_path, schemes);
  std::optional<Timing> timed;
  if (timing) timed = Timing{*timing, rules.kerf};
  TaskOptions options = OptionsOfSchemes(std::move(stored), schemes, timed);
  options.source_note = schemes.source_note;
  if (timing || schemes.record) {
    options.drawings = report::MakeTaskReport(schemes, rules);
    options.picture_prefix = std::string("plan_") + report::MethodName(schemes.method) + "_";
  }
  return options;
}

TaskOptions BestTaskOptions(
    const std::string& db_path, int32_t nn_task, Method method, int32_t threads,
    const sawtime::MachineSettings& machine,
    const std::function<void(int32_t done, int32_t total, int32_t d_main)>& progress) {
  TaskOptions stored = StoredTask(db_path, nn_task);
  stored.why_none =
      "the best-value search with the stored settings found none for it (no board fits, or "
      "it lies outside d_start ... d_fin)";
  const best::TaskBestOptions found =
      best::RunBestModeOnTask(db_path, nn_task, method, threads, progress);
  if (!found.run.failures.empty()) {
    throw std::runtime_error("diameter " + std::to_string(found.run.failures.begin()->first) +
                             " failed: " + found.run.failures.begin()->second);
  }
  const report::TaskSchemes schemes = best::BestSchemes(method, found.task, found.run.diameters);
  TaskOptions options = OptionsOfSchemes(std::move(stored), schemes,
                                         TimingOf(db_path, nn_task, SawTiming{method, machine}));
  options.drawings =
      report::MakeTaskReport(schemes, report::ReadCheckRules(db_path, nn_task, method));
  options.picture_prefix = std::string("best_") + report::MethodName(method) + "_";
  options.classes_note = found.classes_note;
  return options;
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
