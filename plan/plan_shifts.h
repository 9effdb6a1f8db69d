// The plan against the saw's shifts: the saw-hours it takes against those
// available, its totals per shift and in all (logs, boards, m³ of boards,
// value), what an order short within the hours would need, what one more
// hour is worth and the shifts a new order needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plan/plan_problem.h"
#include "plan/plan_solver.h"
#include "plan/plan_summary.h"

namespace millplan::plan {

// The hours of the saw the plan is held to: `count` shifts of `hours` each.
struct Shifts {
  double hours = 0.0;
  int32_t count = 1;

  double available() const { return hours * count; }
};

// What one more saw-hour is worth: the plan solved again with the hours plus one.
struct HourValue {
  double hours = 0.0;  // the hours the plan is held to
  // Boards of an order short within the hours that the hour fills: it fills
  // those first, so its worth may then be negative.
  int64_t boards = 0;
  double worth = 0.0;  // the value (profit under the profit objective) it adds
  int64_t logs = 0;    // the logs it adds
  bool proven_optimal = true;
  double gap = 0.0;  // with an estimate: the most the worth may be off
};

// Nothing when the problem is not held to hours.
std::optional<HourValue> ValueOfOneMoreHour(const PlanProblem& problem, const PlanSolution& plan,
                                            const SolverSettings& settings);

// The plan's totals in all or per shift, for the tables of every output.
struct ShiftTotal {
  std::string name;  // "per shift" or "in all"
  double logs = 0.0;
  double boards = 0.0;
  double board_volume = 0.0;  // m³
  double value = 0.0;         // price × m³
  double saw_hours = 0.0;     // sawing
  double setup_hours = 0.0;   // the set-ups between the patterns
};

// "per shift", then "in all".
std::vector<ShiftTotal> ShiftTotals(const PlanSummary& summary, const Shifts& shifts);

// A table as its header row and its rows (text in cells), for the terminal and the page.
using ShiftRows = std::vector<std::vector<std::string>>;

// Header, then "per shift" and "in all": logs, boards, m³, value, saw hours, set-up hours.
ShiftRows ShiftTable(const PlanSummary& summary, const Shifts& shifts);

// "Saw time: 15.30 h of 16.00 h (2 shifts of 8.00 h), 95.6 % used", or
// without shifts "Saw time: 15.30 h". With set-ups the time is the sawing and
// the set-ups: "Saw time: 15.97 h of 16.00 h (2 shifts of 8.00 h), 99.8 % used:
// 15.30 h sawing, 0.67 h in 8 set-ups".
std::string SawTimeLine(const PlanSummary& summary, const std::optional<Shifts>& shifts);

// The headline of an order short within the hours: which is the limit, and
// what would fill it. "The saw-hours are the limit: the order cannot be filled
// within 8.00 h (1 shift of 8.00 h): 220 boards short; the yard alone fills it
// in 21.26 saw-hours (2.7 shifts of 8.00 h), 0.33 h of them in set-ups", or
// "The yard is the limit: …"
// when it cannot fill the order even without the hours.
std::string HoursToFillLine(const PlanSummary& summary, const Shifts& shifts,
                            const HoursToFill& to_fill);

// "One more saw-hour (17.00 h in place of 16.00 h) adds 0.532 of value and 3 logs";
// for an order short within the hours "… fills 12 more boards of the order,
// then adds -0.310 of value and 3 logs".
std::string OneMoreHourLine(const HourValue& hour, Objective objective);

// "Saw-hours to fill: the current order 12.30 h, with the new order 20.10 h:
// it needs 7.80 h more, 1.0 shifts of 8.00 h".
// `shift_hours` 0: no shifts named.
std::string ShiftsNeededLine(const HoursToFill& now, const HoursToFill& with, double shift_hours);

}  // namespace millplan::plan
