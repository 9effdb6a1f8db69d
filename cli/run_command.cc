// `millplan run band|radial DB TASK`: the Run command without a window, on the
// same scheduler, optimisers and row writer as the programs.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <iomanip>
#include <iostream>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "best/best_search.h"
#include "build_settings.h"
#include "cli/best_progress.h"
#include "cli/commands.h"
#include "cli/saw_arguments.h"
#include "cli/terminal_progress.h"
#include "engine/moving_writer.h"
#include "engine/optimiser_runners.h"
#include "engine/run_preparation.h"
#include "engine/run_scheduler.h"
#include "job/job_runner.h"
#include "launch/cutting_database.h"
#include "launch/instance_guard.h"
#include "launch/run_record.h"
#include "launch/task_loader.h"
#include "launch/task_validation.h"
#include "report/saw_time_table.h"
#include "report/table_columns.h"
#include "report/task_schemes.h"
#include "report/text_format.h"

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
  bool best = false;  // the best-value mode in place of the rules
  SawArguments saw;
  std::string currency;  // --currency: named in the headers of value
};

// A failure the operator must see; the run ends with exit code 1, or 4 when
// another optimiser holds the single-instance guard.
struct RunError : std::runtime_error {
  explicit RunError(const std::string& message, int code = 1)
      : std::runtime_error(message), exit_code(code) {}
  int exit_code;
};

// Kept apart from 1 so that a script can tell a run worth repeating later from one that was
// refused.
constexpr int kGuardHeldExitCode = 4;

void CheckRange(const char* option, SettingsField field, Method method, int32_t value) {
  if (const std::optional<std::string> refusal =
          OutsideSettingRange(option, field, method, value)) {
    throw RunError(*refusal);
  }
}

// The stored settings with the options applied, in memory: each option is
// checked as the window's control would limit it, nothing is stored yet.
SettingsRow WithOptions(const RunOptions& options, const ProgramVariant& variant,
                        SettingsRow settings) {
  const Method method = variant.method;
  // The optional holds a value for both forms of the flag, so `--no-lafet` on a radial run is
  // refused just as `--lafet` is.
  if (options.lafet && method != Method::kBand) {
    throw RunError("--lafet belongs to the band-saw method");
  }
  if (options.board_center && method != Method::kRadial) {
    throw RunError("--board-center belongs to the radial method");
  }
  // Only values given as options are checked here. A stored value outside the control's range
  // passes, and PrintSettings tells the operator that it is used at the range's end.
  if (options.d_start) CheckRange("--d-start", SettingsField::kDStart, method, *options.d_start);
  if (options.d_fin) CheckRange("--d-fin", SettingsField::kDFin, method, *options.d_fin);
  if (options.depth) CheckRange("--depth", SettingsField::kDepth, method, *options.depth);
  if (options.kerf) CheckRange("--kerf", SettingsField::kWCutt, method, *options.kerf);
  // An option replaces the stored value by being present, not by being nonzero: with 4 stored,
  // `--kerf 0` gives 0 and no `--kerf` leaves 4.
  settings.d_start = options.d_start.value_or(settings.d_start);
  settings.d_fin = options.d_fin.value_or(settings.d_fin);
  settings.depth = options.depth.value_or(settings.depth);
  settings.w_cutt = options.kerf.value_or(settings.w_cutt);
  settings.lafet = options.lafet.value_or(settings.lafet);
  settings.board_center = options.board_center.value_or(settings.board_center);
  return settings;
}

// Stores the given options in `parameters1` as the window's controls would,
// once every check has passed.
void StoreOptions(const RunOptions& options, CuttingDatabase& db, int64_t rowid) {
  const std::pair<SettingsField, std::optional<int32_t>> given[] = {
      {SettingsField::kDStart, options.d_start},
      {SettingsField::kDFin, options.d_fin},
      {SettingsField::kDepth, options.depth},
      {SettingsField::kWCutt, options.kerf},
      {SettingsField::kLafet,
       options.lafet ? std::optional<int32_t>(*options.lafet) : std::nullopt},
      {SettingsField::kBoardCenter,
       options.board_center ? std::optional<int32_t>(*options.board_center) : std::nullopt}};
  for (const auto& [field, value] : given) {
    if (value) db.UpdateSetting(rowid, field, *value);
  }
}

