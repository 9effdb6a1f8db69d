// `millplan run band|radial DB TASK`: the Run command without a window, on the
// same scheduler, optimisers and row writer as the programs.
#include <unistd.h>

#include <chrono>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>

#include "cli/commands.h"
#include "cli/terminal_progress.h"
#include "engine/moving_writer.h"
#include "engine/optimiser_runners.h"
#include "engine/run_preparation.h"
#include "engine/run_scheduler.h"
#include "launch/cutting_database.h"
#include "launch/task_loader.h"

namespace millplan::cli {
namespace {

struct RunOptions {
  std::string method;
  std::string db_path;
  int32_t nn_task = 0;
  std::optional<int32_t> d_start, d_fin, depth, kerf, threads;
  std::optional<double> busy_timeout;  // seconds
  std::optional<bool> lafet, board_center;
  SearchEngine engine = SearchEngine::kFast;
};

// A failure the operator must see; the run ends with exit code 1.
struct RunError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

void CheckRange(const char* option, SettingsField field, Method method, int32_t value) {
  if (const std::optional<std::string> refusal = OutsideSettingRange(option, field, method, value)) {
    throw RunError(*refusal);
  }
}

// Stores the options in `parameters1` as the window's controls would.
void StoreOptions(const RunOptions& options, const ProgramVariant& variant, CuttingDatabase& db,
                  int64_t rowid) {
  const Method method = variant.method;
  if (options.d_start) CheckRange("--d-start", SettingsField::kDStart, method, *options.d_start);
  if (options.d_fin) CheckRange("--d-fin", SettingsField::kDFin, method, *options.d_fin);
  if (options.depth) CheckRange("--depth", SettingsField::kDepth, method, *options.depth);
  if (options.kerf) CheckRange("--kerf", SettingsField::kWCutt, method, *options.kerf);
  if (options.d_start) db.UpdateSetting(rowid, SettingsField::kDStart, *options.d_start);
  if (options.d_fin) db.UpdateSetting(rowid, SettingsField::kDFin, *options.d_fin);
  if (options.depth) db.UpdateSetting(rowid, SettingsField::kDepth, *options.depth);
  if (options.kerf) db.UpdateSetting(rowid, SettingsField::kWCutt, *options.kerf);
  if (options.lafet) {
    if (variant.method != Method::kBand) throw RunError("--lafet belongs to the band-saw method");
    db.UpdateSetting(rowid, SettingsField::kLafet, *options.lafet ? 1 : 0);
  }
  if (options.board_center) {
    if (variant.method != Method::kRadial) throw RunError("--board-center belongs to the radial method");
    db.UpdateSetting(rowid, SettingsField::kBoardCenter, *options.board_center ? 1 : 0);
  }
}

void PrintSummary(CuttingDatabase& db, int32_t nn_task, double seconds) {
  const std::vector<BestOptionSummary> best = db.ReadBestOptionSummaries(nn_task);
  std::cout << "diameter  boards  volume m3  value\n";
  for (const BestOptionSummary& option : best) {
    std::cout << std::setw(8) << option.d_main << std::setw(8) << option.boards << std::fixed
              << std::setprecision(4) << std::setw(11) << option.volume << "  "
              << std::setprecision(4) << option.value << "\n";
  }
  std::cout << best.size() << " diameters with options, " << db.CountTaskMoving(nn_task)
            << " rows in moving, " << std::setprecision(2) << seconds << " s\n";
}

std::chrono::milliseconds BusyTimeout(const RunOptions& options) {
  if (!options.busy_timeout) return BusyTimeoutFromEnvironment();
  return std::chrono::milliseconds(static_cast<int64_t>(*options.busy_timeout * 1000));
}

// Before the progress display exists: a wait for the database is told on the error stream.
void NoteWaits(CuttingDatabase& db) {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(db.busy_timeout());
  db.SetBusyObserver([seconds] {
    std::cerr << "millplan run: waiting for the database, another program holds its lock (up to "
              << seconds.count() << " s)\n";
  });
}

int Run(const RunOptions& options) {
  const ProgramVariant& variant = options.method == "band" ? BandVariant() : RadialVariant();
  const int32_t processors = options.threads.value_or(LogicalProcessorCount());
  const bool band = variant.method == Method::kBand;
  {
    // The options go in first, as the window's controls would store them, so
    // that the task is read and checked with them.
    CuttingDatabase db(options.db_path, BusyTimeout(options));
    NoteWaits(db);
    if (const std::optional<std::string> why = db.WhyNotWritable()) {
      throw RunError("the results cannot be written to " + options.db_path + ": " + *why);
    }
    const std::optional<SettingsRow> settings = db.ReadSettings(band, !band);
    if (!settings) throw RunError("table parameters1 holds no settings row");
    StoreOptions(options, variant, db, settings->rowid);
  }
  TaskContext context = LoadTaskContext(variant, 0, options.nn_task, options.db_path, processors,
                                        BusyTimeout(options));
  if (!context.has_sizes()) {
    throw RunError("task " + std::to_string(options.nn_task) + " has no board sizes in table mov");
  }
  CuttingDatabase& db = *context.database;
  NoteWaits(db);
  const std::optional<SettingsRow> settings = db.ReadSettings(band, !band);
  if (!settings) throw RunError("table parameters1 holds no settings row");
  MirrorSettings(variant, *settings, context);

  const std::optional<int32_t> largest = LargestDiameter(context);
  if (!largest) {
    throw RunError("task " + std::to_string(options.nn_task) + " has no diameters in table circ");
  }
  if (*largest < context.d_fin) {
    // The finish diameter drops to the task's largest, and is stored so.
    db.UpdateSetting(settings->rowid, SettingsField::kDFin, *largest);
    context.d_fin = *largest;
  }
  if (const std::optional<RunRefusal> refusal = RefuseRun(context)) {
    throw RunError(*refusal == RunRefusal::kStartAboveFinish
                       ? "the start diameter " + std::to_string(context.d_start) +
                             " is above the finish diameter " + std::to_string(context.d_fin)
                       : std::string("the saw kerf w_cutt in parameters1 is negative"));
  }
  PrepareRunContext(variant, context);
  MovingTableWriter writer(context);
  const auto start = std::chrono::steady_clock::now();
  TerminalProgress progress(std::cout, std::cerr, isatty(STDOUT_FILENO) != 0,
                            RunDiameterCount(context));
  ReportDatabaseWaits(context, progress);
  writer.PrepareMoving();
  int exit_code = 0;
  {
    RunScheduler scheduler(context, writer, RunnerFor(variant.method, options.engine), progress);
    scheduler.BuildEntries();
    scheduler.StartWaitingDiameters();
    progress.queue().RunUntil([&] {
      return progress.run_finished() || scheduler.stalled() || progress.limit_diameter() != 0;
    });
    if (progress.limit_diameter() != 0) {
      // Ends at once: the other diameters' uncommitted rows are rolled back.
      std::cout.flush();
      std::cerr.flush();
      std::_Exit(2);
    }
    if (scheduler.stalled() || scheduler.failed_count() > 0) exit_code = 1;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  PrintSummary(db, options.nn_task, seconds);
  return exit_code;
}

}  // namespace

void AddRunCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<RunOptions>();
  CLI::App* run = app.add_subcommand("run", "Run the optimisation of a task, as the Run button does");
  run->add_option("METHOD", options->method, "band or radial")
      ->required()
      ->check(CLI::IsMember({"band", "radial"}));
  run->add_option("DB", options->db_path, "millstock.db of the task")->required()->check(CLI::ExistingFile);
  run->add_option("TASK", options->nn_task, "Task number")->required();
  run->add_option("--d-start", options->d_start, "Start diameter, mm (stored in parameters1)");
  run->add_option("--d-fin", options->d_fin, "Finish diameter, mm (stored)");
  run->add_option("--depth", options->depth, "Maximum number of options (stored)");
  run->add_option("--kerf", options->kerf, "Saw kerf, mm (stored)");
  // Flags are stored only when given: unset, the settings row keeps its value.
  auto lafet = std::make_shared<bool>(false);
  auto board_center = std::make_shared<bool>(false);
  CLI::Option* lafet_flag =
      run->add_flag("--lafet,!--no-lafet", *lafet, "Band saws: the lafet variant (stored)");
  CLI::Option* center_flag = run->add_flag("--board-center,!--no-board-center", *board_center,
                                           "Radial method: a board in the middle (stored)");
  run->add_option("--threads", options->threads, "Worker threads (default: logical processors)")
      ->check(CLI::Range(1, 256));
  run->add_option("--busy-timeout", options->busy_timeout,
                  "Seconds to wait for a lock another program holds on the database "
                  "(default: MILLPLAN_BUSY_TIMEOUT, else 120)")
      ->check(CLI::Range(0.0, 86400.0));
  // Hidden: the straightforward search, for checking the fast one on a real task.
  run->add_option("--engine", options->engine, "fast or reference")
      ->transform(CLI::CheckedTransformer(
          std::map<std::string, SearchEngine>{{"fast", SearchEngine::kFast},
                                              {"reference", SearchEngine::kReference}}))
      ->group("");
  run->callback([=, &exit_code] {
    if (lafet_flag->count() > 0) options->lafet = *lafet;
    if (center_flag->count() > 0) options->board_center = *board_center;
    try {
      exit_code = Run(*options);
    } catch (const RunError& e) {
      std::cerr << "millplan run: " << e.what() << "\n";
      exit_code = 1;
    } catch (const std::exception& e) {
      std::cerr << "millplan run: " << options->db_path << ": " << e.what() << "\n";
      exit_code = 1;
    }
  });
}

}  // namespace millplan::cli
