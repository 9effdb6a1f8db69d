// The steps of the Run command that do not depend on the window: the finish
// diameter's cap, the per-run context fields and the list of diameters.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/run_front_end.h"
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

// The diameters of a run in ascending order: d_start, d_start + 10, ... (mm).
std::vector<int32_t> RunDiameters(const TaskContext& context);

// Why the mirrored settings cannot start a run.
enum class RunRefusal {
  kStartAboveFinish,
  kNegativeKerf,  // a kerf stored below 0 would keep the searches from ending
};
std::optional<RunRefusal> RefuseRun(const TaskContext& context);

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
int64_t MostRunRows(const TaskContext& context);

// Row numbers of `moving` end at 2147483647 (32 bits). Why a run that may
// write most_rows rows after the highest `nn` cannot number them, or nothing.
std::optional<std::string> RowNumberShortage(int32_t highest_nn, int64_t most_rows);

// Tells the front end whenever a statement of the run waits for the database.
void ReportDatabaseWaits(TaskContext& context, RunFrontEnd& front_end);

}  // namespace millplan
