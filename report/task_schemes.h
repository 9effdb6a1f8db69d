// The sawing schemes of one task as the report sees them: the rows of
// `moving` grouped by diameter and option, each board with its size from
// `mov` and its rectangle in the log section, each diameter with its job
// (large-end, sapwood and core diameters, log length).
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "job/diameter_job.h"
#include "job/row_writer.h"
#include "launch/program_variant.h"
#include "launch/run_record.h"
#include "launch/task_context.h"
#include "report/board_placement.h"

namespace millplan::report {

// The rows cannot be reported: a board of an unknown size, a diameter the
// task does not describe.
class ReportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// One board of an option.
struct PlacedBoard {
  MovingRow row;  // as stored: positions and `d_main` in half-millimetres
  SizeItem size;  // its `mov` row
  BoardRect rect;
};

// One option of a diameter: the rows sharing `d_main` and `vers`.
struct SchemeOption {
  int32_t vers = 0;
  std::vector<PlacedBoard> boards;  // in `nn` order
};

struct DiameterSchemes {
  DiameterJob job;                    // `d_main` in millimetres
  std::vector<SchemeOption> options;  // ascending `vers`
};

struct TaskSchemes {
  Method method = Method::kBand;
  TaskRow task;                            // the log length and the allowances
  std::vector<DiameterSchemes> diameters;  // ascending `d_main`
  // Diameters of the task's `circ` rows without rows in `moving`: no option
  // fitted, or no run reached them. Ascending.
  std::vector<int32_t> without_rows;
  // The run that wrote the rows, when its record still describes them
  // (run_record.h); nothing for rows of bandplan or spokeplan.
  std::optional<RunRecord> record;
  // For rows read without such a record: that they were read as `method`'s.
  std::optional<std::string> source_note;
};

// Reads the task's rows of `moving` from the database file, reading each
// board's position as `method` writes it. Database failures are thrown
// (SQLite::Exception), data the report cannot use as ReportError, and so are
// rows whose record names the other method: read as `method`'s their
// positions would mean other boards.
TaskSchemes LoadTaskSchemes(const std::string& db_path, int32_t nn_task, Method method);

// The same, read as the method their record names, or as the band saw's when
// no record describes them (for a caller whose result does not depend on the
// positions: see `record` for whether the method is known).
TaskSchemes LoadTaskSchemesAsWritten(const std::string& db_path, int32_t nn_task);

// The same grouping for rows held in memory, ordered by diameter, option and
// `nn`: `context` supplies the task row and its `circ` rows, `sizes` the
// task's sizes. Rows the task cannot explain are thrown as ReportError.
TaskSchemes GroupTaskSchemes(Method method, const TaskContext& context,
                             const std::vector<SizeItem>& sizes,
                             const std::vector<MovingRow>& rows);

// The method named "band" or "radial" on the command line.
const char* MethodName(Method method);

}  // namespace millplan::report
