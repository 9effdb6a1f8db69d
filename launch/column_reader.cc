#include "launch/column_reader.h"

#include <SQLiteCpp/Column.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "launch/cutting_database.h"
#include "text/excerpt.h"

namespace millplan {
namespace {

[[noreturn]] void ThrowBadValue(const char* table, const std::string& row, const char* column,
                                const std::string& value, const char* expected) {
  const std::string place = row.empty() ? "" : ", row " + row;
  throw DataError("table " + std::string(table) + place + ", column " + column + ": value " +
                  text::Excerpt(value) + " is not " + expected);
}

// The named column of the current row; a table without it is refused by name.
SQLite::Column NamedColumn(SQLite::Statement& query, const char* table, const char* column) {
  try {
    query.getColumnIndex(column);
  } catch (const SQLite::Exception&) {
    throw DataError("table " + std::string(table) + " has no column " + column);
  }
  return query.getColumn(column);
}

// Reads a column as a double, accepting integers, reals and numeric text.
double ReadNumber(SQLite::Statement& query, const char* table, const char* column,
                  const std::string& row, const char* expected) {
  SQLite::Column value = NamedColumn(query, table, column);
  if (value.isNull()) return 0.0;
  if (value.isInteger()) return static_cast<double>(value.getInt64());
  if (value.isFloat()) return value.getDouble();
  if (!value.isText()) ThrowBadValue(table, row, column, "<blob>", expected);
  const std::string text = value.getString();
  const char* begin = text.c_str();
  char* end = nullptr;
  errno = 0;
  const double parsed = std::strtod(begin, &end);
  while (end != nullptr && (*end == ' ' || *end == '\t')) ++end;
  if (end == begin || *end != '\0' || errno == ERANGE || !std::isfinite(parsed)) {
    ThrowBadValue(table, row, column, text, expected);
  }
  return parsed;
}

}  // namespace

std::string RowKey(SQLite::Statement& query, const char* table, const char* key_column) {
  const SQLite::Column key = NamedColumn(query, table, key_column);
  if (key.isNull()) return std::string(key_column) + " NULL";
  // A key that is no number is the host's text or bytes: quoted short and escaped.
  if (key.isInteger() || key.isFloat()) return std::string(key_column) + " " + key.getString();
  return std::string(key_column) + " " + text::Excerpt(key.getString());
}

int32_t ReadInt(SQLite::Statement& query, const char* table, const char* column,
                const std::string& row) {
  const double number = ReadNumber(query, table, column, row, "an integer");
  if (number != std::trunc(number) || number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max()) {
    ThrowBadValue(table, row, column, query.getColumn(column).getString(), "a 32-bit integer");
  }
  return static_cast<int32_t>(number);
}

double ReadReal(SQLite::Statement& query, const char* table, const char* column,
                const std::string& row) {
  return ReadNumber(query, table, column, row, "a number");
}

bool ReadBool(SQLite::Statement& query, const char* table, const char* column,
              const std::string& row) {
  // Flags are stored as 0 or 1; the size query's "q = 0" test relies on it.
  const double number = ReadNumber(query, table, column, row, "a boolean (0 or 1)");
  if (number != 0.0 && number != 1.0) {
    ThrowBadValue(table, row, column, query.getColumn(column).getString(), "a boolean (0 or 1)");
  }
  return number != 0.0;
}

}  // namespace millplan
