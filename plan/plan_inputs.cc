#include "plan/plan_inputs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string_view>

#include "text/csv.h"
#include "text/decimal.h"
#include "text/excerpt.h"

namespace millplan::plan {
namespace {

// The fields a file may name in its header; without one a line holds the
// first `required` to `headerless` of them in their order. The first
// `required` must be given.
struct FileFields {
  std::vector<std::string> names;
  size_t required = 0;
  size_t headerless = 0;
};

const FileFields kYardFields{{"d_main", "count", "cost"}, 2, 3};
// The order's quantities: min and max in boards, or in packs with `pack`,
// or min_m3 and max_m3 in m³ (only by header).
// surplus_price: the stock price of boards beyond min, a factor of the list price.
const FileFields kOrderFields{
    {"h", "w", "l", "min", "max", "min_m3", "max_m3", "pack", "surplus_price"}, 3, 5};
enum OrderColumn : size_t {
  kOrderMin = 3,
  kOrderMax,
  kOrderMinM3,
  kOrderMaxM3,
  kOrderPack,
  kOrderSurplusPrice
};

// Returns a view into the caller's text, without a copy. The casts to unsigned char matter:
// std::isspace is undefined for negative values, which bytes of UTF-8 text can be where char is
// signed.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& name : names) list += (list.empty() ? "" : ", ") + name;
  return list;
}

// A data line with its values in the order of FileFields::names (empty:
// not in the file or not on the line).
struct DataLine {
  int number = 0;
  text::CsvDialect dialect = text::CsvDialect::kComma;
  // A field left blank between two commas is present as an empty string, which is not the same as
  // no value: LineChecker::Has takes both as not given, while a required blank field is refused as
  // empty.
  std::vector<std::optional<std::string>> values;
};

// Looks at the first character only. A first line starting with "12abc" thus counts as data and is
// refused as a bad number, not as an unknown column.
bool LooksLikeNumber(const std::string& field) {
  return !field.empty() && (std::isdigit(static_cast<unsigned char>(field.front())) ||
                            field.front() == '-' || field.front() == '+' || field.front() == '.');
}

// The column of each field in the file: from its header line when the
// first line is one (any order, any case), else the fields' own order.
std::vector<std::optional<size_t>> ColumnsOf(const std::vector<text::CsvRecord>& records,
                                             const FileFields& fields, const std::string& file,
                                             bool& has_header) {
  std::vector<std::optional<size_t>> columns(fields.names.size());
  has_header = !records.empty() && !records.front().fields.empty() &&
               !LooksLikeNumber(records.front().fields.front()) &&
               !records.front().fields.front().empty();
  if (!has_header) {
    for (size_t i = 0; i < columns.size(); ++i) columns[i] = i;
    return columns;
  }
  const text::CsvRecord& header = records.front();
  for (size_t column = 0; column < header.fields.size(); ++column) {
    const std::string name = Lower(header.fields[column]);
    const auto known = std::find(fields.names.begin(), fields.names.end(), name);
    if (known == fields.names.end()) {
      throw InputError(file, header.line, "header",
                       "unknown column " + text::Excerpt(header.fields[column]) +
                           "; the columns are " + NameList(fields.names));
    }
    std::optional<size_t>& slot = columns[static_cast<size_t>(known - fields.names.begin())];
    if (slot) throw InputError(file, header.line, "header", "column " + name + " twice");
    slot = column;
  }
  for (size_t i = 0; i < fields.required; ++i) {
    if (!columns[i]) {
      throw InputError(file, header.line, "header",
                       "no column " + fields.names[i] + "; the columns are " +
                           NameList(fields.names) + " (the first " +
                           std::to_string(fields.required) + " are needed)");
    }
  }
  return columns;
}

// The file's records, every field trimmed of white space, quoted or not.
text::CsvTable SplitFile(std::istream& in, const std::string& file) {
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  try {
    text::CsvTable table = text::SplitCsv(bytes);
    for (text::CsvRecord& record : table.records) {
      for (std::string& field : record.fields) field = std::string(Trim(field));
    }
    return table;
  } catch (const text::CsvError& e) {
    throw InputError(file, e.line(), "line", e.what());
  }
}

// The data lines of the file, each refused when it has too few or too many fields.
std::vector<DataLine> ReadDataLines(std::istream& in, const std::string& file,
                                    const FileFields& fields) {
  const text::CsvTable table = SplitFile(in, file);
  const std::vector<text::CsvRecord>& records = table.records;
  bool has_header = false;
  const std::vector<std::optional<size_t>> columns = ColumnsOf(records, fields, file, has_header);
  const size_t width = has_header ? records.front().fields.size() : fields.headerless;
  std::vector<DataLine> lines;
  for (size_t r = has_header ? 1 : 0; r < records.size(); ++r) {
    const text::CsvRecord& record = records[r];
    if (record.fields.size() > width) {
      throw InputError(
          file, record.line, "field " + std::to_string(width + 1),
          "unexpected: a line has " +
              (has_header ? std::to_string(width) + " fields, as the header"
                          : "at most " + std::to_string(width) + " fields without a header"));
    }
    DataLine line{record.line, table.dialect, {}};
    for (size_t i = 0; i < fields.names.size(); ++i) {
      const bool given =
          columns[i] && *columns[i] < record.fields.size() && (has_header || i < fields.headerless);
      if (!given && i < fields.required) {
        throw InputError(file, record.line, fields.names[i], "missing");
      }
      line.values.push_back(given ? std::optional<std::string>(record.fields[*columns[i]])
                                  : std::nullopt);
    }
    lines.push_back(std::move(line));
  }
  return lines;
}

class LineChecker {
 public:
  LineChecker(const std::string& file, const DataLine& line, const FileFields& fields)
      : file_(file), line_(line), fields_(fields) {}

