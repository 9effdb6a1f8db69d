#include "workbook/workbook.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

namespace millplan::workbook {
namespace {

// "0", "0.0", "0.000", …: libxlsxwriter keeps a format per distinct text.
std::string NumberFormat(int decimals) {
  return decimals > 0 ? "0." + std::string(static_cast<size_t>(decimals), '0') : "0";
}

constexpr uint8_t kPaperA4 = 9;
constexpr double kLinePoints = 15.0;  // a row of the default font, Calibri 11
constexpr double kSideMarginInches = 0.4;
constexpr double kEndMarginInches = 0.75;  // top and bottom, as a spreadsheet's default
// A4 is 8.27 × 11.69 inches; at 96 pixels an inch, as a spreadsheet lays a
// page out, a column of w characters of the default font (Calibri 11, digits
// 7 pixels wide) takes 7w + 5 pixels.
constexpr double kPortraitPixels = (8.27 - 2 * kSideMarginInches) * 96.0;
constexpr double kCharacterPixels = 7.0;
constexpr double kColumnPaddingPixels = 5.0;
// A spreadsheet drops a page header longer than 255 bytes, codes included; the
// task's text keeps well under it.
constexpr size_t kHeaderTextBytes = 200;

// Plain text in a page header: '&' starts a code there, "&&" is one '&'. Cut at
// a character's boundary when too long.
std::string HeaderText(const std::string& text) {
  std::string escaped;
  for (size_t i = 0; i < text.size(); ++i) {
    const bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_character && escaped.size() >= kHeaderTextBytes) break;
    escaped += text[i] == '&' ? std::string("&&") : std::string(1, text[i]);
  }
  return escaped;
}

}  // namespace

bool FitsPortrait(const std::vector<double>& column_widths) {
  double pixels = 0.0;
  for (const double width : column_widths) {
    pixels += kCharacterPixels * width + kColumnPaddingPixels;
  }
  return pixels <= kPortraitPixels;
}

void Sheet::Check(int error, const char* what, uint32_t row, uint16_t col) const {
  if (error == LXW_NO_ERROR) return;
  throw WorkbookError(book_->path().string() + ", sheet " + name_ + ": cannot " + what +
                      " at row " + std::to_string(row + 1) + ", column " + std::to_string(col + 1) +
                      ": " + lxw_strerror(static_cast<lxw_error>(error)));
}

void Sheet::Number(uint32_t row, uint16_t col, double value, CellStyle style) {
  Check(worksheet_write_number(sheet_, row, col, value, book_->Format(style)), "write a number",
        row, col);
}

void Sheet::Text(uint32_t row, uint16_t col, const std::string& text, CellStyle style) {
  Check(worksheet_write_string(sheet_, row, col, text.c_str(), book_->Format(style)),
        "write a text", row, col);
}

void Sheet::Formula(uint32_t row, uint16_t col, const std::string& formula, double value,
                    CellStyle style) {
  Check(worksheet_write_formula_num(sheet_, row, col, formula.c_str(), book_->Format(style), value),
        "write a formula", row, col);
}

void Sheet::ColumnWidth(uint16_t col, double characters) {
  Check(worksheet_set_column(sheet_, col, col, characters, nullptr), "set the width", 0, col);
}

void Sheet::RowLines(uint32_t row, int lines) {
  Check(worksheet_set_row(sheet_, row, kLinePoints * std::max(lines, 1), nullptr), "set the height",
        row, 0);
}

void Sheet::FreezeRows(uint32_t rows) { worksheet_freeze_panes(sheet_, rows, 0); }

