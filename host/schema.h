// The host's side of millstock.db: the five tables the programs read and
// write, created the way the host application creates them.
#pragma once

#include <SQLiteCpp/Database.h>

namespace millplan::host {

// Creates `tasks`, `mov`, `circ`, `parameters1` and `moving` when they are
// missing, and one default settings row when `parameters1` is empty.
void CreateTables(SQLite::Database& db);

// Adds the default settings row when `parameters1` holds none.
void EnsureSettingsRow(SQLite::Database& db);

}  // namespace millplan::host