// Where a setting the run uses came from: given as an option (and stored for
// the next run), stored in parameters1, or stored outside the window control's
// range and used at its end.
std::string SourceOf(const std::string& option, bool given, int32_t stored, int32_t used,
                     const std::string& unit) {
  // With 750 stored and 700 used, for example, the text reads "stored 750 mm, outside the window's
  // range: used at its end, as the window would".
  if (stored != used) {
    return (given ? "given as " + option + ", stored " : std::string("stored ")) +
           std::to_string(stored) + unit +
           ", outside the window's range: used at its end, as the window would";
  }
  return given ? "given as " + option + ", stored in parameters1 for the next run"
               : "stored in parameters1";
}

// The settings first, so that a run never depends unseen on what an earlier
// run's options left in parameters1.
void PrintSettings(const RunOptions& options, Method method, const SettingsRow& settings,
                   const TaskContext& context, bool capped) {
  // The settings at the positions the window's controls would take; comparing them with the stored
  // ones shows SourceOf which values were moved.
  const SettingsRow used = AtControlPositions(method, settings);
  const std::string mm = " mm";
  const bool band = method == Method::kBand;
  const std::optional<bool> flag_given = band ? options.lafet : options.board_center;
  const bool flag = band ? settings.lafet : settings.board_center;
  const std::string flag_option = band ? "lafet" : "board-center";
  // The finish diameter comes from the context because the cap may have lowered it. The kerf and
  // the flag pass equal stored and used values, so SourceOf reports only their origin, never a
  // move to the range's end.
  const std::vector<std::vector<std::string>> table{
      {"setting", "used", "from"},
      {"start diameter", std::to_string(used.d_start) + mm,
       SourceOf("--d-start", options.d_start.has_value(), settings.d_start, used.d_start, mm)},
      {"finish diameter", std::to_string(context.d_fin) + mm,
       capped ? "the task's largest diameter, stored so as the window does (" +
                    std::string(options.d_fin ? "--d-fin" : "parameters1") + " gave " +
                    std::to_string(settings.d_fin) + mm + ")"
              : SourceOf("--d-fin", options.d_fin.has_value(), settings.d_fin, used.d_fin, mm)},
      {"options per diameter", std::to_string(used.depth),
       SourceOf("--depth", options.depth.has_value(), settings.depth, used.depth, "")},
      {"saw kerf", std::to_string(settings.w_cutt) + mm,
       SourceOf("--kerf", options.kerf.has_value(), settings.w_cutt, settings.w_cutt, mm)},
      {band ? "lafet" : "centre board", flag ? "on" : "off",
       SourceOf((flag ? "--" : "--no-") + flag_option, flag_given.has_value(), 0, 0, "")},
  };
  std::cout << "Settings (parameters1 row " << settings.rowid << "):\n"
            << report::FixedWidthText(table, "  ", "lrl");
  // Only options that StoreOptions writes count here; `--threads`, `--best`, `--busy-timeout`,
  // `--engine` and the saw arguments last for this run alone.
  if (options.d_start || options.d_fin || options.depth || options.kerf || options.lafet ||
      options.board_center) {
    std::cout << "The options given stay stored in parameters1, as the window stores its "
                 "controls: the next run, and bandplan or spokeplan, starts from them.\n";
  }
}

// What each diameter of the run came to, then the totals.
void PrintSummary(CuttingDatabase& db, int32_t nn_task, const std::vector<DiameterEntry>& entries,
                  const std::set<int32_t>& failed, double seconds, const std::string& currency) {
  std::map<int32_t, BestOptionSummary> best;
  for (const BestOptionSummary& option : db.ReadBestOptionSummaries(nn_task)) {
    best[option.d_main] = option;
  }
  int32_t with_options = 0;
  int32_t without_option = 0;
  int32_t not_computed = 0;
  // Units in the header: the value is the boards' price per m³ times their m³.
  std::cout << report::InCurrency("Ø, mm  boards  volume, m³  value, price × m³\n", currency)
            << std::fixed;
  for (const DiameterEntry& entry : entries) {
    std::cout << std::setw(5) << entry.d_main;
    if (const auto found = best.find(entry.d_main); found != best.end()) {
      const BestOptionSummary& option = found->second;
      // Rounded as every other table rounds: the saw-time table below shows the same value.
      std::cout << std::setw(8) << option.boards << std::setw(12) << report::Fixed(option.volume, 4)
                << "  " << report::Fixed(option.value, 4) << "\n";
      ++with_options;
    } else if (failed.count(entry.d_main)) {
      std::cout << "  failed, no rows written\n";
    } else if (entry.done != 0) {
      std::cout << "  no option: no board fits\n";
      ++without_option;
    } else {
      std::cout << "  not computed\n";
      ++not_computed;
    }
  }
  std::cout << entries.size() << " diameters: " << with_options << " with options, "
            << without_option << " without an option, " << failed.size() << " failed";
  if (not_computed > 0) std::cout << ", " << not_computed << " not computed";
  std::cout << "; " << db.CountTaskMoving(nn_task) << " rows in moving, " << std::setprecision(2)
            << seconds << " s\n";
}

