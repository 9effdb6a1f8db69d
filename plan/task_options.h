// A task's options as the planner needs them: read from `moving` by the
// report's reader after a run of either method, each option valued by the
// report's own measure, with its boards counted per size.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "launch/program_variant.h"
#include "launch/task_context.h"
#include "plan/plan_inputs.h"
#include "plan/plan_problem.h"
#include "report/task_report.h"
#include "sawtime/machine_settings.h"

namespace millplan::plan {

struct TaskOptions {
  std::vector<SizeItem> sizes;          // the task's sizes in `mov`
  std::vector<YardDiameter> diameters;  // ascending `d_main`, counts 0
  std::set<int32_t> task_diameters;     // the task's `circ` rows
  std::string why_none;                 // why a diameter of the task may be without options
  // The options as the report draws them: the plan draws those it saws itself,
  // so that its page never links drawings of another run. The best-value
  // options searched in memory, or the rows of `moving` read as their method's;
  // empty when that method is not known (no --method, no record of the run).
  std::optional<report::TaskReport> drawings;
  // Before the names of their drawings: "best_band_", "plan_radial_"; empty without drawings.
  std::string picture_prefix;
  // Rows of `moving` read without a record of their run: how they were read.
  std::optional<std::string> source_note;
  // Best-value options of a task of diameter classes: how their run departs
  // from the programs' 10 mm steps.
  std::optional<std::string> classes_note;

  std::set<int32_t> DiametersWithOptions() const;
  // What a yard line may name, for ReadYard.
  YardDiameters ForYard() const;
};

// How the options are timed: the method whose saw cuts them (and whose
// rows they are) and the saw's settings; the kerf is the stored one.
struct SawTiming {
  Method method = Method::kBand;
  sawtime::MachineSettings machine;
};

// One option as the plan weighs it: valued by the report's measure, its
// boards counted per size, timed on `timing`'s saw cut with `kerf` when given.
PlanOption PlanOptionOf(const report::SchemeOption& scheme, const DiameterJob& job,
                        const TaskRow& task, const std::optional<SawTiming>& timing, double kerf);

// Database failures are thrown (SQLite::Exception), rows the report cannot
// read as report::ReportError. With `timing`, each option gets its saw time,
// with the kerf the rows were written with (report::RulesOfRows); rows whose
// record names the other method than timing's are refused (ReportError).
TaskOptions LoadTaskOptions(const std::string& db_path, int32_t nn_task,
                            const std::optional<SawTiming>& timing = std::nullopt);

// The task's best-value options for `method` with its stored settings,
// searched in memory (`moving` is neither read nor written), timed on
// `machine`, `progress` told as each diameter's search ends. A refused
// setting is thrown as sawtime::SettingError.
TaskOptions BestTaskOptions(
    const std::string& db_path, int32_t nn_task, Method method, int32_t threads,
    const sawtime::MachineSettings& machine = sawtime::DefaultMachineSettings(),
    const std::function<void(int32_t done, int32_t total, int32_t d_main)>& progress = {});

// The problem for the logs of `yard`: its diameters, each with its options and
// the price of a log, and the order.
PlanProblem MakePlanProblem(const TaskOptions& options, const Yard& yard,
                            std::vector<OrderedSize> order, Objective objective);

}  // namespace millplan::plan
