#include "launch/cutting_database.h"

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "launch/column_reader.h"

namespace millplan {
namespace {

constexpr std::chrono::seconds kDefaultBusyTimeout{120};
// A wait shorter than this is an ordinary moment of contention, not worth telling.
constexpr std::chrono::milliseconds kBusyReportAfter{300};

constexpr char kSizesSql[] =
    "select * from mov where nn_task = :nn_task and w <> 0 and h <> 0 and l <> 0 and stoim <> 0 "
    "order by h, l, w";
constexpr char kLafetSizesSql[] =
    "select * from mov where nn_task = :nn_task and w <> 0 and h <> 0 and l <> 0 and stoim <> 0 "
    "and q = 0 order by w, h";
constexpr char kTaskSql[] = "select * from tasks where nn = :nn_task";
constexpr char kCircSql[] = "select * from circ where nn_task = :nn_task order by d_main";
constexpr char kSizeGroupsSql[] =
    "select * from (select h,Max(w) as w,Min(w) as w1 from mov where nn_task = :nn_task "
    "and w <> 0 and h <> 0 and l <> 0  and stoim <> 0  group by h ) mm  order by mm.w*mm.h";
// The first row "select * from parameters1" returns, with its rowid for edits.
constexpr char kSettingsSql[] = "select rowid as settings_rowid, * from parameters1 limit 1";
constexpr char kHighestMovingSql[] = "SELECT * FROM moving ORDER BY nn DESC LIMIT 1";
constexpr char kDeleteMovingSql[] = "delete from moving where nn_task = :nn_task";
constexpr char kInsertMovingSql[] =
    "INSERT INTO moving (nn, nn_task, nn_mov, d_main, topx, leftx, turn, vers) "
    "VALUES (:nn, :nn_task, :nn_mov, :d_main, :topx, :leftx, :turn, :vers)";
constexpr char kTaskMovingSql[] =
    "select * from moving where nn_task = :nn_task order by d_main, vers, nn";
constexpr char kCountTaskMovingSql[] = "select count(*) from moving where nn_task = :nn_task";
// The best option of each diameter (vers 0): its nominal board volume, and its
// value as price x volume with the task's allowances, in m3, as the report values it.
constexpr char kBestOptionsSql[] =
    "select mv.d_main / 2, count(*), sum(m.h * m.w * m.l) / 1e9, "
    "sum((m.h + coalesce(t.dh, 0)) * (m.w + coalesce(t.dw, 0)) * (m.l + coalesce(t.dl, 0)) * "
    "m.stoim) / 1e9 "
    "from moving mv join mov m on m.nn = mv.nn_mov left join tasks t on t.nn = mv.nn_task "
    "where mv.nn_task = :nn_task and mv.vers = 0 group by mv.d_main order by mv.d_main";

// A statement on `moving` that the table's shape refuses (a column renamed or
// dropped, no table) names the table: SQLite's own words do not.
SQLite::Statement PrepareOnMoving(SQLite::Database& connection, const char* sql) {
  try {
    return SQLite::Statement(connection, sql);
  } catch (const SQLite::Exception& error) {
    throw DataError(std::string("table moving cannot be used: ") + error.what());
  }
}

SizeItem ReadSizeItem(SQLite::Statement& query) {
  const std::string row = RowKey(query, "mov", "nn");
  SizeItem item;
  item.h = ReadInt(query, "mov", "h", row);
  item.w = ReadInt(query, "mov", "w", row);
  item.l = ReadInt(query, "mov", "l", row);
  item.nn = ReadInt(query, "mov", "nn", row);
  item.stoim = ReadReal(query, "mov", "stoim", row);
  item.q = ReadBool(query, "mov", "q", row);
  item.nn_task = ReadInt(query, "mov", "nn_task", row);
  item.mark = 0;
  return item;
}

}  // namespace

const char* SettingsColumn(SettingsField field) {
  switch (field) {
    case SettingsField::kDStart:
      return "d_start";
    case SettingsField::kDFin:
      return "d_fin";
    case SettingsField::kDepth:
      return "depth";
    case SettingsField::kWCutt:
      return "w_cutt";
    case SettingsField::kLafet:
      return "lafet";
    case SettingsField::kBoardCenter:
      return "board_center";
  }
  return "";
}

std::chrono::milliseconds BusyTimeoutFromEnvironment() {
  const char* text = std::getenv("MILLPLAN_BUSY_TIMEOUT");
  if (text == nullptr || *text == '\0') return kDefaultBusyTimeout;
  char* end = nullptr;
  const double seconds = std::strtod(text, &end);
  if (*end != '\0' || !(seconds >= 0) || seconds > 86400) return kDefaultBusyTimeout;
  return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000));
}