// The option wins over the environment. Seconds become whole milliseconds by rounding: 0.25 gives
// 250.
std::chrono::milliseconds BusyTimeout(const RunOptions& options) {
  if (!options.busy_timeout) return BusyTimeoutFromEnvironment();
  return std::chrono::milliseconds(std::llround(*options.busy_timeout * 1000));
}

// Before the progress display exists: a wait for the database is told on the
// error stream, from the first read on (a lock that keeps readers out, such as
// an EXCLUSIVE or PENDING one, makes the very first statement wait).
std::function<void()> NoteWaits(std::chrono::milliseconds timeout) {
  const double seconds = std::chrono::duration<double>(timeout).count();
  return [seconds] {
    std::cerr << "millplan run: waiting for the database, another program holds its lock (up to "
              << SecondsText(seconds) << " s)\n";
  };
}

// What the run is, kept beside its rows so that check, render and plan know
// whose rows they read.
RunRecord RecordOf(const RunOptions& options, Method method, const SettingsRow& settings) {
  RunRecord record;
  record.nn_task = options.nn_task;
  record.method = method;
  record.variant_flag = method == Method::kBand ? settings.lafet : settings.board_center;
  record.w_cutt = settings.w_cutt;
  record.depth = AtControlPositions(method, settings).depth;
  record.best = options.best;
  return record;
}

// One optimiser at a time, as the programs: bandplan, spokeplan and runs of
// millplan share the guard.
InstanceGuard TakeGuard() {
  try {
    std::optional<InstanceGuard> guard = InstanceGuard::Acquire(build_settings::kGuardName);
    if (!guard) {
      throw RunError(
          "another optimiser (bandplan, spokeplan or millplan run) of this user is "
          "running; run again once it has finished",
          kGuardHeldExitCode);
    }
    return std::move(*guard);
  } catch (const GuardError& error) {
    throw RunError(std::string("the single-instance guard cannot be made: ") + error.what());
  }
}

// Per diameter the best-value option against the rules' best, and for band
// saws against the bound on every pattern searched: best / bound is how much
// of the most that family can earn the option takes.
void PrintBestSummary(const std::vector<best::BestDiameter>& diameters, int64_t rows,
                      double seconds, const std::string& currency) {
  std::cout << report::InCurrency(
      "Ø, mm  boards  rules' value  best value   gain, %  bound, "
      "price × m³  best/bound, %  gap, %   pairs  best option from\n",
      currency, true);
  for (const best::BestDiameter& diameter : diameters) {
    if (diameter.options.empty()) continue;
    const best::BestOption& top = diameter.options.front();
    const char* source = top.source == best::Source::kRules     ? "the rules"
                         : top.source == best::Source::kWider   ? "the wider search"
                         : top.source == best::Source::kLayered ? "the layered search"
                                                                : "a smaller log";
    std::cout << std::setw(5) << diameter.job.d_main << std::setw(8) << top.scheme.boards.size()
              << std::setw(14) << report::Fixed(diameter.rules_value, 4) << std::setw(12)
              << report::Fixed(top.value, 4) << std::setw(10)
              << report::Fixed(
                     diameter.rules_value > 0 ? 100 * (top.value / diameter.rules_value - 1) : 0.0,
                     1);
    if (diameter.bound > 0) {
      std::cout << std::setw(19) << report::Fixed(diameter.bound, 4) << std::setw(15)
                << report::Fixed(100 * top.value / diameter.bound, 1) << std::setw(8)
                << report::Fixed(100 * (1 - top.value / diameter.bound), 2) << std::setw(8)
                << (std::to_string(diameter.pairs_searched) + (diameter.pairs_closed ? "" : "+"));
    } else {
      std::cout << std::setw(19) << "-" << std::setw(15) << "-" << std::setw(8) << "-"
                << std::setw(8) << "-";
    }
    std::cout << "  " << source;
    if (top.source == best::Source::kCarried) std::cout << " (" << top.from_d_main << " mm)";
    std::cout << "\n";
  }
  std::cout << "(values: the boards' price per m³ × their m³; pairs: pairs of cuts the layered "
               "search packed in full, + where it stopped at its limit with pairs left open)\n"
            << rows << " rows in moving, " << std::fixed << std::setprecision(2) << seconds
            << " s\n";
}

