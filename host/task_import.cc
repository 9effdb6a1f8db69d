#include "host/task_import.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <string_view>

#include "host/schema.h"

namespace millplan::host {
namespace {

using nlohmann::json;

// A key that is not one of `known` is refused by name: a misspelt key would
// otherwise leave its value unset without a word.
void RefuseUnknownKeys(const json& object, std::initializer_list<std::string_view> known,
                       const std::string& where) {
  if (!object.is_object()) return;  // the field readers name the wrong type
  for (const auto& [key, value] : object.items()) {
    bool found = false;
    for (const std::string_view name : known) found = found || key == name;
    if (!found) throw TaskFormatError(where + "." + key + ": unknown key");
  }
}

const json& Field(const json& object, const char* name, const std::string& where) {
  if (!object.is_object() || !object.contains(name)) {
    throw TaskFormatError(where + "." + name + ": missing");
  }
  return object.at(name);
}

int32_t IntField(const json& object, const char* name, const std::string& where,
                 int32_t fallback, bool required) {
  if (!object.contains(name)) {
    if (required) throw TaskFormatError(where + "." + name + ": missing");
    return fallback;
  }
  const json& value = object.at(name);
  if (!value.is_number_integer() || value.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
      value.get<int64_t>() > std::numeric_limits<int32_t>::max()) {
    throw TaskFormatError(where + "." + name + ": expected a whole number, got " + value.dump());
  }
  return value.get<int32_t>();
}

double RealField(const json& object, const char* name, const std::string& where, double fallback,
                 bool required) {
  if (!object.contains(name)) {
    if (required) throw TaskFormatError(where + "." + name + ": missing");
    return fallback;
  }
  const json& value = object.at(name);
  if (!value.is_number()) {
    throw TaskFormatError(where + "." + name + ": expected a number, got " + value.dump());
  }
  return value.get<double>();
}

bool BoolField(const json& object, const char* name, const std::string& where) {
  if (!object.contains(name)) return false;
  const json& value = object.at(name);
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_number_integer() && (value.get<int64_t>() == 0 || value.get<int64_t>() == 1)) {
    return value.get<int64_t>() == 1;
  }
  throw TaskFormatError(where + "." + name + ": expected true or false, got " + value.dump());
}

int32_t NextTaskNumber(SQLite::Database& db) {
  SQLite::Statement query(db, "select coalesce(max(nn), 0) + 1 from tasks");
  query.executeStep();
  return query.getColumn(0).getInt();
}

void WriteTaskRow(SQLite::Database& db, int32_t nn, const json& task) {
  SQLite::Statement insert(db,
      "insert or replace into tasks (nn, l, checked_nuclear, percent_nuclear, checked_zabolon,"
      " percent_zabolon, dh, dw, dl) values (?, ?, ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, nn);
  insert.bind(2, IntField(task, "l", "task", 0, true));
  insert.bind(3, BoolField(task, "checked_nuclear", "task") ? 1 : 0);
  insert.bind(4, IntField(task, "percent_nuclear", "task", 0, false));
  insert.bind(5, BoolField(task, "checked_zabolon", "task") ? 1 : 0);
  insert.bind(6, IntField(task, "percent_zabolon", "task", 0, false));
  insert.bind(7, IntField(task, "dh", "task", 0, false));
  insert.bind(8, IntField(task, "dw", "task", 0, false));
  insert.bind(9, IntField(task, "dl", "task", 0, false));
  insert.exec();
}

void WriteSizes(SQLite::Database& db, int32_t nn, const json& sizes) {
  if (!sizes.is_array()) throw TaskFormatError("task.sizes: expected a list");
  SQLite::Statement insert(db, "insert into mov (nn_task, h, w, l, stoim, q) values (?, ?, ?, ?, ?, ?)");
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::string where = "task.sizes[" + std::to_string(i) + "]";
    const json& size = sizes[i];
    RefuseUnknownKeys(size, {"h", "w", "l", "stoim", "q"}, where);
    insert.reset();
    insert.bind(1, nn);
    insert.bind(2, IntField(size, "h", where, 0, true));
    insert.bind(3, IntField(size, "w", where, 0, true));
    insert.bind(4, IntField(size, "l", where, 0, true));
    insert.bind(5, RealField(size, "stoim", where, 0.0, true));
    insert.bind(6, BoolField(size, "q", where) ? 1 : 0);
    insert.exec();
  }
}

void WriteDiameters(SQLite::Database& db, int32_t nn, const json& diameters) {
  if (!diameters.is_array()) throw TaskFormatError("task.diameters: expected a list");
  SQLite::Statement insert(db,
      "insert into circ (nn_task, d_main, d_ext, v, checked_zabolon, mm_zabolon, checked_nuclear,"
      " mm_nuclear) values (?, ?, ?, ?, ?, ?, ?, ?)");
  for (std::size_t i = 0; i < diameters.size(); ++i) {
    const std::string where = "task.diameters[" + std::to_string(i) + "]";
    const json& d = diameters[i];
    RefuseUnknownKeys(d, {"d_main", "d_ext", "v", "mm_zabolon", "mm_nuclear"}, where);
    const bool own_sapwood = d.is_object() && d.contains("mm_zabolon");
    const bool own_core = d.is_object() && d.contains("mm_nuclear");
    insert.reset();
    insert.bind(1, nn);
    insert.bind(2, IntField(d, "d_main", where, 0, true));
    insert.bind(3, IntField(d, "d_ext", where, 0, true));
    insert.bind(4, RealField(d, "v", where, 0.0, false));
    insert.bind(5, own_sapwood ? 1 : 0);
    insert.bind(6, IntField(d, "mm_zabolon", where, 0, false));
    insert.bind(7, own_core ? 1 : 0);
    insert.bind(8, IntField(d, "mm_nuclear", where, 0, false));
    insert.exec();
  }
}

void WriteSettings(SQLite::Database& db, const json& settings) {
  if (!settings.is_object()) throw TaskFormatError("task.settings: expected an object");
  const std::string where = "task.settings";
  RefuseUnknownKeys(settings, {"d_start", "d_fin", "depth", "w_cutt", "lafet", "board_center"},
                    where);
  EnsureSettingsRow(db);  // a database without one still takes the task's settings
  for (const char* column : {"d_start", "d_fin", "depth", "w_cutt"}) {
    if (!settings.contains(column)) continue;
    SQLite::Statement update(db, std::string("update parameters1 set ") + column +
                                     " = ? where rowid = (select rowid from parameters1 limit 1)");
    update.bind(1, IntField(settings, column, where, 0, true));
    update.exec();
  }
  for (const char* column : {"lafet", "board_center"}) {
    if (!settings.contains(column)) continue;
    SQLite::Statement update(db, std::string("update parameters1 set ") + column +
                                     " = ? where rowid = (select rowid from parameters1 limit 1)");
    update.bind(1, BoolField(settings, column, where) ? 1 : 0);
    update.exec();
  }
}

}  // namespace

int32_t ImportTask(SQLite::Database& db, const json& task, const TaskCheck& check) {
  if (!task.is_object()) throw TaskFormatError("task: expected an object");
  RefuseUnknownKeys(task,
                    {"nn", "l", "dh", "dw", "dl", "checked_zabolon", "percent_zabolon",
                     "checked_nuclear", "percent_nuclear", "sizes", "diameters", "settings"},
                    "task");
  SQLite::Transaction transaction(db);
  const int32_t nn = task.contains("nn") ? IntField(task, "nn", "task", 0, true) : NextTaskNumber(db);
  if (nn == 0) throw TaskFormatError("task.nn: 0 is not a task number");
  WriteTaskRow(db, nn, task);
  for (const char* table : {"mov", "circ"}) {
    SQLite::Statement remove(db, std::string("delete from ") + table + " where nn_task = ?");
    remove.bind(1, nn);
    remove.exec();
  }
  WriteSizes(db, nn, Field(task, "sizes", "task"));
  WriteDiameters(db, nn, Field(task, "diameters", "task"));
  if (task.contains("settings")) WriteSettings(db, task.at("settings"));
  if (check) check(nn);  // sees the written rows; a refusal rolls them back
  transaction.commit();
  return nn;
}

}  // namespace millplan::host