  [[noreturn]] void Refuse(const std::string& field, const std::string& problem) const {
    throw InputError(file_, line_.number, field, problem);
  }

  // Whether the line has the field, empty or not.
  bool Gives(size_t index) const { return line_.values[index].has_value(); }

  // Whether the line gives the field a value (an empty field gives none).
  bool Has(size_t index) const { return line_.values[index] && !line_.values[index]->empty(); }

  // The field as a whole number from `least` to `most`, written in decimal.
  int32_t WholeNumber(size_t index, int32_t least, int32_t most) const {
    const std::string& name = fields_.names[index];
    const std::string& text = *line_.values[index];
    if (text.empty()) Refuse(name, "empty");
    const std::optional<int64_t> value = text::WholeDecimal(text);
    if (!value) {
      Refuse(name, text::Excerpt(text) + " is not a whole decimal number" +
                       text::CsvNumberHint(text, line_.dialect));
    }
    if (*value < least) Refuse(name, text::Excerpt(text) + " is below " + std::to_string(least));
    if (*value > most) Refuse(name, text::Excerpt(text) + " is above " + std::to_string(most));
    return static_cast<int32_t>(*value);
  }

  // The field as a finite decimal number from 0 to `most`.
  double NonNegativeNumber(size_t index, double most) const {
    const std::string& name = fields_.names[index];
    const std::string& text = *line_.values[index];
    if (text.empty()) Refuse(name, "empty");
    const std::optional<std::string> spelled = text::DecimalPointText(text, line_.dialect);
    const std::optional<double> value = spelled ? text::DecimalNumber(*spelled) : std::nullopt;
    if (!value) {
      Refuse(name, text::Excerpt(text) + " is not a decimal number" +
                       text::CsvNumberHint(text, line_.dialect));
    }
    if (*value < 0.0) Refuse(name, text::Excerpt(text) + " is below 0");
    if (*value > most) Refuse(name, text::Excerpt(text) + " is above " + NumberText(most));
    return *value;
  }

 private:
  // Prints a limit without trailing zeros, 1000 rather than 1000.000000. Fifteen digits with sign,
  // point and exponent fit well within the 32 bytes.
  static std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.15g", value);
    return text;
  }

  const std::string& file_;
  const DataLine& line_;
  const FileFields& fields_;
};

std::string SizeText(int32_t h, int32_t w, int32_t l) {
  return std::to_string(h) + "x" + std::to_string(w) + "x" + std::to_string(l);
}

