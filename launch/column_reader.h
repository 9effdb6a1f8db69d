// Typed reads of a result column. NULL reads as 0 or false; a text that is not
// a number, a fraction or an out-of-range number where an integer belongs, and
// a boolean other than 0 or 1 raise DataError naming the table, the row (when
// given, as RowKey makes it) and the column, so bad host data is reported
// instead of silently becoming 0.
#pragma once

#include <SQLiteCpp/Statement.h>

#include <cstdint>
#include <string>

namespace millplan {

// The row's key as messages name it: "nn 17", or "d_main 200". A table
// without the key column, like one without any column read below, is refused
// with a DataError naming the table and the column.
std::string RowKey(SQLite::Statement& query, const char* table, const char* key_column);

int32_t ReadInt(SQLite::Statement& query, const char* table, const char* column,
                const std::string& row = {});
double ReadReal(SQLite::Statement& query, const char* table, const char* column,
                const std::string& row = {});
bool ReadBool(SQLite::Statement& query, const char* table, const char* column,
              const std::string& row = {});

}  // namespace millplan
