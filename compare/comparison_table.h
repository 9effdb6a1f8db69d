// What the comparison shows, worked out once from its rows: per diameter the
// best option (`vers` 0) of every column with its measures, the winner and
// runner-up among the variants of each kerf, and per kerf which variant wins
// in which diameter range and what choosing per diameter brings over the best
// single variant.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compare/comparison_run.h"
#include "report/task_report.h"

namespace millplan::compare {

// Values closer than this (price × m³) are a tie: the sums of the same boards
// in another order may differ in their last bits. A tie goes to the variant
// listed first.
constexpr double kValueTolerance = 1e-9;

// The best option of one column at one diameter.
struct Cell {
  std::optional<report::OptionReport> best;  // absent: no option, or the unit failed
  std::string failure;                       // why the unit has no rows, if it failed
  std::optional<double> best_mode_value;     // the best-value mode's first option (with `best`)
  std::optional<double> best_mode_bound;     // band saws: the bound on every pattern it searched
};

// The winner and runner-up of one kerf's variants at one diameter, as column indices.
struct Ranking {
  std::optional<size_t> winner;
  std::optional<size_t> runner_up;
  // Winner's value minus the runner-up's; 0 without a runner-up.
  double gain = 0.0;
  // The runner-up's value is within kValueTolerance of the winner's.
  bool tie = false;
};

struct DiameterComparison {
  DiameterJob job;
  std::vector<Cell> cells;        // by column
  std::vector<Ranking> rankings;  // by kerf
};

// Consecutive diameters won by one column.
struct WinRange {
  size_t column = 0;
  int32_t d_from = 0;
  int32_t d_to = 0;
  int32_t diameters = 0;
};

struct KerfSummary {
  int32_t kerf = 0;
  std::vector<size_t> columns;        // the kerf's four variants, in kVariants order
  std::vector<double> totals;         // each variant's value summed over the diameters
  std::vector<double> best_totals;    // the same in the best-value mode (with `best`)
  std::vector<WinRange> ranges;       // in diameter order
  double chosen_total = 0.0;          // the winners' values summed: choosing per diameter
  std::optional<size_t> best_single;  // the column with the highest total
  double best_single_total = 0.0;
};

struct Comparison {
  TaskRow task;
  int32_t d_start = 0;
  int32_t d_fin = 0;
  int32_t depth = 0;
  std::vector<Column> columns;
  std::vector<int32_t> kerfs;  // in the order given
  std::vector<DiameterComparison> diameters;
  std::vector<KerfSummary> summaries;  // by kerf
  report::SizePalette palette;         // one colour per size across every drawing
  int32_t failures = 0;                // units without rows
  bool best = false;                   // the best-value mode is shown beside the rules
  sawtime::MachineSettings machine;    // the saws the best options are timed on
  std::string currency;  // named in the headers of value (--currency); empty: "price × m³"
};

// The ranking of values (one per column of a kerf; nothing where a column has
// no option): the highest wins, a tie within kValueTolerance goes to the
// earlier position. Positions index `values`.
Ranking RankValues(const std::vector<std::optional<double>>& values);

// Each column's best options are timed on its method's saw of `machine`.
Comparison Compare(const ComparisonRun& run,
                   const sawtime::MachineSettings& machine = sawtime::DefaultMachineSettings());

// File name of the drawing of a column's best option at d_main: "band-lafet_k3_d300.svg".
std::string DrawingFileName(const Column& column, int32_t d_main);

// The summary lines the page and the terminal show: per kerf the winning
// ranges and the totals, then, with several kerfs, what each blade brings.
std::vector<std::string> SummaryLines(const Comparison& comparison);

}  // namespace millplan::compare