// A board's volume in mm³, saturated: a board beyond int64 holds more than
// any order's m³ (at most kMostOrderM3, 10^15 mm³).
int64_t BoardMm3(const OrderedSize& size) {
  int64_t hw = 0;
  int64_t hwl = 0;
  if (__builtin_mul_overflow(int64_t{size.h}, int64_t{size.w}, &hw) ||
      __builtin_mul_overflow(hw, int64_t{size.l}, &hwl)) {
    return std::numeric_limits<int64_t>::max();
  }
  return hwl;
}

// Whole boards of `size` in the field's m³: at least as many as fill it for
// a minimum, at most as many as fit in it for a maximum. The m³ are taken
// to the nearest mm³ first, so that 0.3 m³ of 50x200x6000 is exactly 5 boards.
int32_t BoardsInField(const LineChecker& check, size_t index, const std::string& name,
                      const OrderedSize& size, bool at_least) {
  const double m3 = check.NonNegativeNumber(index, kMostOrderM3);
  const int64_t mm3 = std::llround(m3 * 1e9);
  const int64_t board = BoardMm3(size);
  const int64_t boards = mm3 / board + (at_least && mm3 % board != 0 ? 1 : 0);
  if (boards > kMostBoards) {
    check.Refuse(name, "is " + std::to_string(boards) + " boards of " +
                           SizeText(size.h, size.w, size.l) + ", above " +
                           std::to_string(kMostBoards));
  }
  return static_cast<int32_t>(boards);
}

// min_m3[,max_m3]: the line's quantities in m³, alone.
void ReadCubicMetres(const LineChecker& check, OrderedSize& size) {
  for (const size_t other : {size_t{kOrderMin}, size_t{kOrderMax}, size_t{kOrderPack}}) {
    if (check.Has(other)) {
      check.Refuse(kOrderFields.names[other],
                   "given beside min_m3 or max_m3: a line asks in one unit, boards (min, max), "
                   "packs (pack with min, max) or m³ (min_m3, max_m3)");
    }
  }
  if (!check.Has(kOrderMinM3)) check.Refuse("min_m3", "missing beside max_m3 (0 for none)");
  size.min = BoardsInField(check, kOrderMinM3, "min_m3", size, true);
  if (check.Has(kOrderMaxM3)) {
    size.max = BoardsInField(check, kOrderMaxM3, "max_m3", size, false);
    if (*size.max < size.min) {
      check.Refuse("max_m3", "holds " + std::to_string(*size.max) + " whole boards of " +
                                 SizeText(size.h, size.w, size.l) + ", fewer than the " +
                                 std::to_string(size.min) + " of min_m3");
    }
  }
}

// min[,max] in boards, or in packs of `pack` boards.
void ReadBoardsOrPacks(const LineChecker& check, OrderedSize& size) {
  if (!check.Gives(kOrderMin)) check.Refuse("min", "missing");
  const int32_t pack = check.Has(kOrderPack) ? check.WholeNumber(kOrderPack, 1, kMostBoards) : 1;
  const auto boards = [&](size_t index) {
    const int32_t count = check.WholeNumber(index, 0, kMostBoards);
    const int64_t total = int64_t{count} * pack;
    if (total > kMostBoards) {
      check.Refuse(kOrderFields.names[index],
                   std::to_string(count) + " packs of " + std::to_string(pack) + " are " +
                       std::to_string(total) + " boards, above " + std::to_string(kMostBoards));
    }
    return static_cast<int32_t>(total);
  };
  size.min = boards(kOrderMin);
  if (check.Has(kOrderMax)) {
    size.max = boards(kOrderMax);
    if (*size.max < size.min) {
      check.Refuse("max", std::to_string(*size.max / pack) + " is below min " +
                              std::to_string(size.min / pack));
    }
  }
}

}  // namespace

InputError::InputError(const std::string& file, int line, const std::string& field,
                       const std::string& problem)
    : std::runtime_error(line == 0 ? file + ": " + problem
                                   : file + ", line " + std::to_string(line) + ", " + field + ": " +
                                         problem),
      file_(file),
      line_(line),
      field_(field) {}

