// The planner's two input files, read line by line and checked against the
// task. LOGS.csv: `d_main,count[,cost]` per line, the logs in the yard and
// the price of one log. ORDER.csv: `h,w,l,min[,max]` per line, boards wanted
// of one size. Each file may open with a byte-order mark (as spreadsheets
// save UTF-8) and a header line of its field names; blank lines are skipped.
// A line that cannot be used is refused with the file, the line and the
// field named.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "launch/task_context.h"
#include "plan/plan_problem.h"

namespace millplan::plan {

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

// The logs in the yard: per diameter (mm) the count and, where the line gives
// one, the price of a log (absent or empty: 0).
struct Yard {
  std::map<int32_t, int32_t> counts;
  std::map<int32_t, double> costs;  // only the diameters whose line gives a price
};

// Refused: a diameter given twice or without options (not in
// `diameters_with_options`), a count that is negative or not a whole number, a
// cost that is negative or not a finite number, a line with other than two or
// three fields.
Yard ReadYard(std::istream& in, const std::string& file,
              const std::set<int32_t>& diameters_with_options);

// The ordered sizes, in the file's order. Refused: a size that is not one of
// `sizes` (the task's sizes in `mov`) or is ordered twice, a min or max that
// is negative or not a whole number, a max below its min, a line with other
// than four or five fields.
std::vector<OrderedSize> ReadOrder(std::istream& in, const std::string& file,
                                   const std::vector<SizeItem>& sizes);

}  // namespace millplan::plan
