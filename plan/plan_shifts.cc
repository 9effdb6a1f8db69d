#include "plan/plan_shifts.h"

#include <algorithm>
#include <cmath>

#include "report/text_format.h"

namespace millplan::plan {
namespace {

using report::Fixed;

std::string Hours(double hours) { return Fixed(hours, 2) + " h"; }

std::string ShiftsText(const Shifts& shifts) {
  return std::to_string(shifts.count) + (shifts.count == 1 ? " shift of " : " shifts of ") +
         Hours(shifts.hours);
}

std::string Plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 || n == -1 ? one : many);
}

// A figure with at least `least` decimals and, below 1, two significant
// digits (0.09 h is 0.011 shifts of 8 h, never 0.0), at most six decimals.
std::string SignificantFixed(double figure, int least) {
  int digits = least;
  if (figure != 0.0 && std::isfinite(figure) && std::abs(figure) < 1.0) {
    digits = std::max(digits, 1 - static_cast<int>(std::floor(std::log10(std::abs(figure)))));
  }
  return Fixed(figure, std::min(digits, 6));
}

// "1.8 shifts of 8.00 h", "0.011 shifts of 8.00 h".
std::string ShiftsOf(double hours, double shift_hours) {
  return SignificantFixed(hours / shift_hours, 1) + " shifts of " + Hours(shift_hours);
}

// " (an estimate: the time limit stopped a search; the figures may be off by
// up to 0.050 of value)"; nothing for a proven figure.
std::string EstimateNote(bool proven_optimal, double gap, Objective objective) {
  if (proven_optimal) return "";
  return " (an estimate: the time limit stopped a search; the " +
         (gap > 0.0 ? "figures may be off by up to " + Fixed(gap, 3) + " of " + WorthName(objective)
                    : std::string("figures are the best found")) +
         ")";
}

// " (an estimate: the time limit stopped a search; the fewest saw-hours may be
// up to 0.42 h fewer)".
std::string HoursEstimateNote(double gap_hours) {
  const std::string fewer = gap_hours > 0.0 ? "; the fewest saw-hours may be up to " +
                                                  SignificantFixed(gap_hours, 2) + " h fewer"
                                            : std::string();
  return " (an estimate: the time limit stopped a search" + fewer + ")";
}

}  // namespace

std::optional<HourValue> ValueOfOneMoreHour(const PlanProblem& problem, const PlanSolution& plan,
                                            const SolverSettings& settings) {
  if (!problem.saw_hours) return std::nullopt;
  PlanProblem more = problem;
  *more.saw_hours += 1.0;
  // The plan stays within more hours: a sound start.
  const PlanSolution solution = SolvePlan(more, settings, &plan.logs);
  const PlanSummary with = SummarisePlan(problem, plan.logs);
  const PlanSummary after = SummarisePlan(more, solution.logs);
  HourValue hour;
  hour.hours = *problem.saw_hours;
  const double gained = after.worth(problem.objective) - with.worth(problem.objective);
  hour.worth = std::abs(gained) < 1e-9 ? 0.0 : gained;
  hour.boards = with.boards_short - after.boards_short;
  hour.logs = after.logs_sawn - with.logs_sawn;
  hour.proven_optimal = solution.proven_optimal() && plan.proven_optimal();
  if (!hour.proven_optimal) hour.gap = solution.worth_gap() + plan.worth_gap();
  return hour;
}

std::vector<ShiftTotal> ShiftTotals(const PlanSummary& summary, const Shifts& shifts) {
  const ShiftTotal all{"in all",
                       static_cast<double>(summary.logs_sawn),
                       static_cast<double>(summary.boards),
                       summary.board_volume,
                       summary.value,
                       summary.saw_hours(),
                       summary.setup_seconds / 3600.0};
  const double n = shifts.count;
  return {{"per shift", all.logs / n, all.boards / n, all.board_volume / n, all.value / n,
           all.saw_hours / n, all.setup_hours / n},
          all};
}