std::string ClassListText(const std::set<int32_t>& classes) {
  if (classes.empty()) return "none";
  const std::vector<int32_t> all(classes.begin(), classes.end());
  const bool shortened = all.size() > 12;  // to the first five and the last
  std::string list;
  for (size_t k = 0; k < all.size(); ++k) {
    if (shortened && k >= 5 && k + 1 < all.size()) continue;
    if (!list.empty()) list += shortened && k + 1 == all.size() ? ", ... " : ", ";
    list += std::to_string(all[k]);
  }
  return list + " mm (" + std::to_string(classes.size()) +
         (classes.size() == 1 ? " class)" : " classes)");
}

namespace {

// The class of a measured diameter: the largest of `classes` at or below it.
std::optional<int32_t> ClassAtOrBelow(const std::set<int32_t>& classes, int32_t measured) {
  auto above = classes.upper_bound(measured);
  if (above == classes.begin()) return std::nullopt;
  return *std::prev(above);
}

// A class's logs and their prices as its lines add up.
struct ClassSum {
  int lines = 0;
  int64_t count = 0;
  double priced_logs_cost = 0;        // sum of count × price over lines with a price
  std::optional<double> first_price;  // for a class of priced lines without logs
};

// "no options to saw: 12 logs (140 mm: 12); the task's rows ... hold none".
std::string UnsawableText(const Yard& yard) {
  std::set<int32_t> classes;
  int64_t logs = 0;
  std::string per_class;
  for (const auto& [d_class, count] : yard.unsawable) {
    classes.insert(d_class);
    logs += count;
    per_class +=
        (per_class.empty() ? "" : ", ") + std::to_string(d_class) + " mm: " + std::to_string(count);
  }
  // Each class with its logs while they are few, else the classes shortened.
  const std::string where =
      classes.size() <= 12 ? "(" + per_class + ")" : "in " + ClassListText(classes);
  return "no options to saw: " + std::to_string(logs) + (logs == 1 ? " log " : " logs ") + where +
         "; " + yard.why_none;
}

}  // namespace

Yard ReadYard(std::istream& in, const std::string& file, const YardDiameters& diameters) {
  Yard yard;
  yard.why_none = diameters.why_none;
  std::map<int32_t, int> line_of;
  std::map<int32_t, ClassSum> sums;
  std::set<int32_t> priced;  // classes with a line that gives a price
  for (const DataLine& line : ReadDataLines(in, file, kYardFields)) {
    const LineChecker check(file, line, kYardFields);
    const int32_t d_main = check.WholeNumber(0, 1, std::numeric_limits<int32_t>::max());
    if (const auto earlier = line_of.find(d_main); earlier != line_of.end()) {
      check.Refuse("d_main", "diameter " + std::to_string(d_main) + " is already on line " +
                                 std::to_string(earlier->second));
    }
    const std::optional<int32_t> d_class = ClassAtOrBelow(diameters.of_task, d_main);
    if (!d_class) {
      check.Refuse("d_main", "diameter " + std::to_string(d_main) +
                                 " is below the task's smallest class; its classes (table circ) "
                                 "are " +
                                 ClassListText(diameters.of_task));
    }
    const int32_t count = check.WholeNumber(1, 0, kMostLogs);
    ClassSum& sum = sums[*d_class];
    ++sum.lines;
    sum.count += count;
    if (sum.count > kMostLogs) {
      check.Refuse("count", "class " + std::to_string(*d_class) + " mm would hold " +
                                std::to_string(sum.count) + " logs, above " +
                                std::to_string(kMostLogs));
    }
    if (check.Has(2)) {
      const double price = check.NonNegativeNumber(2, kMostLogCost);
      sum.priced_logs_cost += count * price;
      if (!sum.first_price) sum.first_price = price;
      priced.insert(*d_class);
    }
    if (*d_class != d_main) yard.classed.push_back({line.number, d_main, *d_class, count});
    line_of[d_main] = line.number;
  }
  if (line_of.empty()) {
    throw InputError(file, 0, "",
                     "no lines of logs: the yard is empty (a line is d_main,count[,cost])");
  }
  for (const auto& [d_class, sum] : sums) {
    const int32_t count = static_cast<int32_t>(sum.count);  // at most kMostLogs
    if (!diameters.with_options.contains(d_class)) {
      yard.unsawable[d_class] = count;
      continue;
    }
    yard.counts[d_class] = count;
    if (!priced.contains(d_class)) continue;
    // A line without a price gives its logs at 0, as a class of one such line
    // does; a class of one line keeps its price as written.
    yard.costs[d_class] = sum.lines > 1 && sum.count > 0
                              ? sum.priced_logs_cost / static_cast<double>(sum.count)
                              : *sum.first_price;
  }
  if (yard.counts.empty()) {
    throw InputError(
        file, 0, "",
        "no log of the yard lies in a class with options to saw: " + UnsawableText(yard));
  }
  return yard;
}

