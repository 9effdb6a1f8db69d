// Runs one task with every variant and every saw kerf asked for, on the run
// engine's optimisers, keeping each column's rows in memory: neither `moving`
// nor `parameters1` is written, so the host's results stay as they were.
//
// The columns share one set of worker threads: every (column, diameter) pair
// is one unit of work, taken by the next free worker, largest diameters
// first so that no long diameter is left alone at the end. Workers hand each
// finished unit to the calling thread, which alone talks to the progress.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "compare/compare_variant.h"
#include "launch/moving_row.h"
#include "launch/task_context.h"
#include "report/geometry_check.h"

namespace millplan::compare {

// What the command line may change against the stored settings; every field
// left empty keeps the value of `parameters1`.
struct CompareOptions {
  std::optional<int32_t> d_start;
  std::optional<int32_t> d_fin;
  std::optional<int32_t> depth;  // the stored "maximum number of options"
  std::vector<int32_t> kerfs;    // empty: the stored kerf alone
  int32_t threads = 1;
  // Also the best-value mode: a wider band-saw search, then per column the best
  // options of its own, its smaller diameters' and its thicker kerfs' options.
  bool best = false;
};

// The comparison cannot start: a bad option, a refused setting, a task
// without sizes or with a diameter it does not describe.
class CompareError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Told of each unit of work, always on the thread that called RunComparison.
class CompareProgress {
 public:
  virtual ~CompareProgress() = default;
  // Before the first unit starts: how many (column, diameter) units there are
  // and how many workers share them.
  virtual void Begin(int32_t units, int32_t workers) = 0;
  virtual void UnitFinished(const Column& column, int32_t d_main) = 0;
  // The unit has no rows: its worker failed, or the radial search needed too many stacks.
  virtual void UnitFailed(const Column& column, int32_t d_main, const std::string& why) = 0;
  // With `best`, after every unit: the layered search of each band-saw
  // column's diameters, `units` in all, then each as it ends (a diameter
  // without rows counts at once).
  virtual void BeginLayered(int32_t /*units*/) {}
  virtual void LayeredFinished(const Column& /*column*/, int32_t /*d_main*/) {}
};

struct ColumnRows {
  Column column;
  std::vector<MovingRow> rows;              // by diameter, option (`vers`) and `nn`
  std::vector<MovingRow> best_rows;         // the best-value mode's, likewise (with `best`)
  std::map<int32_t, std::string> failures;  // diameter (mm) -> why it has no rows
  // Band saws, with `best`: diameter (mm) -> the bound on every pattern searched.
  std::map<int32_t, double> best_bounds{};
};

struct ComparisonRun {
  // The task as the band-saw run loads it: task row, sizes and `circ` rows;
  // `d_start`, `d_fin` and `depth` of the comparison. No database connection.
  TaskContext context;
  std::vector<int32_t> diameters;  // d_start, d_start + 10, ... up to d_fin, or the task's classes
  // A task of diameter classes: how its run departs from the programs' 10 mm steps.
  std::optional<std::string> classes_note;
  std::vector<ColumnRows> columns;  // for each kerf in the order given, the four variants
  int32_t units = 0;                // (column, diameter) pairs computed, wider ones included
  bool best = false;                // the columns hold the best-value mode's rows too
};

// The columns for the kerfs: each kerf with every variant, in kVariants order.
std::vector<Column> ComparisonColumns(const std::vector<int32_t>& kerfs);

// Reads the task and the settings from the database file, checks the options
// as `millplan run` checks them (CompareError), and runs every column.
ComparisonRun RunComparison(const std::string& db_path, int32_t nn_task,
                            const CompareOptions& options, CompareProgress& progress);

// What the full check holds the rows of `column` to: its method, variant flag
// and kerf, and the task's sizes.
report::CheckRules ColumnRules(const Column& column, const std::vector<SizeItem>& sizes);

}  // namespace millplan::compare
