// A spreadsheet file (.xlsx) made through libxlsxwriter. The workbook owns
// its sheets and cell formats; Close() gives the file's bytes, made in memory,
// for the caller's file writer to write (the one that says why a write
// failed, which libxlsxwriter does not). A workbook destroyed without Close()
// gives nothing, so a report that fails half-way leaves no half-written file.
// Every failure is thrown as WorkbookError naming the file (or the sheet).
// Not for use from several threads.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace millplan::workbook {

class WorkbookError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How a cell shows what it holds; the cell keeps the full number.
struct CellStyle {
  int decimals = 0;  // digits after the point of a number, 0 to 9
  bool bold = false;
  bool wrap = false;  // a text wider than its column runs on over more lines
};

// How a sheet prints: on A4, fitted to one page wide and as many pages long as
// it takes, the page header naming the task at its left and the sheet at its
// right, the page number ("Page 2 of 3") in the footer.
struct PrintLayout {
  bool landscape = false;
  std::string header;           // left part of the page header, as plain text
  uint32_t repeat_row = 0;      // this row (the table's header) heads every page
  uint16_t repeat_columns = 1;  // the first columns (a row's key, such as Ø) head every page
};

// True when columns this wide (in characters of the default font, as
// Sheet::ColumnWidth takes them) fit across a portrait page at full size.
bool FitsPortrait(const std::vector<double>& column_widths);

class Workbook;

// One sheet of a workbook, which owns it; valid while the workbook is open.
// Rows and columns count from 0.
class Sheet {
 public:
  void Number(uint32_t row, uint16_t col, double value, CellStyle style = {});
  void Text(uint32_t row, uint16_t col, const std::string& text, CellStyle style = {});
  // A formula such as "=SUM(B2:B9)", with the value it gives as written: the
  // value a reader that does not calculate shows.
  void Formula(uint32_t row, uint16_t col, const std::string& formula, double value,
               CellStyle style = {});
  // Width of a column in characters of the default font.
  void ColumnWidth(uint16_t col, double characters);
  // Height of a row in lines of the default font: a spreadsheet does not
  // grow a row for its wrapped texts when it opens a file.
  void RowLines(uint32_t row, int lines);
  // The first `rows` rows stay in view when the sheet scrolls.
  void FreezeRows(uint32_t rows);
  // How the sheet prints; throws WorkbookError for a row or column it cannot repeat.
  void Print(const PrintLayout& layout);

 private:
  friend class Workbook;
  Sheet(Workbook& book, lxw_worksheet* sheet, std::string name)
      : book_(&book), sheet_(sheet), name_(std::move(name)) {}
  void Check(int error, const char* what, uint32_t row, uint16_t col) const;

  Workbook* book_;
  lxw_worksheet* sheet_;
  std::string name_;
};

class Workbook {
 public:
  // `path` names the file the bytes are for, in messages.
  explicit Workbook(std::filesystem::path path);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;

  // A new sheet at the end. Names are unique, 1 to 31 characters, none of []:*?/\.
  Sheet AddSheet(const std::string& name);
  // The file's bytes; the workbook is closed afterwards.
  [[nodiscard]] std::string Close();

  const std::filesystem::path& path() const { return path_; }

 private:
  friend class Sheet;
  lxw_format* Format(CellStyle style);
  lxw_workbook* Open() const;  // throws once closed

  std::filesystem::path path_;  // the file's name, for messages
  int memory_file_ = -1;        // the file in memory libxlsxwriter writes to
  lxw_workbook* book_ = nullptr;
  std::map<std::tuple<int, bool, bool>, lxw_format*> formats_;  // owned by book_
};

}  // namespace millplan::workbook