void Sheet::Print(const PrintLayout& layout) {
  worksheet_set_paper(sheet_, kPaperA4);
  if (layout.landscape) {
    worksheet_set_landscape(sheet_);
  } else {
    worksheet_set_portrait(sheet_);
  }
  worksheet_set_margins(sheet_, kSideMarginInches, kSideMarginInches, kEndMarginInches,
                        kEndMarginInches);
  worksheet_fit_to_pages(sheet_, 1, 0);  // one page wide, as long as it takes
  Check(worksheet_repeat_rows(sheet_, layout.repeat_row, layout.repeat_row),
        "repeat the header row", layout.repeat_row, 0);
  if (layout.repeat_columns > 0) {
    Check(worksheet_repeat_columns(sheet_, 0, static_cast<uint16_t>(layout.repeat_columns - 1)),
          "repeat the first columns", 0, layout.repeat_columns);
  }
  // &A: the sheet's name; &P, &N: this page and the sheet's pages.
  const std::string header = "&L" + HeaderText(layout.header) + "&R&A";
  Check(worksheet_set_header(sheet_, header.c_str()), "set the page header", 0, 0);
  Check(worksheet_set_footer(sheet_, "&CPage &P of &N"), "set the page footer", 0, 0);
}

Workbook::Workbook(std::filesystem::path path) : path_(std::move(path)) {
  memory_file_ = memfd_create("workbook", MFD_CLOEXEC);
  if (memory_file_ < 0) {
    throw WorkbookError("cannot start the workbook " + path_.string() + ": " +
                        std::strerror(errno));
  }
  // libxlsxwriter opens the file by name when it closes the workbook.
  book_ = workbook_new(("/proc/self/fd/" + std::to_string(memory_file_)).c_str());
  if (book_ == nullptr) {
    ::close(memory_file_);
    throw WorkbookError("cannot start the workbook " + path_.string());
  }
}

Workbook::~Workbook() {
  // Not closed: an error came first, and nothing is written.
  if (book_ != nullptr) lxw_workbook_free(book_);
  ::close(memory_file_);
}

lxw_workbook* Workbook::Open() const {
  if (book_ == nullptr) throw WorkbookError(path_.string() + " is already written");
  return book_;
}

Sheet Workbook::AddSheet(const std::string& name) {
  lxw_workbook* book = Open();
  const lxw_error refused = workbook_validate_sheet_name(book, name.c_str());
  if (refused != LXW_NO_ERROR) {
    throw WorkbookError(path_.string() + ": sheet name \"" + name + "\": " + lxw_strerror(refused));
  }
  lxw_worksheet* sheet = workbook_add_worksheet(book, name.c_str());
  if (sheet == nullptr) throw WorkbookError(path_.string() + ": cannot add sheet " + name);
  return Sheet(*this, sheet, name);
}

lxw_format* Workbook::Format(CellStyle style) {
  const int decimals = std::clamp(style.decimals, 0, 9);
  const std::tuple<int, bool, bool> key{decimals, style.bold, style.wrap};
  if (const auto known = formats_.find(key); known != formats_.end()) return known->second;
  lxw_format* format = workbook_add_format(Open());
  if (format == nullptr) throw WorkbookError(path_.string() + ": cannot add a cell format");
  format_set_num_format(format, NumberFormat(decimals).c_str());
  if (style.bold) format_set_bold(format);
  if (style.wrap) format_set_text_wrap(format);
  formats_.emplace(key, format);
  return format;
}

std::string Workbook::Close() {
  lxw_workbook* book = Open();
  // workbook_close frees the workbook whether or not the file could be made.
  book_ = nullptr;
  formats_.clear();
  const lxw_error error = workbook_close(book);
  if (error != LXW_NO_ERROR) {
    throw WorkbookError("cannot make " + path_.string() + ": " + lxw_strerror(error));
  }
  struct stat made {};
  if (::fstat(memory_file_, &made) != 0) {
    throw WorkbookError("cannot make " + path_.string() + ": " + std::strerror(errno));
  }
  std::string bytes(static_cast<size_t>(made.st_size), '\0');
  for (size_t read = 0; read < bytes.size();) {
    const ssize_t got =
        ::pread(memory_file_, bytes.data() + read, bytes.size() - read, static_cast<off_t>(read));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      throw WorkbookError("cannot make " + path_.string() + ": " +
                          (got < 0 ? std::strerror(errno) : "the file ended early"));
    }
    read += static_cast<size_t>(got);
  }
  return bytes;
}

}  // namespace millplan::workbook