CuttingDatabase::CuttingDatabase(const std::string& path, std::chrono::milliseconds busy_timeout)
    : connection_(path, SQLite::OPEN_READWRITE), busy_timeout_(busy_timeout) {
  sqlite3_busy_handler(connection_.getHandle(), &CuttingDatabase::BusyHandler, this);
}

int CuttingDatabase::BusyHandler(void* self, int count) {
  auto& db = *static_cast<CuttingDatabase*>(self);
  const auto now = std::chrono::steady_clock::now();
  if (count == 0) {
    db.wait_start_ = now;
    db.wait_reported_ = false;
  }
  const auto waited = now - db.wait_start_;
  if (waited >= db.busy_timeout_) return 0;  // give up: the statement fails with SQLITE_BUSY
  if (!db.wait_reported_ && waited >= kBusyReportAfter) {
    db.wait_reported_ = true;
    if (db.busy_observer_) db.busy_observer_();
  }
  // Short sleeps first, so that a lock held for a moment costs a moment.
  std::this_thread::sleep_for(std::chrono::milliseconds(std::min(1 + count, 50)));
  return 1;
}

std::optional<std::string> CuttingDatabase::WhyNotWritable() {
  if (sqlite3_db_readonly(connection_.getHandle(), "main") == 1) {
    return "the database file is open read-only";
  }
  const std::filesystem::path file = connection_.getFilename();
  if (access(file.c_str(), W_OK) != 0)
    return "the database file " + file.string() + " is read-only";
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
  if (access(folder.c_str(), W_OK | X_OK) != 0) {
    return "the folder " + folder.string() + " of the database file is read-only";
  }
  return std::nullopt;
}

std::vector<SizeItem> CuttingDatabase::ReadSizeRows(const char* sql, int32_t nn_task) {
  SQLite::Statement query(connection_, sql);
  query.bind(":nn_task", nn_task);
  std::vector<SizeItem> sizes;
  while (query.executeStep()) sizes.push_back(ReadSizeItem(query));
  return sizes;
}

std::vector<SizeItem> CuttingDatabase::ReadSizes(int32_t nn_task) {
  return ReadSizeRows(kSizesSql, nn_task);
}

std::vector<SizeItem> CuttingDatabase::ReadLafetSizes(int32_t nn_task) {
  return ReadSizeRows(kLafetSizesSql, nn_task);
}

std::optional<TaskRow> CuttingDatabase::ReadTaskRow(int32_t nn_task) {
  SQLite::Statement query(connection_, kTaskSql);
  query.bind(":nn_task", nn_task);
  TaskRow row;
  row.nn_task = nn_task;
  if (!query.executeStep()) return std::nullopt;
  {
    const std::string key = RowKey(query, "tasks", "nn");
    row.l = ReadInt(query, "tasks", "l", key);
    row.checked_nuclear = ReadBool(query, "tasks", "checked_nuclear", key);
    row.percent_nuclear = ReadInt(query, "tasks", "percent_nuclear", key);
    row.checked_zabolon = ReadBool(query, "tasks", "checked_zabolon", key);
    row.percent_zabolon = ReadInt(query, "tasks", "percent_zabolon", key);
    row.dh = ReadInt(query, "tasks", "dh", key);
    row.dw = ReadInt(query, "tasks", "dw", key);
    row.dl = ReadInt(query, "tasks", "dl", key);
  }
  return row;
}

std::vector<CircRow> CuttingDatabase::ReadCircRows(int32_t nn_task) {
  SQLite::Statement query(connection_, kCircSql);
  query.bind(":nn_task", nn_task);
  std::vector<CircRow> rows;
  while (query.executeStep()) {
    const std::string key = RowKey(query, "circ", "d_main");
    CircRow row;
    row.d_main = ReadInt(query, "circ", "d_main", key);
    // A row without a diameter describes no log a run reaches; its other
    // columns are never used, so they are not read.
    if (row.d_main == 0) continue;
    row.d_ext = ReadInt(query, "circ", "d_ext", key);
    row.v = ReadReal(query, "circ", "v", key);
    row.checked_zabolon = ReadBool(query, "circ", "checked_zabolon", key);
    row.mm_zabolon = ReadInt(query, "circ", "mm_zabolon", key);
    row.checked_nuclear = ReadBool(query, "circ", "checked_nuclear", key);
    row.mm_nuclear = ReadInt(query, "circ", "mm_nuclear", key);
    rows.push_back(row);
  }
  return rows;
}

