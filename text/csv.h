// CSV as spreadsheets save it, split into records of fields (RFC 4180): a
// byte-order mark skipped, fields in double quotes may hold separators, line
// ends and "" for a quote; LF, CRLF and a lone CR (old spreadsheets) each end
// a line; unquoted fields lose their blanks and tabs at both ends, quoted
// ones keep them; blank lines are left out.
//
// Two dialects, told apart by the file's first line as spreadsheet programs
// do on import: commas between fields and decimal points (7.98), or, as a
// spreadsheet set to a European locale saves, semicolons between fields and
// decimal commas (7,98). A first line with a semicolon outside quotes makes
// the file semicolon-separated; a semicolon outside quotes on a later line of
// a comma-separated file is refused, with how to save the file.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace millplan::text {

enum class CsvDialect {
  kComma,      // 7.98,"a, b"
  kSemicolon,  // 7,98;a, b
};

// A record with the line it starts on (from 1) and its fields.
struct CsvRecord {
  int line = 0;
  std::vector<std::string> fields;
};

struct CsvTable {
  CsvDialect dialect = CsvDialect::kComma;
  std::vector<CsvRecord> records;
};

// Text that cannot be split, at a line (from 1); what() is the problem alone,
// for the reader to name its file.
class CsvError : public std::runtime_error {
 public:
  CsvError(int line, const std::string& problem) : std::runtime_error(problem), line_(line) {}
  int line() const { return line_; }

 private:
  int line_;
};

// Refused: a quote never closed, text after a closing quote, a semicolon
// outside quotes in a comma-separated file.
CsvTable SplitCsv(std::string_view text);

// A number field as text/decimal.h reads it: unchanged in a comma-separated
// file, its decimal comma made a point in a semicolon-separated one. Nothing
// for a point in a semicolon-separated file: it may be a decimal point or a
// thousands separator (1.234), and a number is not guessed.
std::optional<std::string> DecimalPointText(std::string_view field, CsvDialect dialect);

// For a field that was no number: how the file should be saved when the
// field is one in the other dialect (a decimal comma in a comma-separated
// file, a point in a semicolon-separated one), as " (...)" to append to the
// refusal; empty when no other spelling would make it a number.
std::string CsvNumberHint(std::string_view field, CsvDialect dialect);

}  // namespace millplan::text
