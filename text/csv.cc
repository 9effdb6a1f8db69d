#include "text/csv.h"

#include <algorithm>

#include "text/decimal.h"
#include "text/excerpt.h"

namespace millplan::text {
namespace {

// What a spreadsheet puts before UTF-8 text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

constexpr std::string_view kHowToSave =
    "save the file as CSV with one separator throughout: commas between fields and a point in "
    "numbers (7.98), or semicolons between fields and a decimal comma (7,98)";

bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The dialect of the first line that is not blank: a semicolon outside
// quotes before its end makes it semicolon-separated.
CsvDialect DialectOfFirstLine(std::string_view text) {
  bool quoted = false;
  bool blank = true;
  for (const char c : text) {
    if (c == '"') quoted = !quoted;  // "" inside a field toggles twice
    if (quoted) continue;
    if (c == ';') return CsvDialect::kSemicolon;
    if (IsLineEnd(c)) {
      if (!blank) break;
      continue;
    }
    blank = blank && IsBlankOrTab(c);
  }
  return CsvDialect::kComma;
}

class CsvSplitter {
 public:
  explicit CsvSplitter(std::string_view text) : text_(text) {
    if (text_.starts_with(kByteOrderMark)) text_.remove_prefix(kByteOrderMark.size());
    dialect_ = DialectOfFirstLine(text_);
    separator_ = dialect_ == CsvDialect::kSemicolon ? ';' : ',';
  }

  CsvTable Table() {
    CsvTable table{dialect_, {}};
    while (pos_ < text_.size()) {
      CsvRecord record{line_, {}};
      bool blank = true;
      while (true) {
        bool quoted = false;
        std::string field = ReadField(record.line, quoted);
        blank = blank && !quoted && field.empty();
        record.fields.push_back(std::move(field));
        if (pos_ >= text_.size()) break;
        const char stop = text_[pos_++];
        if (stop == separator_) continue;
        EndLine(stop);
        break;
      }
      if (!(blank && record.fields.size() == 1)) table.records.push_back(std::move(record));
    }
    return table;
  }

 private:
  // A line end at `stop` (already consumed): CR LF counts once.
  void EndLine(char stop) {
    if (stop == '\r' && pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    ++line_;
  }

  bool EndsField(char c) const { return c == separator_ || IsLineEnd(c); }

  std::string ReadField(int record_line, bool& quoted) {
    const size_t begin = pos_;
    while (pos_ < text_.size() && IsBlankOrTab(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '"') {
      quoted = true;
      return ReadQuoted(record_line);
    }
    pos_ = begin;
    while (pos_ < text_.size() && !EndsField(text_[pos_])) {
      if (text_[pos_] == ';') {
        throw CsvError(line_,
                       "a semicolon, in a file whose first line separates its fields by "
                       "commas: " +
                           std::string(kHowToSave));
      }
      ++pos_;
    }
    std::string_view field = text_.substr(begin, pos_ - begin);
    while (!field.empty() && IsBlankOrTab(field.front())) field.remove_prefix(1);
    while (!field.empty() && IsBlankOrTab(field.back())) field.remove_suffix(1);
    return std::string(field);
  }

  std::string ReadQuoted(int record_line) {
    const int opened = line_;
    ++pos_;  // the opening quote
    std::string field;
    while (true) {
      if (pos_ >= text_.size()) throw CsvError(opened, "a quote that is never closed");
      const char c = text_[pos_++];
      if (c == '"') {
        if (pos_ < text_.size() && text_[pos_] == '"') {
          field += '"';
          ++pos_;
          continue;
        }
        break;
      }
      field += c;
      if (c == '\n' || (c == '\r' && !(pos_ < text_.size() && text_[pos_] == '\n'))) ++line_;
    }
    while (pos_ < text_.size() && IsBlankOrTab(text_[pos_])) ++pos_;
    if (pos_ < text_.size() && !EndsField(text_[pos_])) {
      throw CsvError(record_line, "text after a closing quote: " + Excerpt(text_.substr(pos_, 20)) +
                                      " (a quote inside a quoted field is written \"\")");
    }
    return field;
  }

  std::string_view text_;
  CsvDialect dialect_ = CsvDialect::kComma;
  char separator_ = ',';
  size_t pos_ = 0;
  int line_ = 1;
};

}  // namespace

CsvTable SplitCsv(std::string_view text) { return CsvSplitter(text).Table(); }

std::optional<std::string> DecimalPointText(std::string_view field, CsvDialect dialect) {
  std::string text(field);
  if (dialect == CsvDialect::kComma) return text;
  if (text.find('.') != std::string::npos) return std::nullopt;
  std::replace(text.begin(), text.end(), ',', '.');
  return text;
}

std::string CsvNumberHint(std::string_view field, CsvDialect dialect) {
  std::string other(field);
  if (dialect == CsvDialect::kComma) {
    if (other.find(',') == std::string::npos) return "";
    std::replace(other.begin(), other.end(), ',', '.');
    if (!DecimalNumber(other)) return "";
    return " (a decimal comma in a file separated by commas, where numbers take a point: " +
           std::string(kHowToSave) + ")";
  }
  if (other.find('.') == std::string::npos || !DecimalNumber(other)) return "";
  return " (a point in a file separated by semicolons, where numbers take a decimal comma and no "
         "thousands separator, 1234,5 for 1.234,5: " +
         std::string(kHowToSave) + ")";
}

}  // namespace millplan::text
