#include "launch/run_record.h"

#include <SQLiteCpp/Statement.h>

#include <cstdint>

#include "launch/cutting_database.h"

namespace millplan {
namespace {

constexpr char kCreateRecordSql[] =
    "create table if not exists millplan_runs (nn_task integer primary key, method text not null, "
    "variant_flag integer not null, w_cutt integer not null, depth integer not null, "
    "best integer not null, after_nn integer not null, last_nn integer not null, "
    "row_count integer not null)";
constexpr char kReplaceRecordSql[] =
    "insert or replace into millplan_runs (nn_task, method, variant_flag, w_cutt, depth, best, "
    "after_nn, last_nn, row_count) values (:nn_task, :method, :variant_flag, :w_cutt, :depth, "
    ":best, :after_nn, :last_nn, 0)";
constexpr char kAddRowsSql[] =
    "update millplan_runs set last_nn = :last_nn, row_count = row_count + :rows "
    "where nn_task = :nn_task";
constexpr char kHasRecordTableSql[] =
    "select count(*) from sqlite_master where type = 'table' and name = 'millplan_runs'";
constexpr char kReadRecordSql[] = "select * from millplan_runs where nn_task = :nn_task";
constexpr char kTaskRowsSql[] =
    "select count(*), min(nn), max(nn) from moving where nn_task = :nn_task";

struct TaskRows {
  int64_t count = 0;
  int64_t lowest_nn = 0;
  int64_t highest_nn = 0;
};

TaskRows ReadTaskRows(SQLite::Database& connection, int32_t nn_task) {
  SQLite::Statement query(connection, kTaskRowsSql);
  query.bind(":nn_task", nn_task);
  query.executeStep();
  return {query.getColumn(0).getInt64(), query.getColumn(1).getInt64(),
          query.getColumn(2).getInt64()};
}

// The named column of the record; a missing one is a DataError naming it.
SQLite::Column RecordColumn(SQLite::Statement& query, const char* column) {
  try {
    return query.getColumn(query.getColumnIndex(column));
  } catch (const SQLite::Exception&) {
    throw DataError(std::string("table millplan_runs has no column ") + column);
  }
}

// A whole number of the record, or a DataError that names the column and
// never quotes what it holds (anyone may have written it).
int64_t RecordNumber(SQLite::Statement& query, const char* column, const std::string& key,
                     int64_t low, int64_t high) {
  const SQLite::Column value = RecordColumn(query, column);
  if (!value.isInteger() || value.getInt64() < low || value.getInt64() > high) {
    throw DataError("table millplan_runs, row " + key + ", column " + column +
                    " is not a whole number from " + std::to_string(low) + " to " +
                    std::to_string(high));
  }
  return value.getInt64();
}

// The record of the task, or nothing; a damaged one is thrown as DataError.
std::optional<RunRecord> ReadRecord(SQLite::Database& connection, int32_t nn_task) {
  SQLite::Statement query(connection, kReadRecordSql);
  query.bind(":nn_task", nn_task);
  if (!query.executeStep()) return std::nullopt;
  const std::string key = "nn_task " + std::to_string(nn_task);
  RunRecord record;
  record.nn_task = nn_task;
  const std::string method = RecordColumn(query, "method").getString();
  if (method != "band" && method != "radial") {
    throw DataError("table millplan_runs, row " + key +
                    ", column method is neither band nor radial");
  }
  record.method = method == "band" ? Method::kBand : Method::kRadial;
  constexpr int64_t kMost = INT32_MAX;
  record.variant_flag = RecordNumber(query, "variant_flag", key, 0, 1) == 1;
  record.w_cutt = static_cast<int32_t>(RecordNumber(query, "w_cutt", key, 0, kMost));
  record.depth = static_cast<int32_t>(RecordNumber(query, "depth", key, 0, kMost));
  record.best = RecordNumber(query, "best", key, 0, 1) == 1;
  record.after_nn = static_cast<int32_t>(RecordNumber(query, "after_nn", key, INT32_MIN, kMost));
  record.last_nn = static_cast<int32_t>(RecordNumber(query, "last_nn", key, INT32_MIN, kMost));
  record.row_count = static_cast<int32_t>(RecordNumber(query, "row_count", key, 0, kMost));
  return record;
}

// The run's rows carry numbers after_nn + 1 ... last_nn, and no other writer
// numbers rows of the task inside that range without changing their count.
bool DescribesRows(const RunRecord& record, const TaskRows& rows) {
  if (rows.count != record.row_count) return false;
  return rows.count == 0 || (rows.lowest_nn > record.after_nn && rows.highest_nn <= record.last_nn);
}

std::string TaskRowsText(int32_t nn_task) {
  return "task " + std::to_string(nn_task) + "'s rows in moving";
}

}  // namespace

const char* MethodWord(Method method) { return method == Method::kBand ? "band" : "radial"; }

void StartRunRecord(SQLite::Database& connection, const RunRecord& record) {
  connection.exec(kCreateRecordSql);
  SQLite::Statement replace(connection, kReplaceRecordSql);
  replace.bind(":nn_task", record.nn_task);
  replace.bind(":method", MethodWord(record.method));
  replace.bind(":variant_flag", record.variant_flag ? 1 : 0);
  replace.bind(":w_cutt", record.w_cutt);
  replace.bind(":depth", record.depth);
  replace.bind(":best", record.best ? 1 : 0);
  replace.bind(":after_nn", record.after_nn);
  replace.bind(":last_nn", record.after_nn);
  replace.exec();
}

void AddRecordedRows(SQLite::Database& connection, int32_t nn_task, int32_t last_nn, int32_t rows) {
  SQLite::Statement update(connection, kAddRowsSql);
  update.bind(":last_nn", last_nn);
  update.bind(":rows", rows);
  update.bind(":nn_task", nn_task);
  if (update.exec() != 1) {
    throw DataError("table millplan_runs holds no record of task " + std::to_string(nn_task) +
                    " to add its rows to");
  }
}

RowsSource ReadRowsSource(SQLite::Database& connection, int32_t nn_task) {
  RowsSource source;
  std::optional<RunRecord> record;
  try {
    if (connection.execAndGet(kHasRecordTableSql).getInt() == 0) return source;
    record = ReadRecord(connection, nn_task);
  } catch (const SQLite::Exception& error) {
    source.why = std::string("its record in table millplan_runs cannot be read: ") + error.what();
    return source;
  }
  if (!record) return source;
  source.kind = DescribesRows(*record, ReadTaskRows(connection, nn_task))
                    ? RowsSource::Kind::kRecorded
                    : RowsSource::Kind::kOutdated;
  source.record = record;
  return source;
}

std::string DescribeRun(const RunRecord& record) {
  const bool band = record.method == Method::kBand;
  return std::string("millplan run ") + MethodWord(record.method) + (record.best ? " --best" : "") +
         " (" + (band ? "lafet " : "centre board ") + (record.variant_flag ? "on" : "off") +
         ", kerf " + std::to_string(record.w_cutt) + " mm, " + std::to_string(record.depth) +
         " options)";
}

SourceVerdict JudgeRowsSource(const RowsSource& source, int32_t nn_task, Method method) {
  SourceVerdict verdict;
  const std::string read_as = std::string("read as ") + MethodWord(method) +
                              " rows, with the kerf and flag stored in parameters1";
  switch (source.kind) {
    case RowsSource::Kind::kRecorded:
      if (source.record->method != method) {
        verdict.refusal = TaskRowsText(nn_task) + " were written by " +
                          DescribeRun(*source.record) + ": they are not " + MethodWord(method) +
                          " rows; name " + MethodWord(source.record->method) +
                          " (or run the task again with " + MethodWord(method) + ")";
      }
      break;
    case RowsSource::Kind::kUnknown:
      verdict.note =
          TaskRowsText(nn_task) + " carry no record of the run that wrote them (" +
          (source.why.empty() ? "bandplan or spokeplan, or an older millplan" : source.why) +
          "): " + read_as;
      break;
    case RowsSource::Kind::kOutdated:
      verdict.note = TaskRowsText(nn_task) + " changed after " + DescribeRun(*source.record) +
                     " wrote them (a run of bandplan or spokeplan, or the host): " + read_as;
      break;
  }
  return verdict;
}

}  // namespace millplan
