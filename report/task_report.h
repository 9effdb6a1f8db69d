// Everything the rendered report shows, worked out once from a task's
// schemes: per option its measures, its findings and the file of its drawing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "report/geometry_check.h"
#include "report/option_measures.h"
#include "report/option_saw_time.h"
#include "report/task_schemes.h"

namespace millplan::report {

struct OptionReport {
  SchemeOption option;
  OptionMeasures measures;
  std::vector<Finding> findings;
  std::string picture;     // file name of its drawing, relative to the index
  OptionSawTime saw_time;  // on the saw of the report's method
};

// What the best-value mode found beside a diameter's options.
struct BestFigures {
  double rules_value = 0.0;    // the rules' best option as written (0: none)
  double bound = 0.0;          // band saws: at least every pattern searched (0: no bound)
  int32_t pairs_searched = 0;  // band saws: pairs of cuts packed in full by the layered search
  bool pairs_closed = false;  // band saws: every pair closed, or the best within 0.1 % of the bound
};

struct DiameterReport {
  DiameterJob job;
  std::vector<OptionReport> options;  // ascending `vers`: the optimiser's rank
  BestFigures best;                   // a best-value report only
};

// The order of sizes in legends and colours: thickness, width, length.
bool SizeBefore(const SizeItem& a, const SizeItem& b);

// Fill colour of each size (`nn_mov`), the same in every drawing of a task.
using SizePalette = std::map<int32_t, std::string>;

// Colours for the given sizes in legend order, so that neighbours in a legend
// differ; a report that sets several tasks' drawings side by side passes the
// sizes of all of them.
SizePalette MakeSizePalette(std::vector<SizeItem> sizes);

struct TaskReport {
  Method method = Method::kBand;
  TaskRow task;
  std::vector<DiameterReport> diameters;
  std::vector<int32_t> without_rows;  // diameters of the task without rows, ascending
  SizePalette palette;
  // The options are the best-value mode's, searched in memory, and each
  // diameter holds its BestFigures.
  bool best_mode = false;
  // What the prices are in (--currency), named in every header of value;
  // empty: the unit "price × m³".
  std::string currency;
};

// Every option's findings come from the full check under `rules`, its saw
// time from the model of `rules`' method, cut with its kerf on `machine`.
TaskReport MakeTaskReport(
    const TaskSchemes& schemes, const CheckRules& rules,
    const sawtime::MachineSettings& machine = sawtime::DefaultMachineSettings());

// File name of the drawing of one option: "d300_v0.svg".
std::string PictureFileName(int32_t d_main, int32_t vers);

// File name of the 3-D view beside the drawing named `picture`:
// "d300_v0.svg" gives "d300_v0_3d.svg".
std::string View3dFileName(const std::string& picture);

}  // namespace millplan::report
