#include "workbook/table.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "text/decimal_figure.h"

namespace millplan::workbook {
namespace {

constexpr CellStyle kTitleStyle{0, true};
constexpr CellStyle kHeaderStyle{0, true, true};
// No column narrower than a spreadsheet's default, so that a short number's
// header wraps onto few lines.
constexpr size_t kNarrowestColumn = 8;
// A little room beside the widest cell, as a spreadsheet's own fitting leaves.
constexpr double kColumnRoom = 2.0;

// Characters a text takes on screen: UTF-8 continuation bytes take none.
size_t ShownLength(const std::string& text) {
  return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

// The words of a header, in characters: a wrapped header breaks at spaces only.
std::vector<size_t> WordLengths(const std::string& text) {
  std::vector<size_t> words;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(' ', start), text.size());
    words.push_back(ShownLength(text.substr(start, end - start)));
    start = end + 1;
  }
  return words;
}

size_t LongestWord(const std::string& text) {
  const std::vector<size_t> words = WordLengths(text);
  return *std::max_element(words.begin(), words.end());
}

// Lines a header takes wrapped into `characters`, word by word. Bold letters
// are a little wider than the width's characters: one character is kept free.
int WrappedLines(const std::string& text, double characters) {
  const double room = std::max(characters - 1.0, 1.0);
  int lines = 1;
  double line = 0.0;
  for (const size_t word : WordLengths(text)) {
    const double wider = line == 0.0 ? static_cast<double>(word) : line + 1.0 + word;
    if (line > 0.0 && wider > room) {
      ++lines;
      line = static_cast<double>(word);
    } else {
      line = wider;
    }
  }
  return lines;
}

// As the spreadsheet shows the cell, and the terminal the same figure.
std::string Shown(double value, int decimals) {
  return text::FixedDecimals(value, std::clamp(decimals, 0, 9));
}

// "C7": the cell of column `col` in sheet row `row` (both from 0).
std::string CellName(uint16_t col, uint32_t row) {
  return ColumnLetters(col) + std::to_string(row + 1);
}

class TableWriter {
 public:
  TableWriter(Workbook& book, const Table& table)
      : table_(table), sheet_(book.AddSheet(table.sheet)), widths_(table.columns.size(), 0) {
    for (uint16_t c = 0; c < table.columns.size(); ++c) keys_[table.columns[c].key] = c;
  }

  void Write() {
    // The title runs on over the empty cells beside it and widens no column.
    sheet_.Text(0, 0, TitleRow(), kTitleStyle);
    for (uint16_t c = 0; c < table_.columns.size(); ++c) {
      const std::string& header = table_.columns[c].header;
      sheet_.Text(kHeaderRow, c, header, kHeaderStyle);
      widths_[c] = std::max({widths_[c], LongestWord(header), kNarrowestColumn});
    }
    sheet_.FreezeRows(kHeaderRow + 1);
    for (uint32_t r = 0; r < table_.rows.size(); ++r) WriteRow(r);
    if (HasTotals(table_)) WriteTotals();
    std::vector<double> widths;
    int header_lines = 1;
    for (uint16_t c = 0; c < widths_.size(); ++c) {
      widths.push_back(static_cast<double>(widths_[c]) + kColumnRoom);
      sheet_.ColumnWidth(c, widths.back());
      header_lines = std::max(header_lines, WrappedLines(table_.columns[c].header, widths.back()));
    }
    sheet_.RowLines(kHeaderRow, header_lines);
    sheet_.Print(
        {!FitsPortrait(widths), table_.title.empty() ? table_.sheet : table_.title, kHeaderRow, 1});
  }

 private:
  static constexpr uint32_t kHeaderRow = kTitleRows;

  std::string TitleRow() const {
    return table_.title.empty() ? table_.sheet : table_.title + " — " + table_.sheet;
  }

  uint32_t SheetRow(uint32_t record) const { return kHeaderRow + 1 + record; }

