// The statements both programs issue against millstock.db, on one connection.
// Every value goes in as a bound parameter. Failures are exceptions:
// SQLite::Exception from the engine, DataError for a value of the wrong kind.
#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "launch/moving_row.h"
#include "launch/task_context.h"

namespace millplan {

// A stored value that cannot be read as the number its column must hold.
class DataError : public SQLite::Exception {
 public:
  explicit DataError(const std::string& message) : SQLite::Exception(message) {}
};

// The first row of `parameters1`, with the rowid that identifies it for edits.
struct SettingsRow {
  int64_t rowid = 0;
  int32_t d_start = 0;
  int32_t d_fin = 0;
  int32_t depth = 0;
  int32_t w_cutt = 0;
  bool lafet = false;
  bool board_center = false;
};

// The fields of `parameters1` that the window edits.
enum class SettingsField { kDStart, kDFin, kDepth, kWCutt, kLafet, kBoardCenter };

// Column name of a settings field, as stored in `parameters1`.
const char* SettingsColumn(SettingsField field);

// What the run summary shows of one diameter's best option: its boards,
// their nominal volume and their value, price x volume with the allowances (m3).
struct BestOptionSummary {
  int32_t d_main = 0;  // millimetres
  int32_t boards = 0;
  double volume = 0.0;
  double value = 0.0;
};

// The prepared INSERT of result rows into `moving`. Its owner serialises its
// use (the output guard); every value is a bound parameter.
class MovingInsert {
 public:
  explicit MovingInsert(SQLite::Database& connection);
  void Insert(const MovingRow& row);

 private:
  SQLite::Statement insert_;
};

// How long a statement waits for a lock that another program holds on the
// file (the host importing a task, its UI in a transaction) before it fails:
// MILLPLAN_BUSY_TIMEOUT seconds from the environment, else 120 s.
std::chrono::milliseconds BusyTimeoutFromEnvironment();

class CuttingDatabase {
 public:
  // Opens an existing database file; a missing file is an error, never created.
  explicit CuttingDatabase(const std::string& path,
                           std::chrono::milliseconds busy_timeout = BusyTimeoutFromEnvironment());

  CuttingDatabase(const CuttingDatabase&) = delete;
  CuttingDatabase& operator=(const CuttingDatabase&) = delete;

  // Sizes of the task without a zero dimension or price, by thickness, length, width.
  std::vector<SizeItem> ReadSizes(int32_t nn_task);
  // The unflagged sizes (q = 0), by width, then thickness: the lafet reload at Run.
  std::vector<SizeItem> ReadLafetSizes(int32_t nn_task);
  // The task's row, or nothing when `tasks` has no such row.
  std::optional<TaskRow> ReadTaskRow(int32_t nn_task);
  // The task's diameters ordered by `d_main`.
  std::vector<CircRow> ReadCircRows(int32_t nn_task);
  // One group per thickness, ordered by widest width x thickness.
  std::vector<SizeGroup> ReadSizeGroups(int32_t nn_task);
  // The first row "select * from parameters1" returns, if any. Reads the
  // `lafet` column only when read_lafet, `board_center` only when read_board_center.
  std::optional<SettingsRow> ReadSettings(bool read_lafet, bool read_board_center);
  // Stores one field in the settings row identified by rowid, and nothing else.
  void UpdateSetting(int64_t rowid, SettingsField field, int32_t value);

  // The highest `nn` of `moving`, or 0 when the table is empty.
  int32_t ReadHighestMovingNn();
  // Deletes the task's earlier results.
  void DeleteTaskMoving(int32_t nn_task);
  // The task's rows of `moving` by diameter, option and `nn`.
  std::vector<MovingRow> ReadTaskMoving(int32_t nn_task);
  // Per diameter, the boards of the best option (`vers` 0), as the run summary shows them.
  std::vector<BestOptionSummary> ReadBestOptionSummaries(int32_t nn_task);
  // How many rows of `moving` the task has.
  int32_t CountTaskMoving(int32_t nn_task);

  SQLite::Database& connection() { return connection_; }

  // Called, on the waiting thread, once per wait that lasts longer than a
  // moment; the statement goes on waiting until the lock is free or the
  // timeout has passed.
  void SetBusyObserver(std::function<void()> observer) { busy_observer_ = std::move(observer); }
  std::chrono::milliseconds busy_timeout() const { return busy_timeout_; }

  // Why the results could not be written, or nothing: a file opened read-only,
  // a file or folder (where the journal goes) without write permission.
  std::optional<std::string> WhyNotWritable();

 private:
  static int BusyHandler(void* self, int count);
  std::vector<SizeItem> ReadSizeRows(const char* sql, int32_t nn_task);

  SQLite::Database connection_;
  const std::chrono::milliseconds busy_timeout_;
  std::function<void()> busy_observer_;
  // The wait in progress; the connection serialises its statements, so one at a time.
  std::chrono::steady_clock::time_point wait_start_;
  bool wait_reported_ = false;
};

}  // namespace millplan
