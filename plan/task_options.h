// A task's options as the planner needs them: read from `moving` by the
// report's reader after a run of either method, each option valued by the
// report's own measure, with its boards counted per size.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "launch/task_context.h"
#include "plan/plan_inputs.h"
#include "plan/plan_problem.h"

namespace millplan::plan {

struct TaskOptions {
  std::vector<SizeItem> sizes;             // the task's sizes in `mov`
  std::vector<YardDiameter> diameters;     // ascending `d_main`, counts 0

  std::set<int32_t> DiametersWithOptions() const;
};

// Database failures are thrown (SQLite::Exception), rows the report cannot
// read as report::ReportError.
TaskOptions LoadTaskOptions(const std::string& db_path, int32_t nn_task);

// The problem for the logs of `yard`: its diameters, each with its options and
// the price of a log, and the order.
PlanProblem MakePlanProblem(const TaskOptions& options, const Yard& yard,
                            std::vector<OrderedSize> order, Objective objective);

}  // namespace millplan::plan
