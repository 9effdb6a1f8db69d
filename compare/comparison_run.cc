#include "compare/comparison_run.h"

#include <algorithm>
#include <memory>

#include "best/best_search.h"
#include "best/best_selection.h"
#include "engine/memory_row_writer.h"
#include "engine/optimiser_runners.h"
#include "engine/parallel_runner.h"
#include "engine/run_preparation.h"
#include "launch/cutting_database.h"
#include "launch/task_loader.h"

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

// The stored settings with the options applied.
SettingsRow ComparedSettings(const TaskContext& base, const CompareOptions& options) {
  std::optional<SettingsRow> stored = base.database->ReadSettings(true, true);
  if (!stored) throw CompareError(RefusalText({RunRefusal::Kind::kNoSettings, base.task.nn_task}));
  SettingsRow settings = *stored;
  if (options.d_start) CheckRange("--d-start", SettingsField::kDStart, *options.d_start);
  if (options.d_fin) CheckRange("--d-fin", SettingsField::kDFin, *options.d_fin);
  if (options.depth) CheckRange("--depth", SettingsField::kDepth, *options.depth);
  for (const int32_t kerf : options.kerfs) CheckRange("--kerf", SettingsField::kWCutt, kerf);
  settings.d_start = options.d_start.value_or(settings.d_start);
  settings.d_fin = options.d_fin.value_or(settings.d_fin);
  settings.depth = options.depth.value_or(settings.depth);
  return settings;
}

// The run prepared as every run is (the finish diameter dropped to the task's
// largest, here without storing it; a task of diameter classes on its own
// diameters, as `millplan run` runs it): its jobs, or its refusal thrown.
std::vector<DiameterJob> PreparedJobs(const ProgramVariant& program, TaskContext& context,
                                      std::optional<std::string>* classes_note = nullptr) {
  const PreparedRun prepared =
      PrepareRun(program, context, MissingDiameters::kRefused, DiameterSteps::kTaskClasses);
  if (prepared.refusal) throw CompareError(RefusalText(*prepared.refusal));
  if (classes_note) *classes_note = ClassStepText(prepared, context);
  return prepared.jobs();
}

TaskContext LaneContext(const std::string& db_path, int32_t nn_task, const Column& column,
                        SettingsRow settings, int32_t threads) {
  const ProgramVariant& program = ProgramOf(column.variant);
  TaskContext context = LoadTaskContext(program, 0, nn_task, db_path, threads);
  settings.w_cutt = column.kerf;
  settings.lafet = VariantFlag(column.variant);
  settings.board_center = VariantFlag(column.variant);
  MirrorSettings(program, settings, context);
  PreparedJobs(program, context);  // the same jobs as the comparison's own
  // The optimisers write through the in-memory writer and read only the context.
  context.database.reset();
  return context;
}

// Shares out every (column, diameter) pair among `threads` workers, the
// largest diameters first, and hands every finished unit to the progress on
// the calling thread.
void RunUnits(std::vector<std::unique_ptr<Lane>>& lanes, const std::vector<Unit>& units,
              int32_t threads, CompareProgress& progress) {
  std::vector<int32_t> d_mains;
  for (const Unit& unit : units) d_mains.push_back(unit.job.d_main);
  RunLargestFirst(
      d_mains, threads,
      [&](std::size_t u, int32_t /*slot*/) {
        Lane& lane = *lanes[units[u].lane];
        return RunJobInMemory(lane.runner, lane.context, units[u].job, lane.writer);
      },
      [&](std::size_t u, const UnitFailure& failure) {
        Lane& lane = *lanes[units[u].lane];
        const int32_t d_main = units[u].job.d_main;
        if (failure) {
          lane.failures[d_main] = *failure;
          progress.UnitFailed(lane.column, d_main, *failure);
        } else {
          progress.UnitFinished(lane.column, d_main);
        }
      });
}

