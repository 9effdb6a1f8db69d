#include "best/best_search.h"

#include <algorithm>

#include "engine/memory_row_writer.h"
#include "engine/parallel_runner.h"
#include "engine/run_preparation.h"
#include "launch/cutting_database.h"
#include "launch/task_loader.h"

namespace millplan::best {
PassRows RunSearchPass(const TaskContext& context, Method method,
                       const std::vector<DiameterJob>& jobs, int32_t threads,
                       const std::function<void(int32_t d_main)>& unit_done, SearchEngine engine) {
  const JobRunner runner = RunnerFor(method, engine);
  MemoryRowWriter writer(context.task.nn_task);
  PassRows pass;
  std::vector<int32_t> d_mains;
  for (const DiameterJob& job : jobs) d_mains.push_back(job.d_main);
  RunLargestFirst(
      d_mains, threads,
      [&](std::size_t unit, int32_t /*slot*/) {
        return RunJobInMemory(runner, context, jobs[unit], writer);
      },
      [&](std::size_t unit, const UnitFailure& failure) {
        // A failed diameter's phase was rolled back: it has no rows.
        if (failure) pass.failures[jobs[unit].d_main] = *failure;
        if (unit_done) unit_done(jobs[unit].d_main);
      });
  pass.rows = writer.rows_by_diameter();
  return pass;
}

int32_t WiderDepth(int32_t options, int32_t factor) {
  return std::min(kMostOptions, std::max(options, 1) * factor);
}

int32_t WiderOptions(Method method, int32_t options) {
  return method == Method::kBand ? WiderDepth(options, kBandWiderFactor) : options;
}

SearchRows RunBestSearches(TaskContext& context, Method method,
                           const std::vector<DiameterJob>& jobs, int32_t wider_options,
                           int32_t threads, const SearchProgress& progress, SearchEngine engine,
                           int32_t later) {
  const bool wider_pass = wider_options > OptionsSetting(method, context);
  const int32_t total = (wider_pass ? 2 : 1) * static_cast<int32_t>(jobs.size()) + later;
  int32_t done = 0;  // the calling thread's only
  auto unit_done = [&](int32_t d_main) {
    ++done;
    if (progress) progress(done, total, d_main);
  };
  PassRows rules = RunSearchPass(context, method, jobs, threads, unit_done, engine);
  if (!wider_pass) return {std::move(rules.rows), {}, std::move(rules.failures)};
  const int32_t depth = context.depth;
  context.depth = ContextDepth(method, wider_options);
  PassRows wider = RunSearchPass(context, method, jobs, threads, unit_done, engine);
  context.depth = depth;
  // A diameter the wider search could not finish still has the rules' options.
  return {std::move(rules.rows), std::move(wider.rows), std::move(rules.failures)};
}

int32_t OptionsSetting(Method method, const TaskContext& context) {
  return method == Method::kBand ? context.depth : context.depth + 1;
}

report::CheckRules RunRules(Method method, const TaskContext& context) {
  return {method, context.lafet, context.board_center, context.w_cutt, context.sizes};
}

BestModeRun RunBestMode(TaskContext& context, Method method, const std::vector<DiameterJob>& jobs,
                        int32_t threads, const SearchProgress& progress) {
  const int32_t options = OptionsSetting(method, context);
  const bool band = method == Method::kBand;
  const int32_t layered_units = band ? static_cast<int32_t>(jobs.size()) : 0;
  const SearchRows rows = RunBestSearches(context, method, jobs, WiderOptions(method, options),
                                          threads, progress, SearchEngine::kFast, layered_units);
  std::vector<DiameterJob> searched;
  for (const DiameterJob& job : jobs) {
    if (rows.failures.count(job.d_main) == 0) searched.push_back(job);
  }
  std::vector<DiameterCandidates> candidates =
      GroupCandidates(method, context, searched, rows.rules, rows.wider);
  std::map<int32_t, std::string> failures = rows.failures;
  if (band) {
    // The searches' units counted, then one per diameter of the layered search
    // (a diameter the searches failed counts at once).
    const int32_t searched_units =
        (WiderOptions(method, options) > options ? 2 : 1) * static_cast<int32_t>(jobs.size());
    int32_t done = searched_units;
    const int32_t total = searched_units + layered_units;
    const auto layered_done = [&](int32_t d_main) {
      ++done;
      if (progress) progress(done, total, d_main);
    };
    for (const auto& [d_main, why] : rows.failures) layered_done(d_main);
    failures.merge(AddLayeredSearch(candidates, context, context.w_cutt, threads,
                                    layered::SearchLayered, layered_done));
  }
  return {SelectBestOptions(candidates, RunRules(method, context), context.task, options, {}),
          std::move(failures)};
}

TaskBestOptions RunBestModeOnTask(const std::string& db_path, int32_t nn_task, Method method,
                                  int32_t threads, const SearchProgress& progress) {
  const ProgramVariant& program = method == Method::kBand ? BandVariant() : RadialVariant();
  TaskContext context = LoadStoredTask(program, db_path, nn_task, threads);
  const PreparedRun prepared =
      PrepareRun(program, context, MissingDiameters::kRefused, DiameterSteps::kTaskClasses);
  if (prepared.refusal) throw std::runtime_error(RefusalText(*prepared.refusal));
  return {context.task, RunBestMode(context, method, prepared.jobs(), threads, progress),
          ClassStepText(prepared, context)};
}

}  // namespace millplan::best
