// Typed reads of a result column. NULL reads as 0 or false; a text that is not
// a number raises DataError naming the table and the column, so bad host data
// is reported instead of silently becoming 0.
#pragma once

#include <SQLiteCpp/Statement.h>

#include <cstdint>

namespace millplan {

int32_t ReadInt(SQLite::Statement& query, const char* table, const char* column);
double ReadReal(SQLite::Statement& query, const char* table, const char* column);
bool ReadBool(SQLite::Statement& query, const char* table, const char* column);

}  // namespace millplan
