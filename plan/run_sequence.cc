#include "plan/run_sequence.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

namespace millplan::plan {
namespace {

// What a shift's figures may run past its end by: the solver's rows hold
// within about 1e-7 of theirs.
constexpr double kShiftSlackSeconds = 1e-6;

// Places the logs of one lot, from the shift and time the lot before left.
class ShiftFiller {
 public:
  ShiftFiller(const PlanProblem& problem, RunSequence& sequence)
      : shifts_(problem.shift_count), sequence_(sequence) {}

  void Place(int32_t d_main, int32_t vers, int32_t logs, double seconds_per_log) {
    bool set = false;  // the saw stands set for this lot
    for (int32_t left = logs; left > 0; --left) {
      const double needed = seconds_per_log + (set ? 0.0 : sequence_.setup_seconds);
      if (now_ + needed > sequence_.shift_seconds + kShiftSlackSeconds) {
        if (shift_ == shifts_) {
          sequence_.logs_beyond += left;
          return;
        }
        ++shift_;
        now_ = 0.0;
        open_.reset();
        if (now_ + needed > sequence_.shift_seconds + kShiftSlackSeconds) {
          // A log longer than a shift: no shift has room for it.
          sequence_.logs_beyond += left;
          return;
        }
      }
      if (!open_) {
        open_ = sequence_.steps.size();
        sequence_.steps.push_back({shift_, d_main, vers, 0, !set, now_, now_});
        if (!set) ++sequence_.setups;
      }
      now_ += needed;
      set = true;
      RunStep& step = sequence_.steps[*open_];
      ++step.logs;
      step.end_seconds = now_;
    }
    open_.reset();
  }

 private:
  int32_t shifts_;
  RunSequence& sequence_;
  int32_t shift_ = 1;
  double now_ = 0.0;
  std::optional<size_t> open_;  // the step the next log of the lot joins
};

}  // namespace

std::string ClockText(double seconds) {
  const long minutes = std::lround(seconds / 60.0);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", minutes / 60, minutes % 60);
  return text;
}

std::string RunSequenceLine(const RunSequence& sequence) {
  char hours[32];
  std::snprintf(hours, sizeof hours, "%.2f", sequence.shift_seconds / 3600.0);
  std::string line = "Run sequence: " + std::to_string(sequence.setups) + " set-ups of " +
                     std::to_string(std::lround(sequence.setup_seconds)) +
                     " s (one per pattern sawn), in shifts of " + hours + " h";
  if (sequence.logs_beyond > 0) {
    line += "; " + std::to_string(sequence.logs_beyond) + " logs have no room in the shifts";
  }
  return line;
}

ShiftRows RunSequenceRows(const RunSequence& sequence) {
  ShiftRows rows{{"shift", "from", "to", "Ø, mm", "option (vers)", "logs", "set-up"}};
  for (const RunStep& step : sequence.steps) {
    rows.push_back({std::to_string(step.shift), ClockText(step.start_seconds),
                    ClockText(step.end_seconds), std::to_string(step.d_main),
                    std::to_string(step.vers), std::to_string(step.logs),
                    step.set_up ? "yes" : ""});
  }
  return rows;
}

RunSequence SequenceRun(const PlanProblem& problem, const PlanLogs& logs) {
  RunSequence sequence;
  if (!problem.saw_hours || problem.shift_count < 1) return sequence;
  sequence.shift_seconds = 3600.0 * *problem.saw_hours / problem.shift_count;
  sequence.setup_seconds = problem.setup_seconds;
  ShiftFiller filler(problem, sequence);
  for (size_t d = 0; d < problem.diameters.size(); ++d) {
    const YardDiameter& diameter = problem.diameters[d];
    for (size_t v = 0; v < diameter.options.size(); ++v) {
      if (logs[d][v] == 0) continue;
      filler.Place(diameter.d_main, diameter.options[v].vers, logs[d][v],
                   diameter.options[v].seconds);
    }
  }
  return sequence;
}

}  // namespace millplan::plan
