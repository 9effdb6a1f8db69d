// A table laid out as one sheet of a workbook: a title row naming the task
// and the sheet; a bold header row naming each column with its unit, wrapped
// at its spaces where it is wider than the column's cells, kept in view with
// the title when the sheet scrolls; one row per record; where a column asks
// for it, a totals row whose sums are formulas, so that a count edited in the
// spreadsheet changes its total; and column widths that fit the widest cell
// as shown. The sheet prints one page wide (landscape when wider than a
// portrait page), the header row and the first column on every page, the
// title in the page header. A column may also be a formula of other cells of
// its row (a value as logs × value per log), which follows an edit in the
// same way. The columns are a list: a table gains a column by one more entry
// in it, and no other code changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "workbook/workbook.h"

namespace millplan::workbook {

// What one cell holds: nothing, a number or a text.
using Cell = std::variant<std::monostate, double, std::string>;

// A number cell from a count or an amount.
inline Cell Number(double value) { return value; }

enum class Total {
  kNone,
  kSum,  // the totals row sums the column with a formula
};

struct Column {
  Column(std::string key, std::string header, int decimals = 0, std::string formula = "",
         Total total = Total::kNone)
      : key(std::move(key)),
        header(std::move(header)),
        decimals(decimals),
        formula(std::move(formula)),
        total(total) {}

  std::string key;     // names the column in the formulas of other columns
  std::string header;  // as shown, with its unit: "value, price × m³"
  int decimals = 0;    // digits shown after the point; the cell keeps the full number
  // A formula of cells of the same row, each named by its column's key in
  // braces: "{logs}*{value_per_log}". A row's number in this column is the
  // value the formula gives as written; a row without a number gets no formula.
  std::string formula;
  Total total = Total::kNone;
};

struct Table {
  std::string sheet;  // the sheet's name, at most 31 characters
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;  // one cell per column
  std::string total_label = "Total";    // first cell of the totals row
  // What the workbook shows, for which task ("Task 7: plan, objective profit"):
  // the title row adds the sheet's name to it, and each printed page's header
  // shows it. Empty: the sheet's name alone.
  std::string title;
};

// Rows above the header row: the title.
inline constexpr uint32_t kTitleRows = 1;

// True when some column is summed, so the sheet ends with a totals row.
bool HasTotals(const Table& table);

// Adds the table as a new sheet of `book`. Throws WorkbookError for a row of
// the wrong length or a formula naming an unknown column.
void WriteTable(Workbook& book, const Table& table);

// A column with the way to fill it from one record.
template <typename Record>
struct ColumnOf {
  Column column;
  std::function<Cell(const Record&)> cell;
};

// The table of `records`, a row each, filled column by column.
template <typename Record>
Table MakeTable(std::string sheet, const std::vector<ColumnOf<Record>>& columns,
                const std::vector<Record>& records) {
  Table table;
  table.sheet = std::move(sheet);
  for (const ColumnOf<Record>& column : columns) table.columns.push_back(column.column);
  for (const Record& record : records) {
    std::vector<Cell>& row = table.rows.emplace_back();
    for (const ColumnOf<Record>& column : columns) row.push_back(column.cell(record));
  }
  return table;
}

// The column name a spreadsheet gives column `col` (from 0): "A", "Z", "AA".
std::string ColumnLetters(uint16_t col);

}  // namespace millplan::workbook
