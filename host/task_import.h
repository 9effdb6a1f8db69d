// Writes an optimisation task into millstock.db from a JSON description, as
// the host application does before it starts a program:
//
//   { "nn": 7,                       (optional: next free task number otherwise)
//     "l": 4000, "dh": 0, "dw": 0, "dl": 0,
//     "checked_zabolon": false, "percent_zabolon": 0,
//     "checked_nuclear": false, "percent_nuclear": 0,
//     "sizes": [ { "h": 25, "w": 100, "l": 3000, "stoim": 1.5, "q": false } ],
//     "diameters": [ { "d_main": 200, "d_ext": 232, "v": 0,
//                      "mm_zabolon": 180, "mm_nuclear": 40 } ],  (the last two optional)
//     "settings": { "d_start": 200, "d_fin": 300, "depth": 5, "w_cutt": 3,
//                   "lafet": false, "board_center": false } }   (optional)
//
// Keys other than these, and a key given twice in one object, are refused by
// name. Whole numbers must fit 32 bits. The task is written in one
// transaction: an error leaves the database as it was.
#pragma once

#include <SQLiteCpp/Database.h>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace millplan::host {

// A task description that cannot be imported; the message names the field.
class TaskFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The task description as JSON. Refused as a TaskFormatError: text that is no
// JSON, a key given twice in one object (a parser would keep either value
// without a word), nesting deeper than a task needs. Messages quote at most a
// short printable excerpt of the text.
nlohmann::json ParseTaskText(std::string_view text);

// Checks the task of the given number as written, on the same connection and
// inside the import's transaction; throws to refuse it.
using TaskCheck = std::function<void(int32_t nn_task)>;

struct ImportedTask {
  int32_t nn = 0;
  bool replaced = false;       // a task of that number was there before
  int64_t deleted_moving = 0;  // its rows in `moving`, deleted with it
  // Said to the operator but not refused: diameters a run cannot step across.
  std::vector<std::string> warnings;
  std::vector<int32_t> diameters;  // the `d_main` written, mm (0, no log, left out)
  // The stored settings the task's settings block changed, each "depth from
  // 25 to 5", in the block's column order; none when they were already so.
  std::vector<std::string> settings_changed;
  bool settings_row_created = false;  // parameters1 had no row: the block made one
};

// Imports the task. An existing task of the same number is replaced whole:
// its sizes, its diameters and its results in `moving`, which were sawn for
// the old sizes and prices (a new size may even take an old size's `nn`).
// When `check` is given it runs before the commit.
ImportedTask ImportTask(SQLite::Database& db, const nlohmann::json& task,
                        const TaskCheck& check = {});

}  // namespace millplan::host
