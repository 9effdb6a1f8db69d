// The planner's two input files, CSV as RFC 4180 has it, checked against the
// task. LOGS.csv: `d_main,count[,cost]` per line, the logs in the yard and
// the price of one log. ORDER.csv: `h,w,l,min[,max]` per line, boards wanted
// of one size. Each file may open with a byte-order mark (as spreadsheets
// save UTF-8) and a header line of its field names, in any order and case,
// whose columns are then read by name; without one the fields come in the
// order above. Fields may be quoted; lines end in LF, CRLF or CR; blank lines
// are skipped. A file whose first line holds semicolons is read as a
// spreadsheet in a European locale saves it: semicolons between fields,
// decimal commas (text/csv.h). A line that cannot be used, a semicolon in a
// comma-separated file and a file without data lines are refused with the
// file, the line and the field named, with how to save the file where its
// separators are mixed; values are quoted as short printable excerpts.
#pragma once

#include <cstdint>
#include <istream>
#include <limits>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "launch/task_context.h"
#include "plan/plan_problem.h"

namespace millplan::plan {

// Upper bounds of the files' numbers. The plan's mixed-integer program
// weighs logs, their costs and boards short in double precision: a yard of
// these bounds over every diameter of a task (291 of 100 ... 3000 mm) adds
// at most 3e14 of log cost to its largest figure, the penalty per board
// short (above the worth of the whole yard), where a double still resolves
// 0.1. Far larger figures make the LP solver lose the plan or abort (from
// 1e25).
inline constexpr int32_t kMostLogs = 100000;      // logs of one diameter in a yard
inline constexpr double kMostLogCost = 1e7;       // the price of one log, as a board's price
inline constexpr int32_t kMostBoards = 10000000;  // min and max of an order line, in boards
inline constexpr double kMostOrderM3 = 1e6;  // min_m3 and max_m3: 10^15 mm³, exact in a double

// A file's problem at a line (from 1) and field, or with line 0 of the whole file.
class InputError : public std::runtime_error {
 public:
  InputError(const std::string& file, int line, const std::string& field,
             const std::string& problem);

  const std::string& file() const { return file_; }
  int line() const { return line_; }
  const std::string& field() const { return field_; }

 private:
  std::string file_;
  int line_;
  std::string field_;
};

// A yard line whose measured diameter is not one of the task's own: the
// class its logs went into.
struct ClassedLine {
  int line = 0;          // of the file, from 1
  int32_t measured = 0;  // mm, as the line gives it
  int32_t d_class = 0;   // mm, the task's diameter at or below it
  int32_t count = 0;     // logs
};

// The logs in the yard: per class (a diameter of the task with options to
// saw, mm) the count and, where a line gives one, the price of a log (absent
// or empty: 0; lines classed together: their prices weighted by their logs).
struct Yard {
  std::map<int32_t, int32_t> counts;
  std::map<int32_t, double> costs;   // only the classes whose lines give a price
  std::vector<ClassedLine> classed;  // lines put into a class, in the file's order
  // Logs in classes the plan has no options for: class (mm) -> count. They
  // stay in the yard, outside the plan; `why_none` says why.
  std::map<int32_t, int32_t> unsawable;
  std::string why_none;
};

// The diameters a yard line may name.
struct YardDiameters {
  std::set<int32_t> of_task;       // the task's `circ` rows: the classes
  std::set<int32_t> with_options;  // those the plan has options for
  std::string why_none;            // why a diameter of the task may have none
};

// A line's diameter goes into its class: the task's diameter at or below it,
// as logs are scaled (a log is sawn as the largest class it holds; one above
// the largest class as the largest). Refused: a diameter given twice or below
// the smallest class (the message lists the classes), a class that would
// hold more than kMostLogs, a count that is negative, above kMostLogs or not
// a whole number, a cost that is negative, above kMostLogCost or not a finite
// number, a line with other than two or three fields, a file without lines,
// a yard whose every log lies in a class without options.
Yard ReadYard(std::istream& in, const std::string& file, const YardDiameters& diameters);

// The classes as a refusal lists them: "140, 160, 180, ... 460 mm (17 classes)".
std::string ClassListText(const std::set<int32_t>& classes);

// For the planner, one line each: the lines classed ("235 mm (line 3) into
// 220 mm: 30 logs"), with the logs per class, and the logs kept in the yard
// for want of options. Empty when every line named a class with options.
std::vector<std::string> YardClassingText(const Yard& yard);

// The ordered sizes, in the file's order, their min and max in boards. A
// line asks in boards (min[,max]), in packs (pack, the boards of one, with
// min[,max] in packs) or, by header, in m³ (min_m3[,max_m3]): at least the
// whole boards that fill min_m3, at most those that fit in max_m3; and, by
// header, surplus_price, the stock price of boards beyond min as a factor of
// the list price (0 to 1). Refused:
// a size that is not one of `sizes` (the task's sizes in `mov`) or is
// ordered twice, a min or max that is negative, above kMostBoards (in
// boards) or not a whole number, m³ beyond kMostOrderM3, units mixed on a
// line, a max below its min, a line with other than four or five fields
// without a header, a file without lines.
std::vector<OrderedSize> ReadOrder(std::istream& in, const std::string& file,
                                   const std::vector<SizeItem>& sizes);

}  // namespace millplan::plan
