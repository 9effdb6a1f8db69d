// The plan over a real yard (`plan --yard`): the logs of harvesters' files
// and log tables, classed into the task's diameters, with each option's boards
// as they come off that class's real logs. The logs of a class that come off
// alike under every option are one kind, and each kind is a diameter of the
// problem of its own (the class's d_main, its logs, its options with the
// recovered boards and value, the saw time of the option on the task's log),
// so that the solver chooses per kind; the plan's figures then add the kinds
// of a class back together. Beside it, the plan of the same logs as the task's
// ideal logs, to say what the real logs lose.
#pragma once

#include <vector>

#include "plan/plan_inputs.h"
#include "plan/plan_problem.h"
#include "plan/plan_summary.h"
#include "plan/plan_what_if.h"
#include "plan/task_options.h"
#include "yard/yard_recovery.h"

namespace millplan::plan {

// The problem over the kinds of the yard's classes; `options` supplies each
// option's saw time. Options are matched by `vers`.
PlanProblem RealYardProblem(const TaskOptions& options, const yard::YardRecovery& recovery,
                            std::vector<OrderedSize> order, Objective objective);

// The yard's logs per class, as a LOGS.csv would give them: for the plan on
// the task's ideal logs.
Yard YardOfClasses(const yard::YardRecovery& recovery);

// The summary with the lines of one class and option, and the logs of one
// class, added together: a class's kinds as the planner reads the class.
PlanSummary MergeKinds(const PlanSummary& summary);

// The what-if of a new order read per class: its summary merged, and a change
// per class whose options sawn differ between the two plans.
WhatIf MergeKinds(WhatIf what_if, const PlanProblem& current, const PlanLogs& now);

}  // namespace millplan::plan
