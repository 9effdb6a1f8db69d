#include "harvest/log_table.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>
#include <set>

#include "harvest/strict_number.h"
#include "text/csv.h"
#include "text/excerpt.h"

namespace millplan::harvest {
namespace {

constexpr double kMostTableLengthMm = 100000.0;
constexpr double kMostTableDiameterMm = 3000.0;
constexpr std::size_t kMostIdBytes = 60;

// The columns in their order without a header; the first three must be given.
const std::vector<std::string> kOrderedColumns{"id", "length", "top_ub", "butt_ub", "profile"};
const std::set<std::string> kNamedOnly{"species", "product"};

std::string LowerCase(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Which column each field of a line holds.
class TableColumns {
 public:
  // The header's columns, or the ordered ones when the first line is data.
  TableColumns(const text::CsvRecord& first, const std::string& file, bool& is_header) {
    is_header = !first.fields.empty() && !first.fields.front().empty() &&
                LowerCase(first.fields.front()) == "id";
    if (!is_header) {
      names_ = kOrderedColumns;
      return;
    }
    for (const std::string& field : first.fields) {
      const std::string name = LowerCase(field);
      const bool known = std::find(kOrderedColumns.begin(), kOrderedColumns.end(), name) !=
                             kOrderedColumns.end() ||
                         kNamedOnly.contains(name);
      if (!known) {
        throw LogFileError(
            file, "line " + std::to_string(first.line),
            "the column " + text::Excerpt(field) +
                " is not one of id, length, top_ub, butt_ub, profile, species, product");
      }
      if (std::find(names_.begin(), names_.end(), name) != names_.end()) {
        throw LogFileError(file, "line " + std::to_string(first.line),
                           "the column " + text::Excerpt(field) + " is given twice");
      }
      names_.push_back(name);
    }
    for (const char* needed : {"id", "length", "top_ub"}) {
      if (std::find(names_.begin(), names_.end(), needed) == names_.end()) {
        throw LogFileError(file, "line " + std::to_string(first.line),
                           std::string("the header has no column ") + needed);
      }
    }
  }

  // The field of `name` on `line`, empty where the line leaves it out.
  std::string_view Field(const text::CsvRecord& line, std::string_view name) const {
    const auto at = std::find(names_.begin(), names_.end(), name);
    if (at == names_.end()) return {};
    const std::size_t index = static_cast<std::size_t>(at - names_.begin());
    return index < line.fields.size() ? std::string_view(line.fields[index]) : std::string_view();
  }

  std::size_t count() const { return names_.size(); }

 private:
  std::vector<std::string> names_;
};

class TableReader {
 public:
  TableReader(const std::string& file, const TableColumns& columns, text::CsvDialect dialect)
      : file_(file), columns_(columns), dialect_(dialect) {}

  YardLog Read(const text::CsvRecord& line) {
    line_ = line.line;
    if (line.fields.size() < 3 || line.fields.size() > columns_.count()) {
      Refuse("line", "has " + std::to_string(line.fields.size()) + " fields, not 3 to " +
                         std::to_string(columns_.count()));
    }
    YardLog log;
    const std::string_view id = columns_.Field(line, "id");
    if (id.empty() || id.size() > kMostIdBytes) {
      Refuse("id", "the id " + text::Excerpt(id) + " is empty or longer than " +
                       std::to_string(kMostIdBytes) + " bytes");
    }
    if (!ids_.emplace(std::string(id), line_).second) {
      Refuse("id", "the id " + text::Excerpt(id) + " is already on line " +
                       std::to_string(ids_[std::string(id)]));
    }
    log.id = std::string(id);
    log.source = file_ + ":" + std::to_string(line_);
    log.species = CleanName(columns_.Field(line, "species"));
    log.product = CleanName(columns_.Field(line, "product"));
    if (NamesOtherWood(log.product)) log.kind = ProductKind::kOther;
    log.length_mm = Measure(columns_.Field(line, "length"), "length", kMostTableLengthMm);
    log.diameters.top_ub = Measure(columns_.Field(line, "top_ub"), "top_ub", kMostTableDiameterMm);
    if (const std::string_view butt = columns_.Field(line, "butt_ub"); !butt.empty()) {
      log.diameters.butt_ub = Measure(butt, "butt_ub", kMostTableDiameterMm);
    } else {
      log.lacks.push_back("Butt ub");
    }
    if (log.species.empty()) log.lacks.push_back("a species");
    ReadProfile(columns_.Field(line, "profile"), log);
    return log;
  }

 private:
  [[noreturn]] void Refuse(const std::string& column, const std::string& problem) const {
    throw LogFileError(file_, "line " + std::to_string(line_) + ", column " + column, problem);
  }

  // A number of the table in its dialect's spelling (a decimal comma where
  // semicolons separate the fields).
  std::optional<double> Number(std::string_view text) const {
    const std::optional<std::string> spelled = text::DecimalPointText(text, dialect_);
    return spelled ? ParseStrictDecimal(*spelled) : std::nullopt;
  }

  double Measure(std::string_view text, const std::string& column, double most) const {
    const std::optional<double> value = Number(text);
    if (!value) {
      Refuse(column, text::Excerpt(text) + " is no number (a plain decimal in mm)" +
                         text::CsvNumberHint(text, dialect_));
    }
    if (!(*value > 0.0) || *value > most) {
      Refuse(column, text::Excerpt(text) + " must lie above 0 and at most " +
                         std::to_string(static_cast<int>(most)) + " mm");
    }
    return *value;
  }

  void ReadProfile(std::string_view text, YardLog& log) const {
    std::vector<ProfilePoint> profile;
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t begin = text.find_first_not_of(" \t\n\r", pos);
      if (begin == std::string_view::npos) break;
      std::size_t end = text.find_first_of(" \t\n\r", begin);
      if (end == std::string_view::npos) end = text.size();
      pos = end;
      const std::string_view pair = text.substr(begin, end - begin);
      const std::size_t colon = pair.find(':');
      if (colon == std::string_view::npos) {
        Refuse("profile",
               text::Excerpt(pair) + " is no z:d pair (mm from the butt : diameter in mm)");
      }
      const std::optional<double> z = Number(pair.substr(0, colon));
      if (!z || *z < 0.0 || *z > log.length_mm) {
        Refuse("profile", "the position in " + text::Excerpt(pair) +
                              " is no number from 0 to the log's length");
      }
      if (!profile.empty() && *z <= profile.back().z_mm) {
        Refuse("profile", "the position in " + text::Excerpt(pair) +
                              " does not follow the one before it (positions rise from the butt)");
      }
      profile.push_back({*z, Measure(pair.substr(colon + 1), "profile", kMostTableDiameterMm)});
    }
    if (profile.empty()) {
      log.lacks.push_back("a profile");
    } else if (profile.size() < 2 || profile.front().z_mm > 0.0 ||
               profile.back().z_mm < log.length_mm) {
      log.lacks.push_back("a profile over its whole length (from 0 to its length)");
    } else {
      log.profile = std::move(profile);
    }
  }

  const std::string& file_;
  const TableColumns& columns_;
  text::CsvDialect dialect_;
  std::map<std::string, int> ids_;
  int line_ = 0;
};

}  // namespace

std::vector<YardLog> ReadLogTable(std::string_view bytes, const std::string& file,
                                  const ReadLimits& limits) {
  if (bytes.size() > limits.most_bytes) {
    throw LogFileError(file, "",
                       "holds " + std::to_string(bytes.size()) + " bytes, more than the " +
                           std::to_string(limits.most_bytes >> 20) + " MiB a table is read up to");
  }
  text::CsvTable table;
  try {
    table = text::SplitCsv(bytes);
  } catch (const text::CsvError& e) {
    throw LogFileError(file, "line " + std::to_string(e.line()), e.what());
  }
  const std::vector<text::CsvRecord>& lines = table.records;
  if (lines.empty())
    throw LogFileError(file, "", "holds no logs (a line is id,length,top_ub,butt_ub[,profile])");
  bool has_header = false;
  const TableColumns columns(lines.front(), file, has_header);
  TableReader reader(file, columns, table.dialect);
  std::vector<YardLog> logs;
  for (std::size_t i = has_header ? 1 : 0; i < lines.size(); ++i) {
    if (logs.size() >= limits.most_logs) {
      throw LogFileError(file, "line " + std::to_string(lines[i].line),
                         "more than " + std::to_string(limits.most_logs) + " logs in one file");
    }
    logs.push_back(reader.Read(lines[i]));
  }
  if (logs.empty()) throw LogFileError(file, "", "holds no logs, only a header");
  return logs;
}

}  // namespace millplan::harvest