// After the summary: every option's time on the saw, from the rows written.
void PrintSawTime(const RunOptions& options, Method method, double kerf,
                  const sawtime::MachineSettings& machine) {
  try {
    const report::TaskSchemes schemes =
        report::LoadTaskSchemes(options.db_path, options.nn_task, method);
    std::cout << "\n"
              << report::InCurrency(report::SawTimeTable(schemes, kerf, machine), options.currency,
                                    true);
  } catch (const std::exception& e) {
    std::cerr << "millplan run: the saw time cannot be shown: " << e.what() << "\n";
  }
}

// `run --best`: both searches in memory, the choice per diameter, then the
// rows through the same writer as a run: numbered from the highest `nn`, the
// task's earlier rows replaced, one transaction per diameter.
int RunBest(Method method, TaskContext& context, const PreparedRun& prepared,
            MovingTableWriter& writer, const std::string& currency) {
  std::cout << "best-value mode: these rows are the best-value options, not the rules' own; "
               "the programs the host starts write the rules' rows\n";
  const auto start = std::chrono::steady_clock::now();
  int exit_code = 0;
  for (const RunDiameter& diameter : prepared.diameters) {
    if (diameter.job) continue;
    const RunRefusal missing{RunRefusal::Kind::kMissingDiameter, context.task.nn_task, 0, 0,
                             diameter.d_main};
    std::cerr << "millplan run: " << RefusalText(missing) << "; it was left out\n";
    exit_code = 1;
  }
  const std::vector<DiameterJob> jobs = prepared.jobs();
  const best::BestModeRun run =
      best::RunBestMode(context, method, jobs, context.processor_count,
                        BestSearchProgress(std::cout, std::cerr, isatty(STDERR_FILENO) != 0));
  for (const auto& [d_main, why] : run.failures) {
    std::cerr << "millplan run: diameter " << d_main << " failed: " << why << "\n";
    exit_code = 1;
  }
  writer.PrepareMoving();
  int64_t rows = 0;
  for (const best::BestDiameter& diameter : run.diameters) {
    JobResult result;
    for (const best::BestOption& option : diameter.options) {
      for (const report::PlacedBoard& board : option.scheme.boards)
        result.rows.push_back(board.row);
    }
    try {
      WriteJobRows(result, writer);  // numbered by the writer, as a run's rows
      rows += static_cast<int64_t>(result.rows.size());
    } catch (const std::exception& e) {
      std::cerr << "millplan run: diameter " << diameter.job.d_main
                << " failed, its rows were not written: " << e.what() << "\n";
      exit_code = 1;
    }
  }
  PrintBestSummary(run.diameters, rows,
                   std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                   currency);
  return exit_code;
}