std::vector<std::string> YardClassingText(const Yard& yard) {
  std::vector<std::string> lines;
  // Per class, so that a yard of many measured lines stays one short line.
  std::map<int32_t, std::vector<const ClassedLine*>> by_class;
  for (const ClassedLine& line : yard.classed) by_class[line.d_class].push_back(&line);
  if (!by_class.empty()) {
    std::string text = "Measured diameters into the class at or below each:";
    for (const auto& [d_class, classed] : by_class) {
      int64_t logs = 0;
      int32_t least = classed.front()->measured;
      int32_t most = least;
      for (const ClassedLine* line : classed) {
        logs += line->count;
        least = std::min(least, line->measured);
        most = std::max(most, line->measured);
      }
      text += " " + std::to_string(d_class) + " mm: " + std::to_string(logs) +
              (logs == 1 ? " log (" : " logs (");
      text += classed.size() == 1
                  ? std::to_string(least) + " mm, line " + std::to_string(classed.front()->line)
                  : std::to_string(classed.size()) + " lines, " + std::to_string(least) + " to " +
                        std::to_string(most) + " mm";
      text += yard.unsawable.contains(d_class) ? ", no options);" : ");";
    }
    text.back() = '.';
    lines.push_back(text);
  }
  if (!yard.unsawable.empty()) lines.push_back("Kept in the yard, " + UnsawableText(yard));
  return lines;
}

std::vector<OrderedSize> ReadOrder(std::istream& in, const std::string& file,
                                   const std::vector<SizeItem>& sizes) {
  std::vector<OrderedSize> order;
  std::vector<int> line_of;
  for (const DataLine& line : ReadDataLines(in, file, kOrderFields)) {
    const LineChecker check(file, line, kOrderFields);
    OrderedSize size;
    size.h = check.WholeNumber(0, 1, std::numeric_limits<int32_t>::max());
    size.w = check.WholeNumber(1, 1, std::numeric_limits<int32_t>::max());
    size.l = check.WholeNumber(2, 1, std::numeric_limits<int32_t>::max());
    for (const SizeItem& item : sizes) {
      if (item.h == size.h && item.w == size.w && item.l == size.l)
        size.size_nns.push_back(item.nn);
    }
    if (size.size_nns.empty()) {
      check.Refuse("h,w,l", SizeText(size.h, size.w, size.l) + " is not a size of the task in mov");
    }
    for (size_t k = 0; k < order.size(); ++k) {
      if (order[k].h == size.h && order[k].w == size.w && order[k].l == size.l) {
        check.Refuse("h,w,l", SizeText(size.h, size.w, size.l) + " is already ordered on line " +
                                  std::to_string(line_of[k]));
      }
    }
    if (check.Has(kOrderMinM3) || check.Has(kOrderMaxM3)) {
      ReadCubicMetres(check, size);
    } else {
      ReadBoardsOrPacks(check, size);
    }
    if (check.Has(kOrderSurplusPrice)) {
      size.surplus_price = check.NonNegativeNumber(kOrderSurplusPrice, 1.0);
    }
    order.push_back(size);
    line_of.push_back(line.number);
  }
  if (order.empty()) {
    throw InputError(file, 0, "", "no order lines: nothing is ordered (a line is h,w,l,min[,max])");
  }
  return order;
}

}  // namespace millplan::plan
