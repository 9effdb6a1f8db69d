#include "plan/plan_inputs.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace millplan::plan {
namespace {

constexpr const char* kYardFields[] = {"d_main", "count", "cost"};
// What a spreadsheet puts before UTF-8 text.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kOrderFields[] = {"h", "w", "l", "min", "max"};

std::string_view Trim(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
    text.remove_prefix(1);
  }
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
    text.remove_suffix(1);
  }
  return text;
}

std::vector<std::string> SplitFields(std::string_view line) {
  std::vector<std::string> fields;
  size_t begin = 0;
  while (true) {
    const size_t comma = line.find(',', begin);
    const std::string_view field =
        line.substr(begin, comma == std::string_view::npos ? std::string_view::npos : comma - begin);
    fields.emplace_back(Trim(field));
    if (comma == std::string_view::npos) return fields;
    begin = comma + 1;
  }
}

// A line of the file with its number (from 1) and its fields.
struct CsvLine {
  int number = 0;
  std::vector<std::string> fields;
};

bool IsHeader(const std::vector<std::string>& fields, const std::vector<std::string>& names) {
  if (fields.size() > names.size()) return false;
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string lower = fields[i];
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower != names[i]) return false;
  }
  return true;
}

// The lines that carry data: blank lines and a leading header left out.
std::vector<CsvLine> ReadLines(std::istream& in, const std::vector<std::string>& names) {
  std::vector<CsvLine> lines;
  std::string text;
  int number = 0;
  bool first = true;
  while (std::getline(in, text)) {
    ++number;
    if (number == 1 && text.starts_with(kByteOrderMark)) text.erase(0, kByteOrderMark.size());
    if (Trim(text).empty()) continue;
    CsvLine line{number, SplitFields(text)};
    const bool header = first && IsHeader(line.fields, names);
    first = false;
    if (!header) lines.push_back(std::move(line));
  }
  return lines;
}

class LineChecker {
 public:
  LineChecker(const std::string& file, const CsvLine& line) : file_(file), line_(line) {}

  [[noreturn]] void Refuse(const std::string& field, const std::string& problem) const {
    throw InputError(file_, line_.number, field, problem);
  }

  void ExpectFieldCount(size_t least, size_t most, const std::vector<std::string>& names) const {
    const size_t count = line_.fields.size();
    if (count < least) Refuse(names[count], "missing");
    if (count > most) {
      Refuse("field " + std::to_string(most + 1),
             "unexpected: a line has " + std::to_string(least) +
                 (least == most ? "" : " or " + std::to_string(most)) + " fields");
    }
  }

  bool Has(size_t index) const { return index < line_.fields.size(); }

  // The field as a whole number no less than `least`.
  int32_t WholeNumber(size_t index, const std::string& name, int32_t least) const {
    const std::string& text = line_.fields[index];
    int32_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty()) Refuse(name, "empty");
    if (error == std::errc::result_out_of_range) Refuse(name, "\"" + text + "\" is too large");
    if (error != std::errc() || stop != end) {
      Refuse(name, "\"" + text + "\" is not a whole number");
    }
    if (value < least) {
      Refuse(name, std::to_string(value) + " is below " + std::to_string(least));
    }
    return value;
  }

  // The field as a finite number no less than 0.
  double NonNegativeNumber(size_t index, const std::string& name) const {
    const std::string& text = line_.fields[index];
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty()) Refuse(name, "empty");
    if (error != std::errc() || stop != end || !std::isfinite(value)) {
      Refuse(name, "\"" + text + "\" is not a number");
    }
    if (value < 0.0) Refuse(name, text + " is below 0");
    return value;
  }

 private:
  const std::string& file_;
  const CsvLine& line_;
};

std::string SizeText(int32_t h, int32_t w, int32_t l) {
  return std::to_string(h) + "x" + std::to_string(w) + "x" + std::to_string(l);
}

}  // namespace

InputError::InputError(const std::string& file, int line, const std::string& field,
                       const std::string& problem)
    : std::runtime_error(file + ", line " + std::to_string(line) + ", " + field + ": " + problem),
      file_(file),
      line_(line),
      field_(field) {}

Yard ReadYard(std::istream& in, const std::string& file,
              const std::set<int32_t>& diameters_with_options) {
  const std::vector<std::string> names(std::begin(kYardFields), std::end(kYardFields));
  Yard yard;
  std::map<int32_t, int> line_of;
  for (const CsvLine& line : ReadLines(in, names)) {
    const LineChecker check(file, line);
    check.ExpectFieldCount(2, 3, names);
    const int32_t d_main = check.WholeNumber(0, "d_main", 1);
    if (const auto earlier = line_of.find(d_main); earlier != line_of.end()) {
      check.Refuse("d_main", "diameter " + std::to_string(d_main) + " is already on line " +
                                 std::to_string(earlier->second));
    }
    if (!diameters_with_options.contains(d_main)) {
      check.Refuse("d_main", "diameter " + std::to_string(d_main) +
                                 " has no options in moving (run the optimiser for it first)");
    }
    yard.counts[d_main] = check.WholeNumber(1, "count", 0);
    if (check.Has(2) && !line.fields[2].empty()) {
      yard.costs[d_main] = check.NonNegativeNumber(2, "cost");
    }
    line_of[d_main] = line.number;
  }
  return yard;
}

std::vector<OrderedSize> ReadOrder(std::istream& in, const std::string& file,
                                   const std::vector<SizeItem>& sizes) {
  const std::vector<std::string> names(std::begin(kOrderFields), std::end(kOrderFields));
  std::vector<OrderedSize> order;
  std::vector<int> line_of;
  for (const CsvLine& line : ReadLines(in, names)) {
    const LineChecker check(file, line);
    check.ExpectFieldCount(4, 5, names);
    OrderedSize size;
    size.h = check.WholeNumber(0, "h", 1);
    size.w = check.WholeNumber(1, "w", 1);
    size.l = check.WholeNumber(2, "l", 1);
    for (const SizeItem& item : sizes) {
      if (item.h == size.h && item.w == size.w && item.l == size.l) size.size_nns.push_back(item.nn);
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
    size.min = check.WholeNumber(3, "min", 0);
    if (check.Has(4) && !line.fields[4].empty()) {
      size.max = check.WholeNumber(4, "max", 0);
      if (*size.max < size.min) {
        check.Refuse("max", std::to_string(*size.max) + " is below min " +
                                std::to_string(size.min));
      }
    }
    order.push_back(size);
    line_of.push_back(line.number);
  }
  return order;
}

}  // namespace millplan::plan
