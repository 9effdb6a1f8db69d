#include "compare/comparison_run.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <tuple>

#include "best/best_search.h"
#include "best/best_selection.h"
#include "engine/main_thread_queue.h"
#include "engine/memory_row_writer.h"
#include "engine/optimiser_runners.h"
#include "engine/run_preparation.h"
#include "launch/cutting_database.h"
#include "launch/task_loader.h"
#include "radial/radial_job.h"

namespace millplan::compare {
namespace {

// One column while it runs: its own context (variant flag, kerf, per-run
// fields), its optimiser and its rows.
struct Lane {
  Lane(const Column& lane_column, TaskContext lane_context, bool wider_lane = false)
      : column(lane_column),
        wider(wider_lane),
        context(std::move(lane_context)),
        runner(RunnerFor(MethodOf(lane_column.variant))),
        writer(context.task.nn_task) {}

  Column column;
  bool wider;  // the best-value mode's wider search of the column
  TaskContext context;
  JobRunner runner;
  MemoryRowWriter writer;
  std::map<int32_t, std::string> failures;  // the calling thread's only
};

struct Unit {
  size_t lane = 0;
  DiameterJob job;
};

// The limits of the window's controls, as `millplan run` checks them.
void CheckRange(const char* option, SettingsField field, int32_t value) {
  // Band saws keep at most 25 options, and every variant runs with the same
  // depth: every setting is held to the band saw's ranges.
  if (const std::optional<std::string> refusal =
          OutsideSettingRange(option, field, Method::kBand, value)) {
    throw CompareError(*refusal);
  }
}

// The stored settings with the options applied; the finish diameter drops to
// the task's largest as a run drops it (here without storing it).
SettingsRow ComparedSettings(const TaskContext& base, const CompareOptions& options) {
  std::optional<SettingsRow> stored = base.database->ReadSettings(true, true);
  if (!stored) throw CompareError("table parameters1 holds no settings row");
  SettingsRow settings = *stored;
  if (options.d_start) CheckRange("--d-start", SettingsField::kDStart, *options.d_start);
  if (options.d_fin) CheckRange("--d-fin", SettingsField::kDFin, *options.d_fin);
  if (options.depth) CheckRange("--depth", SettingsField::kDepth, *options.depth);
  for (const int32_t kerf : options.kerfs) CheckRange("--kerf", SettingsField::kWCutt, kerf);
  settings.d_start = options.d_start.value_or(settings.d_start);
  settings.d_fin = options.d_fin.value_or(settings.d_fin);
  settings.depth = options.depth.value_or(settings.depth);
  const std::optional<int32_t> largest = LargestDiameter(base);
  if (!largest) {
    throw CompareError("task " + std::to_string(base.task.nn_task) +
                       " has no diameters in table circ");
  }
  settings.d_fin = std::min(settings.d_fin, *largest);
  return settings;
}

TaskContext LaneContext(const std::string& db_path, int32_t nn_task, const Column& column,
                        SettingsRow settings, int32_t threads) {
  const ProgramVariant& program = ProgramOf(column.variant);
  TaskContext context = LoadTaskContext(program, 0, nn_task, db_path, threads);
  settings.w_cutt = column.kerf;
  settings.lafet = VariantFlag(column.variant);
  settings.board_center = VariantFlag(column.variant);
  MirrorSettings(program, settings, context);
  PrepareRunContext(program, context);
  // The optimisers write through the in-memory writer and read only the context.
  context.database.reset();
  return context;
}

void RefuseSettings(const TaskContext& context) {
  const std::optional<RunRefusal> refusal = RefuseRun(context);
  if (!refusal) return;
  throw CompareError(*refusal == RunRefusal::kStartAboveFinish
                         ? "the start diameter " + std::to_string(context.d_start) +
                               " is above the finish diameter " + std::to_string(context.d_fin)
                         : std::string("the saw kerf w_cutt in parameters1 is negative"));
}

// Every (column, diameter) pair, the largest diameters first: they take the
// longest, and started early they do not hold up the end of the comparison.
std::vector<Unit> MakeUnits(const std::vector<std::unique_ptr<Lane>>& lanes,
                            const std::vector<DiameterJob>& jobs) {
  std::vector<Unit> units;
  for (auto job = jobs.rbegin(); job != jobs.rend(); ++job) {
    for (size_t lane = 0; lane < lanes.size(); ++lane) units.push_back({lane, *job});
  }
  return units;
}

std::vector<MovingRow> SortedRows(std::vector<MovingRow> rows) {
  std::sort(rows.begin(), rows.end(), [](const MovingRow& a, const MovingRow& b) {
    return std::tie(a.d_main, a.vers, a.nn) < std::tie(b.d_main, b.vers, b.nn);
  });
  return rows;
}

// Shares out the units among `threads` workers and hands every finished unit
// to the calling thread, which runs the progress until the last one.
void RunUnits(std::vector<std::unique_ptr<Lane>>& lanes, const std::vector<Unit>& units,
              int32_t threads, CompareProgress& progress) {
  MainThreadQueue queue;
  std::atomic<size_t> next{0};
  size_t handed_over = 0;  // the calling thread's only
  auto work = [&](int32_t /*slot*/) {
    for (size_t i = next++; i < units.size(); i = next++) {
      const Unit& unit = units[i];
      Lane& lane = *lanes[unit.lane];
      const int32_t d_main = unit.job.d_main;
      std::string failure;
      try {
        if (WriteJobRows(lane.runner(MakeDiameterTask(lane.context, unit.job)), lane.writer) ==
            JobOutcome::kCombinationLimit) {
          failure = CombinationLimitMessage(d_main);
        }
      } catch (const std::exception& e) {
        // The writer's phase has rolled the diameter back; its rows are absent.
        failure = e.what();
      } catch (...) {
        failure = "unknown error";
      }
      queue.RunAndWait([&] {
        if (failure.empty()) {
          progress.UnitFinished(lane.column, d_main);
        } else {
          lane.failures[d_main] = failure;
          progress.UnitFailed(lane.column, d_main, failure);
        }
        ++handed_over;
      });
    }
  };
  std::vector<std::thread> workers;
  for (int32_t slot = 0; slot < threads; ++slot) workers.emplace_back(work, slot);
  queue.RunUntil([&] { return handed_over == units.size(); });
  for (std::thread& worker : workers) worker.join();
}

// The best-value rows of every column: per variant the kerfs from the
// thickest down, so that a thinner kerf can take over a thicker one's options.
void ChooseBestOptions(ComparisonRun& run, const std::vector<std::unique_ptr<Lane>>& lanes,
                       int32_t threads) {
  std::vector<DiameterJob> jobs;
  for (const int32_t d_main : run.diameters) jobs.push_back(*MakeDiameterJob(run.context, d_main));
  const int32_t options = run.context.depth;  // the band saw's context: the setting itself
  for (const Variant variant : kVariants) {
    std::vector<size_t> columns;
    for (size_t c = 0; c < run.columns.size(); ++c) {
      if (run.columns[c].column.variant == variant) columns.push_back(c);
    }
    std::sort(columns.begin(), columns.end(), [&](size_t a, size_t b) {
      return run.columns[a].column.kerf > run.columns[b].column.kerf;
    });
    std::vector<best::CarriedSet> thicker;
    for (const size_t c : columns) {
      ColumnRows& column = run.columns[c];
      std::vector<MovingRow> wider;
      for (const std::unique_ptr<Lane>& lane : lanes) {
        if (lane->wider && lane->column == column.column) wider = SortedRows(lane->writer.rows());
      }
      std::vector<DiameterJob> searched;
      for (const DiameterJob& job : jobs) {
        if (column.failures.count(job.d_main) == 0) searched.push_back(job);
      }
      const Method method = MethodOf(variant);
      const report::CheckRules rules = RulesOf(column.column, run.context.sizes);
      std::vector<best::DiameterCandidates> candidates =
          best::GroupCandidates(method, run.context, searched, column.rows, wider);
      if (method == Method::kBand) {
        best::AddLayeredSearch(candidates, run.context, column.column.kerf, threads);
      }
      thicker.push_back(
          best::SelectBestOptions(candidates, rules, run.context.task, options, thicker));
      column.best_rows = best::BestRows(thicker.back());
      for (const best::BestDiameter& diameter : thicker.back()) {
        if (diameter.bound > 0) column.best_bounds[diameter.job.d_main] = diameter.bound;
      }
    }
  }
}

}  // namespace

std::vector<Column> ComparisonColumns(const std::vector<int32_t>& kerfs) {
  std::vector<Column> columns;
  for (const int32_t kerf : kerfs) {
    for (const Variant variant : kVariants) columns.push_back({variant, kerf});
  }
  return columns;
}

ComparisonRun RunComparison(const std::string& db_path, int32_t nn_task,
                            const CompareOptions& options, CompareProgress& progress) {
  const int32_t threads = std::max(options.threads, 1);
  ComparisonRun run;
  run.context = LoadTaskContext(BandVariant(), 0, nn_task, db_path, threads);
  if (!run.context.has_sizes()) {
    if (!run.context.database->ReadTaskRow(nn_task)) throw CompareError(MissingTaskText(nn_task));
    throw CompareError("task " + std::to_string(nn_task) + " has no board sizes in table mov");
  }
  const SettingsRow settings = ComparedSettings(run.context, options);
  MirrorSettings(BandVariant(), settings, run.context);
  RefuseSettings(run.context);
  run.context.database.reset();

  std::vector<DiameterJob> jobs;
  for (const int32_t d_main : RunDiameters(run.context)) {
    const std::optional<DiameterJob> job = MakeDiameterJob(run.context, d_main);
    if (!job) {
      throw CompareError("the task's diameters (table circ) hold no single row for diameter " +
                         std::to_string(d_main));
    }
    jobs.push_back(*job);
    run.diameters.push_back(d_main);
  }

  // Each kerf once, in the order given.
  std::vector<int32_t> kerfs;
  for (const int32_t kerf : options.kerfs) {
    if (std::find(kerfs.begin(), kerfs.end(), kerf) == kerfs.end()) kerfs.push_back(kerf);
  }
  if (kerfs.empty()) kerfs.push_back(settings.w_cutt);
  std::vector<std::unique_ptr<Lane>> lanes;
  for (const Column& column : ComparisonColumns(kerfs)) {
    TaskContext context = LaneContext(db_path, nn_task, column, settings, threads);
    RefuseSettings(context);
    lanes.push_back(std::make_unique<Lane>(column, std::move(context)));
    const int32_t wider = best::WiderOptions(MethodOf(column.variant), settings.depth);
    if (options.best && wider > settings.depth) {
      TaskContext wider_context = LaneContext(db_path, nn_task, column, settings, threads);
      wider_context.depth = best::ContextDepth(MethodOf(column.variant), wider);
      lanes.push_back(std::make_unique<Lane>(column, std::move(wider_context), true));
    }
  }

  const std::vector<Unit> units = MakeUnits(lanes, jobs);
  progress.Begin(static_cast<int32_t>(units.size()), threads);
  RunUnits(lanes, units, threads, progress);
  run.units = static_cast<int32_t>(units.size());
  for (const std::unique_ptr<Lane>& lane : lanes) {
    if (!lane->wider) {
      run.columns.push_back({lane->column, SortedRows(lane->writer.rows()), {}, lane->failures});
    }
  }
  run.best = options.best;
  if (run.best) ChooseBestOptions(run, lanes, threads);
  return run;
}

report::CheckRules RulesOf(const Column& column, const std::vector<SizeItem>& sizes) {
  const Method method = MethodOf(column.variant);
  const bool flag = VariantFlag(column.variant);
  return {method, flag && method == Method::kBand, flag && method == Method::kRadial,
          static_cast<double>(column.kerf), sizes};
}

}  // namespace millplan::compare
