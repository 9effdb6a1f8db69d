// The production plan's question in plain numbers: the logs in the yard per
// diameter with their price, what one log of each diameter gives when sawn with each of its
// options (boards per size and value), and the order (boards wanted per
// size). No database and no solver here: the loader fills it, the solver
// answers it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace millplan::plan {

// What the plan maximises.
enum class Objective {
  kValue,   // the most total value of all boards
  kLogs,    // the fewest logs that fill the order, then the most value
  kProfit,  // the most board value less the price of the logs sawn
  // The most value per hour of saw time, then the most value at that rate:
  // what the hours earn best when the yard is not the limit.
  kValuePerHour,
};

// One option of a diameter as one log sawn with it yields.
struct PlanOption {
  int32_t vers = 0;
  double value = 0.0;  // price-weighted volume of all its boards, as the report values it
  int32_t board_count = 0;
  std::map<int32_t, int32_t> boards_by_size;  // `nn_mov` -> boards of that size per log
  double seconds = 0.0;       // saw time of one log on the saw of its method; 0: not timed
  double board_volume = 0.0;  // m³ of its boards, without allowances
  bool generated = false;     // made for the order by the plan (--generate), not a row of moving
  // `nn_mov` -> the list value of one board of that row, as `value` counts it
  // (price x volume with allowances): what a board beyond the order loses from.
  std::map<int32_t, double> board_values;
};

// A diameter in the yard: its logs and its options.
struct YardDiameter {
  int32_t d_main = 0;               // mm
  int32_t count = 0;                // logs available
  std::vector<PlanOption> options;  // ascending `vers`
  double cost = 0.0;                // price of one log; 0 when the yard file gives none
};

// One line of the order: boards of one size, counted over every `mov` row of
// that h x w x l.
struct OrderedSize {
  int32_t h = 0;
  int32_t w = 0;
  int32_t l = 0;
  std::vector<int32_t> size_nns;  // `nn` of the `mov` rows of this size
  int32_t min = 0;
  std::optional<int32_t> max;
  // What a board beyond `min` sells for to stock, as a factor of its list
  // price (0 to 1); none: the problem's surplus_price.
  std::optional<double> surplus_price;
};

// A plan: the logs sawn per diameter and option, shaped as the problem.
using PlanLogs = std::vector<std::vector<int32_t>>;

struct PlanProblem {
  std::vector<YardDiameter> diameters;  // ascending `d_main`
  std::vector<OrderedSize> order;       // in the order file's order
  Objective objective = Objective::kValue;
  // The saw-hours available: the logs sawn times their options' seconds stay
  // within 3600 x saw_hours. Absent: the saw is not the limit.
  std::optional<double> saw_hours;
  // The stock price of boards beyond an order line's min, as a factor of their
  // list price, for the lines that give none. 1: stock sells at list price.
  double surplus_price = 1.0;
  // With saw_hours: the shifts they come in, and what a change of pattern
  // takes on the saw (s). Set-ups are charged in the plan: one per option it
  // saws, and room at the end of every shift but the last for one set-up and
  // the longest log, so that the run sequence (plan/run_sequence.h) fits.
  int32_t shift_count = 1;
  double setup_seconds = 0.0;
  // The log the room at a shift's end is kept for; none: the longest of the
  // problem's options (a problem of fewer options made from it keeps its own).
  std::optional<double> longest_log_seconds;
};

// The seconds of the saw-hours that sawing and set-ups may take: 3600 x
// saw_hours, less, with set-ups, (shift_count - 1) x (setup_seconds + the
// longest log's seconds: longest_log_seconds, else that of any option of a
// diameter with logs in the yard), and never below 0. Infinite
// without saw_hours.
double SawSecondsAvailable(const PlanProblem& problem);

// The set-ups a plan is charged: an option with logs is set up once; 0
// without setup_seconds.
int64_t SetupsOf(const PlanProblem& problem, const PlanLogs& logs);

// Boards of an ordered size that one log sawn with `option` gives.
int32_t BoardsOf(const PlanOption& option, const OrderedSize& size);

// What each board of the order line `size` beyond its min is worth less than
// at list price: (1 - its surplus price) x the least list value of one of its
// boards among the problem's options (rows of one size may differ in price);
// 0 at a surplus price of 1. Boards of sizes not on the order keep list price.
double SurplusMarkdown(const PlanProblem& problem, const OrderedSize& size);

// The plan's worth taken off by surplus: per order line its markdown times
// the boards beyond its min, `planned[k]` the boards of line k.
double SurplusMarkdownOf(const PlanProblem& problem, const std::vector<int64_t>& planned);

// What one log of `diameter` sawn with `option` adds to the plan's worth: its
// value, less the log's price under the profit objective.
double WorthOf(const YardDiameter& diameter, const PlanOption& option, Objective objective);

// The worth's name in texts: "profit" under the profit objective, else "value".
const char* WorthName(Objective objective);

}  // namespace millplan::plan
