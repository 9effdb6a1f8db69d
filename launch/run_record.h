// Which run wrote a task's rows of `moving`: a table of millplan's own,
// `millplan_runs`, one row per task, beside the host's tables (which stay as
// the host writes them). `millplan run` writes it in the same transactions as
// the rows: the record starts with the delete of the task's earlier rows and
// grows with each diameter's commit, so it can never describe rows that did
// not land. The programs the host starts write no record (they create no
// table); a rerun by them, the host clearing rows or a task imported again
// changes the task's rows without the record, and the record then no longer
// matches them: the rows' count and their range of `nn` are checked against it
// whenever it is read.
#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <optional>
#include <string>

#include "launch/program_variant.h"

namespace millplan {

struct RunRecord {
  int32_t nn_task = 0;
  Method method = Method::kBand;
  bool variant_flag = false;  // `lafet` for band saws, `board_center` for the radial method
  int32_t w_cutt = 0;         // saw kerf, mm
  int32_t depth = 0;          // options per diameter, as the window's control shows it
  bool best = false;          // the best-value options (`run --best`), not the rules' own
  // The run's rows are numbered after_nn + 1 ... last_nn; row_count of them landed.
  int32_t after_nn = 0;
  int32_t last_nn = 0;
  int32_t row_count = 0;
};

// Creates the table when it is missing and replaces the task's record with
// `record` (rows: none yet). Call inside the transaction that deletes the
// task's earlier rows.
void StartRunRecord(SQLite::Database& connection, const RunRecord& record);

// Adds rows rows, the last numbered last_nn, to the task's record. Call
// inside the transaction that writes them.
void AddRecordedRows(SQLite::Database& connection, int32_t nn_task, int32_t last_nn, int32_t rows);

// What is known of the task's rows in `moving`.
struct RowsSource {
  enum class Kind {
    kRecorded,  // written by the run the record describes
    kUnknown,   // no record: written by bandplan or spokeplan, or before records were kept
    kOutdated,  // a record of a run whose rows were replaced or changed since
  };
  Kind kind = Kind::kUnknown;
  std::optional<RunRecord> record;  // with kRecorded and kOutdated
  std::string why;                  // kUnknown: why no record could be read, when one was there
};

// The task's record held against its rows. Never throws for a missing or
// damaged record table (that is kUnknown, with why); database failures of
// `moving` itself are thrown (SQLite::Exception).
RowsSource ReadRowsSource(SQLite::Database& connection, int32_t nn_task);

// "millplan run radial (centre board off, kerf 3 mm, 5 options)".
std::string DescribeRun(const RunRecord& record);

// "band" or "radial", as the command line names the methods.
const char* MethodWord(Method method);

// What check, render and plan say of rows they read: nothing for recorded
// rows of `method`; for unknown or outdated rows a note that they are read as
// `method`'s. Rows recorded for the other method are refused: the returned
// refusal names the run that wrote them.
struct SourceVerdict {
  std::optional<std::string> refusal;
  std::optional<std::string> note;
};
SourceVerdict JudgeRowsSource(const RowsSource& source, int32_t nn_task, Method method);

}  // namespace millplan
