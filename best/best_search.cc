#include "best/best_search.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <tuple>

#include "engine/memory_row_writer.h"
#include "engine/run_preparation.h"
#include "launch/cutting_database.h"
#include "launch/task_loader.h"
#include "radial/radial_job.h"

namespace millplan::best {
namespace {

std::vector<MovingRow> SortedRows(std::vector<MovingRow> rows) {
  std::sort(rows.begin(), rows.end(), [](const MovingRow& a, const MovingRow& b) {
    return std::tie(a.d_main, a.vers, a.nn) < std::tie(b.d_main, b.vers, b.nn);
  });
  return rows;
}

}  // namespace

PassRows RunSearchPass(const TaskContext& context, Method method,
                       const std::vector<DiameterJob>& jobs, int32_t threads,
                       const std::function<void()>& unit_done, SearchEngine engine) {
  const JobRunner runner = RunnerFor(method, engine);
  MemoryRowWriter writer(context.task.nn_task);
  PassRows pass;
  // Largest diameters first, so that no long one is left alone at the end.
  std::atomic<size_t> next{0};
  std::mutex failures_guard;
  auto work = [&](int32_t /*slot*/) {
    for (size_t i = next++; i < jobs.size(); i = next++) {
      const DiameterJob& job = jobs[jobs.size() - 1 - i];
      std::string failure;
      try {
        if (WriteJobRows(runner(MakeDiameterTask(context, job)), writer) ==
            JobOutcome::kCombinationLimit) {
          failure = CombinationLimitMessage(job.d_main);
        }
      } catch (const std::exception& e) {
        failure = e.what();  // the diameter's phase was rolled back: it has no rows
      } catch (...) {
        failure = "unknown error";
      }
      std::lock_guard<std::mutex> lock(failures_guard);
      if (!failure.empty()) pass.failures[job.d_main] = failure;
      if (unit_done) unit_done();
    }
  };
  std::vector<std::thread> workers;
  for (int32_t slot = 0; slot < std::max(threads, 1); ++slot) workers.emplace_back(work, slot);
  for (std::thread& worker : workers) worker.join();
  pass.rows = SortedRows(writer.rows());
  return pass;
}

int32_t WiderDepth(int32_t options, int32_t factor) {
  return std::min(kMostOptions, std::max(options, 1) * factor);
}

int32_t WiderOptions(Method method, int32_t options) {
  return method == Method::kBand ? WiderDepth(options, kBandWiderFactor) : options;
}

int32_t ContextDepth(Method method, int32_t options) {
  return method == Method::kBand ? options : options - 1;
}

SearchRows RunBestSearches(TaskContext& context, Method method,
                           const std::vector<DiameterJob>& jobs, int32_t wider_options,
                           int32_t threads, const SearchProgress& progress, SearchEngine engine) {
  const bool wider_pass = wider_options > OptionsSetting(method, context);
  const int32_t total = (wider_pass ? 2 : 1) * static_cast<int32_t>(jobs.size());
  int32_t done = 0;  // under RunPass's lock
  auto unit_done = [&] {
    ++done;
    if (progress) progress(done, total);
  };
  PassRows exact = RunSearchPass(context, method, jobs, threads, unit_done, engine);
  if (!wider_pass) return {std::move(exact.rows), {}, std::move(exact.failures)};
  const int32_t depth = context.depth;
  context.depth = ContextDepth(method, wider_options);
  PassRows wider = RunSearchPass(context, method, jobs, threads, unit_done, engine);
  context.depth = depth;
  // A diameter the wider search could not finish still has its exact options.
  return {std::move(exact.rows), std::move(wider.rows), std::move(exact.failures)};
}

int32_t OptionsSetting(Method method, const TaskContext& context) {
  return method == Method::kBand ? context.depth : context.depth + 1;
}

report::CheckRules RulesOf(Method method, const TaskContext& context) {
  return {method, context.lafet, context.board_center, context.w_cutt, context.sizes};
}

BestModeRun RunBestMode(TaskContext& context, Method method, const std::vector<DiameterJob>& jobs,
                        int32_t threads, const SearchProgress& progress) {
  const int32_t options = OptionsSetting(method, context);
  const SearchRows rows =
      RunBestSearches(context, method, jobs, WiderOptions(method, options), threads, progress);
  std::vector<DiameterJob> searched;
  for (const DiameterJob& job : jobs) {
    if (rows.failures.count(job.d_main) == 0) searched.push_back(job);
  }
  std::vector<DiameterCandidates> candidates =
      GroupCandidates(method, context, searched, rows.exact, rows.wider);
  if (method == Method::kBand) AddLayeredSearch(candidates, context, context.w_cutt, threads);
  return {SelectBestOptions(candidates, RulesOf(method, context), context.task, options, {}),
          rows.failures};
}

TaskBestOptions RunBestModeOnTask(const std::string& db_path, int32_t nn_task, Method method,
                                  int32_t threads) {
  const ProgramVariant& program = method == Method::kBand ? BandVariant() : RadialVariant();
  TaskContext context = LoadTaskContext(program, 0, nn_task, db_path, threads);
  if (!context.has_sizes()) {
    throw std::runtime_error("task " + std::to_string(nn_task) + " has no board sizes in table mov");
  }
  const bool band = method == Method::kBand;
  const std::optional<SettingsRow> settings = context.database->ReadSettings(band, !band);
  if (!settings) throw std::runtime_error("table parameters1 holds no settings row");
  MirrorSettings(program, *settings, context);
  if (const std::optional<int32_t> largest = LargestDiameter(context)) {
    context.d_fin = std::min(context.d_fin, *largest);
  }
  if (RefuseRun(context)) {
    throw std::runtime_error("the stored settings cannot start a run (start above finish, or a "
                             "negative kerf)");
  }
  PrepareRunContext(program, context);
  std::vector<DiameterJob> jobs;
  for (const int32_t d_main : RunDiameters(context)) {
    const std::optional<DiameterJob> job = MakeDiameterJob(context, d_main);
    if (!job) {
      throw std::runtime_error("the task's diameters (table circ) hold no single row for diameter " +
                               std::to_string(d_main));
    }
    jobs.push_back(*job);
  }
  return {context.task, RunBestMode(context, method, jobs, threads)};
}

}  // namespace millplan::best