  void Text(uint32_t row, uint16_t col, const std::string& text, CellStyle style = {}) {
    sheet_.Text(row, col, text, style);
    Fit(col, text);
  }

  void Fit(uint16_t col, const std::string& shown) {
    widths_[col] = std::max(widths_[col], ShownLength(shown));
  }

  void WriteRow(uint32_t record) {
    const std::vector<Cell>& cells = table_.rows[record];
    if (cells.size() != table_.columns.size()) {
      throw WorkbookError("sheet " + table_.sheet + ": row " + std::to_string(record + 1) +
                          " has " + std::to_string(cells.size()) + " cells for " +
                          std::to_string(table_.columns.size()) + " columns");
    }
    const uint32_t row = SheetRow(record);
    for (uint16_t c = 0; c < cells.size(); ++c) {
      const Column& column = table_.columns[c];
      if (const auto* text = std::get_if<std::string>(&cells[c])) {
        Text(row, c, *text);
      } else if (const auto* number = std::get_if<double>(&cells[c])) {
        const CellStyle style{column.decimals, false};
        if (column.formula.empty()) {
          sheet_.Number(row, c, *number, style);
        } else {
          sheet_.Formula(row, c, "=" + RowFormula(column, row), *number, style);
        }
        Fit(c, Shown(*number, column.decimals));
      }
    }
  }

  // The column's formula with each {key} replaced by that column's cell in `row`.
  std::string RowFormula(const Column& column, uint32_t row) const {
    std::string formula;
    size_t at = 0;
    while (at < column.formula.size()) {
      const size_t open = column.formula.find('{', at);
      if (open == std::string::npos) {
        formula += column.formula.substr(at);
        break;
      }
      const size_t close = column.formula.find('}', open);
      const std::string key =
          column.formula.substr(open + 1, close == std::string::npos ? close : close - open - 1);
      const auto col = keys_.find(key);
      if (close == std::string::npos || col == keys_.end()) {
        throw WorkbookError("sheet " + table_.sheet + ", column " + column.key +
                            ": the formula names no column " + key);
      }
      formula += column.formula.substr(at, open - at) + CellName(col->second, row);
      at = close + 1;
    }
    return formula;
  }

  void WriteTotals() {
    const uint32_t row = SheetRow(static_cast<uint32_t>(table_.rows.size()));
    const CellStyle label{0, true};
    Text(row, 0, table_.total_label, label);
    for (uint16_t c = 0; c < table_.columns.size(); ++c) {
      const Column& column = table_.columns[c];
      if (column.total != Total::kSum) continue;
      double sum = 0.0;
      for (const std::vector<Cell>& cells : table_.rows) {
        if (const auto* number = std::get_if<double>(&cells[c])) sum += *number;
      }
      const CellStyle style{column.decimals, true};
      if (table_.rows.empty()) {
        sheet_.Number(row, c, 0.0, style);  // no range to sum: it would be the total itself
      } else {
        sheet_.Formula(row, c,
                       "=SUM(" + CellName(c, SheetRow(0)) + ":" + CellName(c, row - 1) + ")", sum,
                       style);
      }
      Fit(c, Shown(sum, column.decimals));
    }
  }

  const Table& table_;
  Sheet sheet_;
  std::vector<size_t> widths_;
  std::map<std::string, uint16_t> keys_;
};

}  // namespace

bool HasTotals(const Table& table) {
  return std::any_of(table.columns.begin(), table.columns.end(),
                     [](const Column& column) { return column.total == Total::kSum; });
}

void WriteTable(Workbook& book, const Table& table) { TableWriter(book, table).Write(); }

std::string ColumnLetters(uint16_t col) {
  std::string letters;
  for (uint32_t n = col + 1u; n > 0; n = (n - 1) / 26) {
    letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
  }
  return letters;
}

}  // namespace millplan::workbook