std::vector<SizeGroup> CuttingDatabase::ReadSizeGroups(int32_t nn_task) {
  SQLite::Statement query(connection_, kSizeGroupsSql);
  query.bind(":nn_task", nn_task);
  std::vector<SizeGroup> groups;
  while (query.executeStep()) {
    SizeGroup group;
    group.h = ReadInt(query, "mov", "h");
    group.w = ReadInt(query, "mov", "w");
    group.w1 = ReadInt(query, "mov", "w1");
    groups.push_back(group);
  }
  return groups;
}

std::optional<SettingsRow> CuttingDatabase::ReadSettings(bool read_lafet, bool read_board_center) {
  SQLite::Statement query(connection_, kSettingsSql);
  if (!query.executeStep()) return std::nullopt;
  SettingsRow row;
  row.rowid = query.getColumn("settings_rowid").getInt64();
  const std::string key = std::to_string(row.rowid);
  row.d_start = ReadInt(query, "parameters1", "d_start", key);
  row.d_fin = ReadInt(query, "parameters1", "d_fin", key);
  row.depth = ReadInt(query, "parameters1", "depth", key);
  row.w_cutt = ReadInt(query, "parameters1", "w_cutt", key);
  if (read_lafet) row.lafet = ReadBool(query, "parameters1", "lafet", key);
  if (read_board_center) row.board_center = ReadBool(query, "parameters1", "board_center", key);
  return row;
}

void CuttingDatabase::UpdateSetting(int64_t rowid, SettingsField field, int32_t value) {
  // The column name comes from the fixed list above, never from outside input.
  const std::string sql = std::string("update parameters1 set ") + SettingsColumn(field) +
                          " = :value where rowid = :rowid";
  SQLite::Statement update(connection_, sql);
  update.bind(":value", value);
  update.bind(":rowid", rowid);
  update.exec();
}

std::vector<MovingRow> CuttingDatabase::ReadTaskMoving(int32_t nn_task) {
  SQLite::Statement query(connection_, kTaskMovingSql);
  query.bind(":nn_task", nn_task);
  std::vector<MovingRow> rows;
  while (query.executeStep()) {
    MovingRow row;
    row.nn = ReadInt(query, "moving", "nn");
    row.nn_task = ReadInt(query, "moving", "nn_task");
    row.nn_mov = ReadInt(query, "moving", "nn_mov");
    row.d_main = ReadInt(query, "moving", "d_main");
    row.topx = ReadInt(query, "moving", "topx");
    row.leftx = ReadInt(query, "moving", "leftx");
    row.turn = ReadBool(query, "moving", "turn");
    row.vers = ReadInt(query, "moving", "vers");
    rows.push_back(row);
  }
  return rows;
}

std::vector<BestOptionSummary> CuttingDatabase::ReadBestOptionSummaries(int32_t nn_task) {
  SQLite::Statement query(connection_, kBestOptionsSql);
  query.bind(":nn_task", nn_task);
  std::vector<BestOptionSummary> summaries;
  while (query.executeStep()) {
    BestOptionSummary summary;
    summary.d_main = query.getColumn(0).getInt();
    summary.boards = query.getColumn(1).getInt();
    summary.volume = query.getColumn(2).getDouble();
    summary.value = query.getColumn(3).getDouble();
    summaries.push_back(summary);
  }
  return summaries;
}

int32_t CuttingDatabase::CountTaskMoving(int32_t nn_task) {
  SQLite::Statement query(connection_, kCountTaskMovingSql);
  query.bind(":nn_task", nn_task);
  query.executeStep();
  return query.getColumn(0).getInt();
}

MovingInsert::MovingInsert(SQLite::Database& connection) : insert_(connection, kInsertMovingSql) {}

void MovingInsert::Insert(const MovingRow& row) {
  // tryReset: a failed insert of one output phase must not fail the next.
  insert_.tryReset();
  insert_.bind(":nn", row.nn);
  insert_.bind(":nn_task", row.nn_task);
  insert_.bind(":nn_mov", row.nn_mov);
  insert_.bind(":d_main", row.d_main);
  insert_.bind(":topx", row.topx);
  insert_.bind(":leftx", row.leftx);
  insert_.bind(":turn", row.turn ? 1 : 0);
  insert_.bind(":vers", row.vers);
  insert_.exec();
}

int32_t CuttingDatabase::ReadHighestMovingNn() {
  SQLite::Statement query = PrepareOnMoving(connection_, kHighestMovingSql);
  if (!query.executeStep()) return 0;
  return ReadInt(query, "moving", "nn");
}

void CuttingDatabase::DeleteTaskMoving(int32_t nn_task) {
  SQLite::Statement remove = PrepareOnMoving(connection_, kDeleteMovingSql);
  remove.bind(":nn_task", nn_task);
  remove.exec();
}

}  // namespace millplan
