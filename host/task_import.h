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
// Keys other than these are refused by name. The task is written in one
// transaction: an error leaves the database as it was.
#pragma once

#include <SQLiteCpp/Database.h>
#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace millplan::host {

// A task description that cannot be imported; the message names the field.
class TaskFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Checks the task of the given number as written, on the same connection and
// inside the import's transaction; throws to refuse it.
using TaskCheck = std::function<void(int32_t nn_task)>;

// Imports the task and returns its number. Replaces an existing task of the
// same number (its sizes and diameters; its results in `moving` stay). When
// `check` is given it runs before the commit.
int32_t ImportTask(SQLite::Database& db, const nlohmann::json& task, const TaskCheck& check = {});

}  // namespace millplan::host