// The best-value rows of every column: per variant the kerfs from the
// thickest down, so that a thinner kerf can take over a thicker one's options.
void ChooseBestOptions(ComparisonRun& run, const std::vector<std::unique_ptr<Lane>>& lanes,
                       const std::vector<DiameterJob>& jobs, int32_t threads,
                       CompareProgress& progress) {
  const int32_t options = run.context.depth;  // the band saw's context: the setting itself
  int32_t band_columns = 0;
  for (const ColumnRows& column : run.columns) {
    if (MethodOf(column.column.variant) == Method::kBand) ++band_columns;
  }
  progress.BeginLayered(band_columns * static_cast<int32_t>(jobs.size()));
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
        if (lane->wider && lane->column == column.column) wider = lane->writer.rows_by_diameter();
      }
      std::vector<DiameterJob> searched;
      for (const DiameterJob& job : jobs) {
        if (column.failures.count(job.d_main) == 0) searched.push_back(job);
      }
      const Method method = MethodOf(variant);
      const report::CheckRules rules = ColumnRules(column.column, run.context.sizes);
      std::vector<best::DiameterCandidates> candidates =
          best::GroupCandidates(method, run.context, searched, column.rows, wider);
      if (method == Method::kBand) {
        for (const auto& [d_main, why] : column.failures) {
          progress.LayeredFinished(column.column, d_main);
        }
        column.failures.merge(best::AddLayeredSearch(
            candidates, run.context, column.column.kerf, threads, layered::SearchLayered,
            [&](int32_t d_main) { progress.LayeredFinished(column.column, d_main); }));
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
  if (const std::optional<RunRefusal> refusal = RefuseTaskWithoutSizes(run.context)) {
    throw CompareError(RefusalText(*refusal));
  }
  const SettingsRow settings = ComparedSettings(run.context, options);
  MirrorSettings(BandVariant(), settings, run.context);
  const std::vector<DiameterJob> jobs = PreparedJobs(BandVariant(), run.context, &run.classes_note);
  run.context.database.reset();
  for (const DiameterJob& job : jobs) run.diameters.push_back(job.d_main);

  // Each kerf once, in the order given.
  std::vector<int32_t> kerfs;
  for (const int32_t kerf : options.kerfs) {
    if (std::find(kerfs.begin(), kerfs.end(), kerf) == kerfs.end()) kerfs.push_back(kerf);
  }
  if (kerfs.empty()) kerfs.push_back(settings.w_cutt);
  std::vector<std::unique_ptr<Lane>> lanes;
  for (const Column& column : ComparisonColumns(kerfs)) {
    TaskContext context = LaneContext(db_path, nn_task, column, settings, threads);
    lanes.push_back(std::make_unique<Lane>(column, std::move(context)));
    const int32_t wider = best::WiderOptions(MethodOf(column.variant), settings.depth);
    if (options.best && wider > settings.depth) {
      TaskContext wider_context = LaneContext(db_path, nn_task, column, settings, threads);
      wider_context.depth = ContextDepth(MethodOf(column.variant), wider);
      lanes.push_back(std::make_unique<Lane>(column, std::move(wider_context), true));
    }
  }

  std::vector<Unit> units;
  for (const DiameterJob& job : jobs) {
    for (std::size_t lane = 0; lane < lanes.size(); ++lane) units.push_back({lane, job});
  }
  progress.Begin(static_cast<int32_t>(units.size()), threads);
  RunUnits(lanes, units, threads, progress);
  run.units = static_cast<int32_t>(units.size());
  for (const std::unique_ptr<Lane>& lane : lanes) {
    if (!lane->wider) {
      run.columns.push_back({lane->column, lane->writer.rows_by_diameter(), {}, lane->failures});
    }
  }
  run.best = options.best;
  if (run.best) ChooseBestOptions(run, lanes, jobs, threads, progress);
  return run;
}

report::CheckRules ColumnRules(const Column& column, const std::vector<SizeItem>& sizes) {
  const Method method = MethodOf(column.variant);
  const bool flag = VariantFlag(column.variant);
  return {method, flag && method == Method::kBand, flag && method == Method::kRadial,
          static_cast<double>(column.kerf), sizes};
}

}  // namespace millplan::compare
