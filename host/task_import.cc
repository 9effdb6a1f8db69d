#include "host/task_import.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string_view>

#include "host/schema.h"
#include "text/excerpt.h"

namespace millplan::host {
namespace {

using nlohmann::json;

// A task nests three deep (task, list, size); one more level lets a list
// where a number belongs be named as such. Deeper nesting is no task and
// would only cost memory and stack further on.
constexpr std::size_t kMostNesting = 4;

// A key as a message names it: as written when it is short and printable.
std::string KeyText(const std::string& key) {
  const std::string quoted = text::Excerpt(key);
  return quoted == "\"" + key + "\"" ? key : quoted;
}

// A refused value as a message quotes it: never a whole list or object, and
// text only as a short printable excerpt.
std::string Describe(const json& value) {
  switch (value.type()) {
    case json::value_t::array:
      return "a list of " + std::to_string(value.size()) + " items";
    case json::value_t::object:
      return "an object";
    case json::value_t::string:
      return "the text " + text::Excerpt(value.get_ref<const std::string&>());
    default:
      return value.dump();  // a number, true, false or null: a few characters
  }
}

// The parser's message with the text it quotes (its last token, or the
// number it could not hold) as an excerpt: that is the file's own text, a
// whole unterminated string at worst.
std::string ParserErrorText(const json::exception& error) {
  std::string message = error.what();
  const std::size_t tag_end = message.find("] ");
  if (message.starts_with("[json.exception") && tag_end != std::string::npos) {
    message.erase(0, tag_end + 2);
  }
  for (const std::string_view mark : {"last read: '", "parsing '"}) {
    const std::size_t at = message.find(mark);
    const std::size_t close = message.rfind('\'');
    if (at == std::string::npos || close < at + mark.size()) continue;
    const std::size_t begin = at + mark.size();
    return message.substr(0, at + mark.size() - 1) +
           text::Excerpt(std::string_view(message).substr(begin, close - begin)) +
           message.substr(close + 1);
  }
  return text::Excerpt(message, 200);
}

// Where the parser stands, for naming a key given twice: one frame per open
// object or list.
struct OpenValue {
  std::string where;
  bool object = false;
  std::set<std::string> keys;
  std::string key;        // objects: the key of the value being read
  std::size_t items = 0;  // lists: items begun so far
};

std::string NextItemName(std::vector<OpenValue>& open) {
  if (open.empty()) return "task";
  OpenValue& parent = open.back();
  if (parent.object) return parent.where + "." + KeyText(parent.key);
  return parent.where + "[" + std::to_string(parent.items++) + "]";
}

// A key that is not one of `known` is refused by name: a misspelt key would
// otherwise leave its value unset without a word.
void RefuseUnknownKeys(const json& object, std::initializer_list<std::string_view> known,
                       const std::string& where) {
  if (!object.is_object()) return;  // the field readers name the wrong type
  for (const auto& [key, value] : object.items()) {
    bool found = false;
    for (const std::string_view name : known) found = found || key == name;
    if (!found) throw TaskFormatError(where + "." + KeyText(key) + ": unknown key");
  }
}

const json& Field(const json& object, const char* name, const std::string& where) {
  if (!object.is_object() || !object.contains(name)) {
    throw TaskFormatError(where + "." + name + ": missing");
  }
  return object.at(name);
}

int32_t IntField(const json& object, const char* name, const std::string& where, int32_t fallback,
                 bool required) {
  if (!object.contains(name)) {
    if (required) throw TaskFormatError(where + "." + name + ": missing");
    return fallback;
  }
  const json& value = object.at(name);
  if (!value.is_number_integer()) {
    throw TaskFormatError(where + "." + name + ": expected a whole number, got " + Describe(value));
  }
  // Read as unsigned, 2^63 ... 2^64 - 1 would wrap to negative numbers.
  const bool fits = value.is_number_unsigned()
                        ? value.get<uint64_t>() <= std::numeric_limits<int32_t>::max()
                        : value.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                              value.get<int64_t>() <= std::numeric_limits<int32_t>::max();
  if (!fits) {
    throw TaskFormatError(where + "." + name + ": " + value.dump() +
                          " is beyond 32 bits (-2147483648 ... 2147483647)");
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
    throw TaskFormatError(where + "." + name + ": expected a number, got " + Describe(value));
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
  throw TaskFormatError(where + "." + name + ": expected true or false, got " + Describe(value));
}

int32_t NextTaskNumber(SQLite::Database& db) {
  SQLite::Statement query(db, "select coalesce(max(nn), 0) + 1 from tasks");
  query.executeStep();
  const int64_t next = query.getColumn(0).getInt64();
  if (next > std::numeric_limits<int32_t>::max()) {
    throw TaskFormatError("task.nn: the highest task number is 2147483647 (32 bits); give nn");
  }
  return static_cast<int32_t>(next);
}

void WriteTaskRow(SQLite::Database& db, int32_t nn, const json& task) {
  SQLite::Statement insert(
      db,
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
  SQLite::Statement insert(
      db, "insert into mov (nn_task, h, w, l, stoim, q) values (?, ?, ?, ?, ?, ?)");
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

// Writes the diameters and returns those that name a log (`d_main` not 0).
std::vector<int32_t> WriteDiameters(SQLite::Database& db, int32_t nn, const json& diameters) {
  if (!diameters.is_array()) throw TaskFormatError("task.diameters: expected a list");
  SQLite::Statement insert(
      db,
      "insert into circ (nn_task, d_main, d_ext, v, checked_zabolon, mm_zabolon, checked_nuclear,"
      " mm_nuclear) values (?, ?, ?, ?, ?, ?, ?, ?)");
  std::vector<int32_t> logs;
  for (std::size_t i = 0; i < diameters.size(); ++i) {
    const std::string where = "task.diameters[" + std::to_string(i) + "]";
    const json& d = diameters[i];
    RefuseUnknownKeys(d, {"d_main", "d_ext", "v", "mm_zabolon", "mm_nuclear"}, where);
    const bool own_sapwood = d.is_object() && d.contains("mm_zabolon");
    const bool own_core = d.is_object() && d.contains("mm_nuclear");
    insert.reset();
    insert.bind(1, nn);
    const int32_t d_main = IntField(d, "d_main", where, 0, true);
    if (d_main != 0) logs.push_back(d_main);
    insert.bind(2, d_main);
    insert.bind(3, IntField(d, "d_ext", where, 0, true));
    insert.bind(4, RealField(d, "v", where, 0.0, false));
    insert.bind(5, own_sapwood ? 1 : 0);
    insert.bind(6, IntField(d, "mm_zabolon", where, 0, false));
    insert.bind(7, own_core ? 1 : 0);
    insert.bind(8, IntField(d, "mm_nuclear", where, 0, false));
    insert.exec();
  }
  return logs;
}

// The programs step from the start diameter by 10 mm and stop at the first
// one without a row, so a jump in the diameters ends every run of theirs that
// reaches it (what millplan does with it, its import command says).
std::vector<std::string> GapWarnings(std::vector<int32_t> diameters) {
  std::sort(diameters.begin(), diameters.end());
  diameters.erase(std::unique(diameters.begin(), diameters.end()), diameters.end());
  int gaps = 0;
  std::string first;
  for (std::size_t i = 1; i < diameters.size(); ++i) {
    if (diameters[i] - diameters[i - 1] == 10) continue;
    if (gaps++ == 0) {
      first = "no diameter " + std::to_string(diameters[i - 1] + 10) + " between " +
              std::to_string(diameters[i - 1]) + " and " + std::to_string(diameters[i]);
    }
  }
  if (gaps == 0) return {};
  return {"task.diameters: " + first +
          (gaps > 1 ? " (and " + std::to_string(gaps - 1) + " more gaps)" : "") +
          ": bandplan and spokeplan go in steps of 10 mm and stop at the first diameter without a "
          "row"};
}

// The stored value of a settings column as a message shows it: the number,
// or the host's text as a short excerpt.
std::optional<std::string> StoredSetting(SQLite::Database& db, const char* column) {
  // The column name comes from the fixed lists below, never from the file.
  SQLite::Statement query(db, std::string("select ") + column + " from parameters1 limit 1");
  if (!query.executeStep()) return std::nullopt;
  const SQLite::Column value = query.getColumn(0);
  if (value.isNull()) return "NULL";
  if (value.isInteger()) return std::to_string(value.getInt64());
  return text::Excerpt(value.getString());
}

// Stores one settings column in the first row; says "depth from 25 to 5" when
// that changes what was stored.
std::optional<std::string> StoreSetting(SQLite::Database& db, const char* column, int32_t value) {
  const std::optional<std::string> before = StoredSetting(db, column);
  SQLite::Statement update(db, std::string("update parameters1 set ") + column +
                                   " = ? where rowid = (select rowid from parameters1 limit 1)");
  update.bind(1, value);
  update.exec();
  const std::string after = std::to_string(value);
  if (!before || *before == after) return std::nullopt;
  return std::string(column) + " from " + *before + " to " + after;
}

void WriteSettings(SQLite::Database& db, const json& settings, ImportedTask& imported) {
  if (!settings.is_object()) throw TaskFormatError("task.settings: expected an object");
  const std::string where = "task.settings";
  RefuseUnknownKeys(settings, {"d_start", "d_fin", "depth", "w_cutt", "lafet", "board_center"},
                    where);
  imported.settings_row_created = !StoredSetting(db, "rowid");
  EnsureSettingsRow(db);  // a database without one still takes the task's settings
  const auto store = [&](const char* column, int32_t value) {
    const std::optional<std::string> change = StoreSetting(db, column, value);
    if (change && !imported.settings_row_created) imported.settings_changed.push_back(*change);
  };
  for (const char* column : {"d_start", "d_fin", "depth", "w_cutt"}) {
    if (settings.contains(column)) store(column, IntField(settings, column, where, 0, true));
  }
  for (const char* column : {"lafet", "board_center"}) {
    if (settings.contains(column)) store(column, BoolField(settings, column, where) ? 1 : 0);
  }
}

}  // namespace

json ParseTaskText(std::string_view text) {
  std::vector<OpenValue> open;
  const json::parser_callback_t track = [&open](int, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start: {
        std::string where = NextItemName(open);
        if (open.size() >= kMostNesting) {
          throw TaskFormatError(where + ": nested deeper than " + std::to_string(kMostNesting) +
                                " levels; a task nests 3 (task, list, size)");
        }
        open.push_back({std::move(where), event == json::parse_event_t::object_start, {}, {}, 0});
        break;
      }
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        open.pop_back();
        break;
      case json::parse_event_t::key: {
        OpenValue& object = open.back();
        object.key = parsed.get<std::string>();
        if (!object.keys.insert(object.key).second) {
          throw TaskFormatError(object.where + "." + KeyText(object.key) +
                                ": the key is given twice (one value each, please)");
        }
        break;
      }
      case json::parse_event_t::value:
        if (!open.empty() && !open.back().object) ++open.back().items;
        break;
    }
    return true;
  };
  try {
    return json::parse(text.begin(), text.end(), track);
  } catch (const json::exception& error) {  // a syntax error, or a number beyond a double
    throw TaskFormatError("not valid JSON: " + ParserErrorText(error));
  }
}

ImportedTask ImportTask(SQLite::Database& db, const json& task, const TaskCheck& check) {
  if (!task.is_object()) throw TaskFormatError("task: expected an object");
  RefuseUnknownKeys(task,
                    {"nn", "l", "dh", "dw", "dl", "checked_zabolon", "percent_zabolon",
                     "checked_nuclear", "percent_nuclear", "sizes", "diameters", "settings"},
                    "task");
  // Immediate: the write lock is waited for first. A deferred transaction that
  // read first could not wait for another writer (SQLite refuses at once
  // where waiting might deadlock) and would fail under any lock.
  SQLite::Transaction transaction(db, SQLite::TransactionBehavior::IMMEDIATE);
  ImportedTask imported;
  imported.nn = task.contains("nn") ? IntField(task, "nn", "task", 0, true) : NextTaskNumber(db);
  const int32_t nn = imported.nn;
  if (nn == 0) throw TaskFormatError("task.nn: 0 is not a task number");
  SQLite::Statement existing(db, "select count(*) from tasks where nn = ?");
  existing.bind(1, nn);
  existing.executeStep();
  imported.replaced = existing.getColumn(0).getInt() > 0;
  WriteTaskRow(db, nn, task);
  for (const char* table : {"mov", "circ", "moving"}) {
    SQLite::Statement remove(db, std::string("delete from ") + table + " where nn_task = ?");
    remove.bind(1, nn);
    const int deleted = remove.exec();
    if (std::string_view(table) == "moving") imported.deleted_moving = deleted;
  }
  WriteSizes(db, nn, Field(task, "sizes", "task"));
  imported.diameters = WriteDiameters(db, nn, Field(task, "diameters", "task"));
  imported.warnings = GapWarnings(imported.diameters);
  if (task.contains("settings")) WriteSettings(db, task.at("settings"), imported);
  if (check) check(nn);  // sees the written rows; a refusal rolls them back
  transaction.commit();
  return imported;
}

}  // namespace millplan::host
