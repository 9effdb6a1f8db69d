// The order of work of a plan within its shifts, as the mill is handed it:
// shift by shift, the lots (the logs of one class sawn to one pattern, an
// option of a diameter) one after another, from when to when.
//
// The method: the plan's lots in ascending class, then `vers`, each set up
// once (the fewest set-ups a plan can have: every pattern sawn needs one);
// each log sawn in the first shift with room left for it, and for the
// set-up before it where its lot starts there. A lot that does not fit whole
// runs on into the next shift, where the saw stands set as it was left. The
// plan keeps room at the end of every shift but the last for one set-up and
// its longest log (SawSecondsAvailable), and a shift closes with less than
// that unused, so the lots always fit: shifts 1 .. N-1 take more than C -
// (setup + longest) each, C the seconds of a shift, and what is left for
// shift N is below C. That room is the method's gap to the best: a plan that
// used it could saw at most (N - 1) x (setup + longest) seconds more.
#pragma once

#include <cstdint>
#include <vector>

#include "plan/plan_problem.h"
#include "plan/plan_shifts.h"

namespace millplan::plan {

struct RunStep {
  int32_t shift = 0;  // from 1
  int32_t d_main = 0;
  int32_t vers = 0;
  int32_t logs = 0;
  bool set_up = false;         // the step opens with a set-up of its pattern
  double start_seconds = 0.0;  // from the start of the shift, the set-up included
  double end_seconds = 0.0;
};

struct RunSequence {
  double shift_seconds = 0.0;
  double setup_seconds = 0.0;
  std::vector<RunStep> steps;  // by shift, then time
  int64_t setups = 0;
  // Logs no shift had room for: none for a plan SolvePlan made, some for a
  // plan made without the room the method needs.
  int64_t logs_beyond = 0;
};

// The sequence of `logs` (shaped as the problem) in the problem's
// shift_count shifts of saw_hours / shift_count each; nothing without
// saw_hours.
RunSequence SequenceRun(const PlanProblem& problem, const PlanLogs& logs);

// "h:mm" from the start of the shift, to the minute.
std::string ClockText(double seconds);

// "Run sequence: 4 set-ups of 300 s (one per pattern), 3 shifts of 8.00 h",
// with "; 12 logs have no room in the shifts" where some have none.
std::string RunSequenceLine(const RunSequence& sequence);

// Header, then per step: shift, from, to, Ø, option (vers), logs, set-up.
ShiftRows RunSequenceRows(const RunSequence& sequence);

}  // namespace millplan::plan
