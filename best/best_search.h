// The searches behind the best-value mode: the rules' optimiser at the task's
// depth and the same optimiser kept wider, at a larger depth, and for band
// saws the layered search with its bound, every diameter in memory on worker
// threads. Nothing is written to the database.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "best/best_selection.h"
#include "engine/optimiser_runners.h"
#include "job/diameter_job.h"
#include "launch/moving_row.h"
#include "launch/program_variant.h"
#include "launch/task_context.h"

namespace millplan::best {

// How many times the task's options the band saw's wider search keeps. The
// radial search keeps its best option whatever its depth (a deeper ring only
// holds more of the options it passed on the way), so it gets no wider pass.
constexpr int32_t kBandWiderFactor = 8;
// The most options any search keeps (the settings' upper bound).
constexpr int32_t kMostOptions = 99;

// The wider search's "maximum number of options" for a task setting `options`.
int32_t WiderDepth(int32_t options, int32_t factor);
// The same with this method's factor; equal to `options` when there is no wider pass.
int32_t WiderOptions(Method method, int32_t options);

struct PassRows {
  std::vector<MovingRow> rows;              // by diameter, `vers` and `nn`
  std::map<int32_t, std::string> failures;  // diameter (mm) -> why it has no rows
};

// One search of `jobs` with the context as it stands, on `threads` workers,
// largest diameters first. `unit_done` is called on the calling thread after
// each diameter.
PassRows RunSearchPass(const TaskContext& context, Method method,
                       const std::vector<DiameterJob>& jobs, int32_t threads,
                       const std::function<void(int32_t d_main)>& unit_done = {},
                       SearchEngine engine = SearchEngine::kFast);

struct SearchRows {
  std::vector<MovingRow> rules;             // the rules' options, by diameter, `vers` and `nn`
  std::vector<MovingRow> wider;             // likewise
  std::map<int32_t, std::string> failures;  // diameter (mm) -> why it has no rows
};

// Called on the calling thread as each unit ends: units done, units in all,
// and the diameter (mm) of the unit that ended. For band saws the units
// include the layered search of every diameter, the mode's last stage.
using SearchProgress = std::function<void(int32_t done, int32_t total, int32_t d_main)>;

// Runs `jobs` with the depth of `context` (the rules' options), then, when `wider_options`
// exceeds the task's setting, with `wider_options` options, each on `threads`
// workers. The context's depth is changed for the wider pass and restored;
// nothing else is written. `progress` counts `later` more units after these.
SearchRows RunBestSearches(TaskContext& context, Method method,
                           const std::vector<DiameterJob>& jobs, int32_t wider_options,
                           int32_t threads, const SearchProgress& progress = {},
                           SearchEngine engine = SearchEngine::kFast, int32_t later = 0);

// The "maximum number of options" setting behind the context's depth.
int32_t OptionsSetting(Method method, const TaskContext& context);

// The full check's rules for the rows of a run of `method` with `context`'s settings.
report::CheckRules RunRules(Method method, const TaskContext& context);

struct BestModeRun {
  std::vector<BestDiameter> diameters;      // ascending, the failed ones left out
  std::map<int32_t, std::string> failures;  // diameter (mm) -> why it has no options
};

// The best-value options of `jobs` with the context's settings: the searches,
// then the choice per diameter, ascending, each band-saw diameter with its bound.
BestModeRun RunBestMode(TaskContext& context, Method method, const std::vector<DiameterJob>& jobs,
                        int32_t threads, const SearchProgress& progress = {});

// The task's best-value options with its stored settings, as `millplan run
// --best` would write them, without writing anything: the run is prepared as
// every run is (PrepareRun), and its refusal, a diameter without its `circ`
// row included, is thrown in the command line's words (std::runtime_error).
struct TaskBestOptions {
  TaskRow task;
  BestModeRun run;
  // A task of diameter classes is run on its own diameters (ClassStepText).
  std::optional<std::string> classes_note;
};
TaskBestOptions RunBestModeOnTask(const std::string& db_path, int32_t nn_task, Method method,
                                  int32_t threads, const SearchProgress& progress = {});

}  // namespace millplan::best