ShiftRows ShiftTable(const PlanSummary& summary, const Shifts& shifts) {
  const std::vector<ShiftTotal> totals = ShiftTotals(summary, shifts);
  const ShiftTotal& per_shift = totals[0];
  const ShiftTotal& all = totals[1];
  ShiftRows rows{
      {"", "logs", "boards", "board volume, m³", "value, price × m³", "saw time, h", "set-ups, h"}};
  rows.push_back({per_shift.name, Fixed(per_shift.logs, 1), Fixed(per_shift.boards, 1),
                  Fixed(per_shift.board_volume, 3), Fixed(per_shift.value, 3),
                  Fixed(per_shift.saw_hours, 2), Fixed(per_shift.setup_hours, 2)});
  // In all, the counts are whole.
  rows.push_back({all.name, std::to_string(summary.logs_sawn), std::to_string(summary.boards),
                  Fixed(all.board_volume, 3), Fixed(all.value, 3), Fixed(all.saw_hours, 2),
                  Fixed(all.setup_hours, 2)});
  return rows;
}

std::string SawTimeLine(const PlanSummary& summary, const std::optional<Shifts>& shifts) {
  std::string line = "Saw time: " + Hours(summary.busy_hours());
  if (shifts) {
    line += " of " + Hours(shifts->available()) + " (" + ShiftsText(*shifts) + ")";
    if (shifts->available() > 0.0) {
      line += ", " + Fixed(100.0 * summary.busy_hours() / shifts->available(), 1) + " % used";
    }
  }
  if (summary.setups > 0) {
    line += ": " + Hours(summary.saw_hours()) + " sawing, " +
            Hours(summary.setup_seconds / 3600.0) + " in " +
            Plural(summary.setups, "set-up", "set-ups");
  }
  return line;
}

std::string HoursToFillLine(const PlanSummary& summary, const Shifts& shifts,
                            const HoursToFill& to_fill) {
  const std::string within = "within " + Hours(shifts.available()) + " (" + ShiftsText(shifts) +
                             "): " + Plural(summary.boards_short, "board", "boards") + " short";
  if (to_fill.boards_short > 0) {
    return "The yard is the limit: it cannot fill the order even without the hours (" +
           Plural(to_fill.boards_short, "board", "boards") + " short in " +
           Hours(to_fill.saw_hours) + "); " + within;
  }
  std::string line = "The saw-hours are the limit: the order cannot be filled " + within +
                     "; the yard alone fills it in " + Fixed(to_fill.saw_hours, 2) + " saw-hours";
  if (shifts.hours > 0.0) line += " (" + ShiftsOf(to_fill.saw_hours, shifts.hours) + ")";
  if (to_fill.setup_seconds > 0.0) {
    line += ", " + Hours(to_fill.setup_seconds / 3600.0) + " of them in set-ups";
  }
  if (!to_fill.proven_optimal) line += HoursEstimateNote(to_fill.gap_hours);
  return line;
}

std::string OneMoreHourLine(const HourValue& hour, Objective objective) {
  std::string line =
      "One more saw-hour (" + Hours(hour.hours + 1.0) + " in place of " + Hours(hour.hours) + ") ";
  if (hour.boards > 0) {
    line +=
        "fills " + Plural(hour.boards, "more board", "more boards") + " of the order, then adds ";
  } else {
    line += "adds ";
  }
  line += Fixed(hour.worth, 3) + " of " + WorthName(objective) + " and " +
          Plural(hour.logs, "log", "logs");
  return line + EstimateNote(hour.proven_optimal, hour.gap, objective);
}

std::string ShiftsNeededLine(const HoursToFill& now, const HoursToFill& with, double shift_hours) {
  std::string line = "Saw-hours to fill: the current order " + Hours(now.saw_hours) +
                     ", with the new order " + Hours(with.saw_hours);
  if (with.boards_short > 0) {
    return line + "; the yard cannot fill the combined order even without the hours (" +
           Plural(with.boards_short, "board", "boards") + " short)";
  }
  const double more = with.saw_hours - now.saw_hours;
  line += ": it needs " + SignificantFixed(more, 2) + " h more";
  if (shift_hours > 0.0) line += ", " + ShiftsOf(more, shift_hours);
  if (!now.proven_optimal || !with.proven_optimal) {
    line += HoursEstimateNote(std::max(now.gap_hours, with.gap_hours));
  }
  return line;
}

}  // namespace millplan::plan