int Run(const RunOptions& options) {
  const ProgramVariant& variant = options.method == "band" ? BandVariant() : RadialVariant();
  const int32_t processors = options.threads.value_or(LogicalProcessorCount());
  const bool band = variant.method == Method::kBand;
  const sawtime::MachineSettings machine = MachineSettingsOf(options.saw);
  const InstanceGuard guard = TakeGuard();

  // Every check comes before anything is stored or deleted.
  TaskContext context = LoadTaskContext(variant, 0, options.nn_task, options.db_path, processors,
                                        BusyTimeout(options), SettingsCheck::kByCaller,
                                        NoteWaits(BusyTimeout(options)));
  CuttingDatabase& db = *context.database;
  if (const std::optional<std::string> why = db.WhyNotWritable()) {
    throw RunError("the results cannot be written to " + options.db_path + ": " + *why);
  }
  if (const std::optional<RunRefusal> refusal = RefuseTaskWithoutSizes(context)) {
    throw RunError(RefusalText(*refusal));
  }
  const std::optional<SettingsRow> stored = db.ReadSettings(band, !band);
  if (!stored) throw RunError(RefusalText({RunRefusal::Kind::kNoSettings, options.nn_task}));
  const SettingsRow settings = WithOptions(options, variant, *stored);
  ValidateSettings(variant, settings);
  MirrorSettings(variant, settings, context);

  // A task of diameter classes runs its own diameters, where the programs stop at the first gap.
  const PreparedRun prepared =
      PrepareRun(variant, context, MissingDiameters::kInTheRun, DiameterSteps::kTaskClasses);
  const std::optional<RunRefusal>& refusal = prepared.refusal;
  if (refusal && refusal->kind == RunRefusal::Kind::kNoDiameters) {
    throw RunError(RefusalText(*refusal));
  }
  // The finish diameter drops to the task's largest as far as the window's d2
  // goes, and is stored below as d2 stores it.
  const bool capped = prepared.finish_capped;
  PrintSettings(options, variant.method, settings, context, capped);
  if (refusal) throw RunError(RefusalText(*refusal));
  if (const std::optional<std::string> classes = ClassStepText(prepared, context)) {
    std::cout << "Diameter classes: " << *classes << ".\n";
  }
  if (const std::optional<std::string> why = RowNumberShortage(
          db.ReadHighestMovingNn(), MostRunRows(context, DiameterSteps::kTaskClasses))) {
    throw RunError(*why);
  }
  MovingTableWriter writer(context, RecordOf(options, variant.method, settings));
  // Table moving's own refusals (a column missing, a constraint of the host's),
  // tried and rolled back before anything is stored or deleted.
  writer.CheckMoving();

  StoreOptions(options, db, stored->rowid);
  if (capped) db.UpdateSetting(stored->rowid, SettingsField::kDFin, context.d_fin);

  if (options.best) {
    const int best_exit_code = RunBest(variant.method, context, prepared, writer, options.currency);
    PrintSawTime(options, variant.method, settings.w_cutt, machine);
    return best_exit_code;
  }
  const auto start = std::chrono::steady_clock::now();
  TerminalProgress progress(std::cout, std::cerr, isatty(STDOUT_FILENO) != 0,
                            static_cast<int32_t>(prepared.diameters.size()));
  ReportDatabaseWaits(context, progress);
  writer.PrepareMoving();
  int exit_code = 0;
  {
    RunScheduler scheduler(context, writer, RunnerFor(variant.method, options.engine), progress);
    scheduler.BuildEntries(prepared.diameters);
    scheduler.StartWaitingDiameters();
    progress.queue().RunUntil([&] {
      return progress.run_finished() || scheduler.stalled() || progress.limit_diameter() != 0;
    });
    if (progress.limit_diameter() != 0) {
      // Ends at once: the other diameters' uncommitted rows are rolled back.
      std::cout.flush();
      std::cerr.flush();
      std::_Exit(1);
    }
    if (scheduler.stalled() || scheduler.failed_count() > 0) exit_code = 1;
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    PrintSummary(db, options.nn_task, scheduler.entries(), progress.failed(), seconds,
                 options.currency);
  }
  PrintSawTime(options, variant.method, settings.w_cutt, machine);
  return exit_code;
}

}  // namespace

void AddRunCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<RunOptions>();
  CLI::App* run = app.add_subcommand(
      "run",
      "Run the optimisation of a task, as the Run button does (a task whose diameters step evenly "
      "by more than 10 mm, as classes, runs them all, where the programs stop at the first gap); "
      "exit 1 when a setting or value is refused or a diameter fails, 4 while another optimiser "
      "runs");
  run->add_option("METHOD", options->method, "band or radial")
      ->required()
      ->check(CLI::IsMember({"band", "radial"}));
  run->add_option("DB", options->db_path, "millstock.db of the task")
      ->required()
      ->check(CLI::ExistingFile);
  run->add_option("TASK", options->nn_task, "Task number")->required();
  run->add_option("--d-start", options->d_start,
                  "Start diameter, 100-700 mm (stored in parameters1)");
  run->add_option("--d-fin", options->d_fin, "Finish diameter, 100-700 mm (stored)");
  run->add_option("--depth", options->depth,
                  "Maximum number of options: band 1-25, radial 1-99 (stored)");
  run->add_option("--kerf", options->kerf, "Saw kerf, 0-100 mm (stored)");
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
  run->add_flag("--best", options->best,
                "Best-value mode: per diameter the most valuable options of the rules, a wider "
                "search and the options of smaller logs that fit; not the rules' own rows");
  // Hidden: the straightforward search, for checking the fast one on a real task.
  run->add_option("--engine", options->engine, "fast or reference")
      ->transform(CLI::CheckedTransformer(std::map<std::string, SearchEngine>{
          {"fast", SearchEngine::kFast}, {"reference", SearchEngine::kReference}}))
      ->group("");
  AddSawArguments(*run, options->saw);
  AddCurrencyOption(*run, options->currency);
  run->callback([=, &exit_code] {
    if (lafet_flag->count() > 0) options->lafet = *lafet;
    if (center_flag->count() > 0) options->board_center = *board_center;
    try {
      exit_code = Run(*options);
    } catch (const RunError& e) {
      std::cerr << "millplan run: " << e.what() << "\n";
      exit_code = e.exit_code;
    } catch (const sawtime::SettingError& e) {
      std::cerr << "millplan run: " << e.what() << "\n";
      exit_code = 2;
    } catch (const std::exception& e) {
      std::cerr << "millplan run: " << options->db_path << ": " << e.what() << "\n";
      exit_code = 1;
    }
  });
}

}  // namespace millplan::cli
