// The run service's preparation: what every front end (the window, `millplan
// run`, the best-value mode, the comparison, the plan) does to turn a task and
// its settings into the jobs of a run, or into a refusal it words itself.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_front_end.h"
#include "job/diameter_job.h"
#include "launch/cutting_database.h"
#include "launch/program_variant.h"
#include "launch/task_context.h"

namespace millplan {

// The message "OPTION must lie between LOW and HIGH, not VALUE" when a run
// setting given on the command line lies outside what the window's control
// for it offers (diameters 100-700, options 1-25 for band saws and 1-99 for
// the radial method), or for the kerf outside what a stored kerf may hold
// (0-100); nothing when it fits.
std::optional<std::string> OutsideSettingRange(const char* option, SettingsField field,
                                               Method method, int32_t value);

// The largest `d_main` of the task's `circ` rows, or nothing when there are none.
std::optional<int32_t> LargestDiameter(const TaskContext& context);

// Number of diameters of a run: d_start, d_start + 10, ... not above d_fin
// (integer division; 0 or less when the start lies above the finish).
int32_t RunDiameterCount(const TaskContext& context);

// One diameter of a run and its job.
struct RunDiameter {
  int32_t d_main = 0;              // mm
  std::optional<DiameterJob> job;  // none: the task holds no single `circ` row for it
};

// How a run steps through the diameters.
enum class DiameterSteps {
  // The programs': d_start, d_start + 10, ... up to d_fin, whatever the task holds.
  kTenMillimetres,
  // millplan's: a task whose diameters step evenly by more than 10 mm (classes
  // of 20 mm, say) runs its own diameters from d_start to d_fin; any other
  // task, or one with no class in that range, steps by 10 mm.
  kTaskClasses,
};

// The step of the task's distinct diameters above 0 (mm) when they are at
// least two, all the same distance apart and that distance is above 10 mm;
// else nothing. A task of 10 mm rows with one missing is not a task of classes.
std::optional<int32_t> ClassStep(std::vector<int32_t> diameters);

// The `d_main` of the context's `circ` rows.
std::vector<int32_t> TaskDiameters(const TaskContext& context);

// The class step kTaskClasses runs the context's task with: ClassStep of its
// diameters when one of them lies from d_start to d_fin, else nothing (10 mm steps).
std::optional<int32_t> RunClassStep(const TaskContext& context, DiameterSteps steps);

// The diameters of a run in ascending order, each with its job
// (MakeDiameterJob): d_start, d_start + 10, ... up to d_fin, or with
// kTaskClasses and a RunClassStep the task's diameters from d_start to d_fin.
std::vector<RunDiameter> RunDiameters(const TaskContext& context,
                                      DiameterSteps steps = DiameterSteps::kTenMillimetres);

// Why a task and its settings make no run. Each front end words it: the
// window in its message boxes, the command line with RefusalText.
struct RunRefusal {
  enum class Kind {
    kNoTask,            // table tasks has no row for the task
    kNoSizes,           // table mov has no usable board size for it
    kNoSettings,        // table parameters1 holds no row
    kNoDiameters,       // table circ has no row for it
    kStartAboveFinish,  // after the finish diameter's cap
    kNegativeKerf,      // a kerf stored below 0 would keep the searches from ending
    kMissingDiameter,   // a diameter of the run has no single row in table circ
  };
  Kind kind = Kind::kNoTask;
  int32_t nn_task = 0;
  int32_t d_start = 0;  // mm, kStartAboveFinish
  int32_t d_fin = 0;    // mm, kStartAboveFinish
  int32_t d_main = 0;   // mm, kMissingDiameter
};

// The command line's words for a refusal ("task 5 has no board sizes in table mov").
std::string RefusalText(const RunRefusal& refusal);

// A task without usable sizes: kNoTask when the context's database has no row
// of `tasks` for it, else kNoSizes. Nothing for a task with sizes.
std::optional<RunRefusal> RefuseTaskWithoutSizes(const TaskContext& context);

// A stored task as a run in memory takes it (best mode, the plan's patterns):
// its context loaded with the stored settings of `program`'s method mirrored.
// A task without sizes or without a settings row is thrown as a
// std::runtime_error in the command line's words (RefusalText).
TaskContext LoadStoredTask(const ProgramVariant& program, const std::string& db_path,
                           int32_t nn_task, int32_t threads);

// How a run takes a diameter that the task does not describe.
enum class MissingDiameters {
  kInTheRun,  // the run reaches it and stops there (the scheduler tells the front end)
  kRefused,   // it refuses the run: a run in memory needs every diameter
};

// A run as prepared, or why there is none.
struct PreparedRun {
  std::optional<RunRefusal> refusal;  // set: no run
  bool finish_capped = false;         // d_fin dropped to the task's largest diameter
  int32_t class_step = 0;  // mm: the task's own diameters were run, this far apart; 0: 10 mm steps
  std::vector<RunDiameter> diameters;  // empty when refused

  // The jobs of the diameters that have one, in run order.
  std::vector<DiameterJob> jobs() const;
};

// The one preparation of a run, for every front end and every run in memory,
// from the task and the settings mirrored in the context: read from the
// database, or a value built in memory (any sizes and prices; without a
// database the caller fills `lafet_sizes`). In order:
//   1. a task without sizes or without diameters is refused;
//   2. `d_fin` drops to the task's largest diameter, as far as the window's
//      finish control goes (finish_capped; a front end that stores settings
//      stores it, as the window's d2 does), even when step 3 refuses;
//   3. a start above the finish and a negative kerf are refused;
//   4. the per-run fields are set (PrepareRunContext);
//   5. the diameters and their jobs, stepped as `steps` says; with kRefused
//      the first diameter without a job refuses the run.
// Failures of the database in step 4 are thrown (SQLite::Exception, DataError).
PreparedRun PrepareRun(const ProgramVariant& variant, TaskContext& context,
                       MissingDiameters missing,
                       DiameterSteps steps = DiameterSteps::kTenMillimetres);

// A front end's words for a run of the task's own diameters ("the task's
// diameters step by 20 mm: this run computes its 17 diameters from 140 to 460
// mm; bandplan and spokeplan step by 10 mm and stop at 150, which no row
// describes"), or nothing for a run in 10 mm steps.
std::optional<std::string> ClassStepText(const PreparedRun& run, const TaskContext& context);

// Per-run fields: the radial method's `deviation_limit` = 1; band saws with
// `lafet` on reload the unflagged sizes, ordered by width, then thickness, and
// check them as at launch (DataError), since the host may have changed them.
void PrepareRunContext(const ProgramVariant& variant, TaskContext& context);

// Why the run's rows could not be written (a read-only file or folder), or
// nothing. Asked before anything is stored or searched.
std::optional<std::string> UnwritableDatabase(TaskContext& context);

// The most rows a run of the context's settings can write, an upper bound
// known before it starts: per diameter of the run that has a job, the options
// (`depth`, or `depth` + 1 for the radial method's context) times the most
// boards its cross-section holds. Boards of an option do not overlap and lie
// inside the log, so they are at most the square of the log's largest
// diameter over the smallest board face.
int64_t MostRunRows(const TaskContext& context,
                    DiameterSteps steps = DiameterSteps::kTenMillimetres);

// Row numbers of `moving` end at 2147483647 (32 bits). Why a run that may
// write most_rows rows after the highest `nn` cannot number them, or nothing.
std::optional<std::string> RowNumberShortage(int32_t highest_nn, int64_t most_rows);

// Tells the front end whenever a statement of the run waits for the database.
void ReportDatabaseWaits(TaskContext& context, RunFrontEnd& front_end);

}  // namespace millplan
