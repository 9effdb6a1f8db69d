#include "shaped/scan_file.h"

#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <set>

#include "harvest/strict_number.h"
#include "text/excerpt.h"

namespace millplan::shaped {
namespace {

constexpr double kMostScanLengthMm = 100000.0;
constexpr double kMostScanDiameterMm = 3000.0;
constexpr double kMostCentreMm = 3000.0;
constexpr double kMostAngleDeg = 360.0;
constexpr std::size_t kMostScanIdBytes = 60;
constexpr std::size_t kMostSections = 1000;
constexpr std::size_t kLeastOutlinePoints = 8;

// A bound or a fitted figure in a message: at most six digits.
std::string Figure(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g", value);
  return text;
}

class ScanReader {
 public:
  ScanReader(std::string_view text, const std::string& file, const harvest::ReadLimits& limits)
      : text_(text), file_(file), limits_(limits) {}

  std::vector<ShapedLog> Logs() {
    if (text_.size() > limits_.most_bytes) {
      throw harvest::LogFileError(file_, "the file",
                                  "more than " + std::to_string(limits_.most_bytes) + " bytes");
    }
    if (text_.starts_with("\xEF\xBB\xBF")) text_.remove_prefix(3);
    std::size_t pos = 0;
    while (pos < text_.size()) {
      const std::size_t end = std::min(text_.find('\n', pos), text_.size());
      std::string_view line = text_.substr(pos, end - pos);
      if (line.ends_with('\r')) line.remove_suffix(1);
      ++line_;
      pos = end + 1;
      ReadLine(line);
    }
    FinishLog();
    if (logs_.empty()) throw harvest::LogFileError(file_, "the file", "no log in it");
    return std::move(logs_);
  }

 private:
  [[noreturn]] void Refuse(std::size_t field, const std::string& problem) const {
    const std::string where = "line " + std::to_string(line_) +
                              (field > 0 ? ", field " + std::to_string(field) : std::string());
    throw harvest::LogFileError(file_, where, problem);
  }

  std::vector<std::string_view> Fields(std::string_view line) const {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (true) {
      const std::size_t comma = std::min(line.find(',', pos), line.size());
      fields.push_back(line.substr(pos, comma - pos));
      if (comma >= line.size()) break;
      pos = comma + 1;
    }
    return fields;
  }

  double Number(const std::vector<std::string_view>& fields, std::size_t at, double low,
                double high, bool low_open, const char* what) const {
    const std::optional<double> value = harvest::ParseStrictDecimal(fields[at]);
    if (!value)
      Refuse(at + 1, std::string(what) + " is no number: " + text::Excerpt(fields[at], 20));
    if (*value > high || *value < low || (low_open && *value == low)) {
      Refuse(at + 1, std::string(what) + " " + text::Excerpt(fields[at], 20) + " is outside " +
                         (low_open ? "(" : "[") + Figure(low) + ", " + Figure(high) + "]");
    }
    return *value;
  }

  void ReadLine(std::string_view line) {
    std::size_t lead = 0;
    while (lead < line.size() && (line[lead] == ' ' || line[lead] == '\t')) ++lead;
    if (lead == line.size() || line[lead] == '#') return;
    for (const char c : line) {
      if (c == '"' || c == ';')
        Refuse(0, std::string("a ") + (c == '"' ? "quote" : "semicolon") +
                      ": fields are plain and separated by commas");
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') Refuse(0, "a control character");
    }
    const std::vector<std::string_view> fields = Fields(line);
    const std::string_view record = Trimmed(fields[0]);
    if (record == "log") return StartLog(fields);
    if (record != "ellipse" && record != "outline") {
      Refuse(1, "no record log, ellipse or outline: " + text::Excerpt(record, 20));
    }
    if (!log_) Refuse(1, "a section before any log line");
    if (log_->sections.size() >= kMostSections) {
      Refuse(0, "more than " + std::to_string(kMostSections) + " sections of one log");
    }
    if (record == "ellipse") return AddSection(fields, EllipseOf(fields));
    return AddSection(fields, OutlineOf(fields));
  }

  static std::string_view Trimmed(std::string_view field) {
    while (!field.empty() && (field.front() == ' ' || field.front() == '\t'))
      field.remove_prefix(1);
    while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.remove_suffix(1);
    return field;
  }

  void StartLog(const std::vector<std::string_view>& fields) {
    FinishLog();
    if (fields.size() != 3) Refuse(0, "a log line holds log,ID,LENGTH");
    const std::string_view id = Trimmed(fields[1]);
    if (id.empty() || id.size() > kMostScanIdBytes) Refuse(2, "an id of 1 to 60 bytes");
    for (const char c : id) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
        Refuse(2, "an id of printable ASCII: " + text::Excerpt(id, 20));
      }
    }
    if (!ids_.insert(std::string(id)).second) Refuse(2, "the id " + std::string(id) + " twice");
    if (logs_.size() >= limits_.most_logs) {
      Refuse(0, "more than " + std::to_string(limits_.most_logs) + " logs");
    }
    ShapedLog log;
    log.id = std::string(id);
    log.source = file_ + " line " + std::to_string(line_);
    log.length_mm = Number(fields, 2, 0.0, kMostScanLengthMm, true, "the length");
    log_ = std::move(log);
    log_line_ = line_;
  }

  Ellipse EllipseOf(const std::vector<std::string_view>& fields) const {
    if (fields.size() != 7) Refuse(0, "an ellipse line holds ellipse,Z,MAJOR,MINOR,ANGLE,X,Y");
    Ellipse ellipse;
    ellipse.major_mm = Number(fields, 2, 0.0, kMostScanDiameterMm, true, "the major diameter");
    ellipse.minor_mm = Number(fields, 3, 0.0, kMostScanDiameterMm, true, "the minor diameter");
    if (ellipse.minor_mm > ellipse.major_mm) Refuse(4, "a minor diameter above the major");
    ellipse.angle_rad = Number(fields, 4, -kMostAngleDeg, kMostAngleDeg, false, "the angle") *
                        std::numbers::pi / 180.0;
    ellipse.x_mm = Number(fields, 5, -kMostCentreMm, kMostCentreMm, false, "the centre's x");
    ellipse.y_mm = Number(fields, 6, -kMostCentreMm, kMostCentreMm, false, "the centre's y");
    return ellipse;
  }

  Ellipse OutlineOf(const std::vector<std::string_view>& fields) const {
    if (fields.size() < 2 + 2 * kLeastOutlinePoints || fields.size() % 2 != 0) {
      Refuse(0, "an outline line holds outline,Z and at least 8 pairs X,Y");
    }
    std::vector<OutlinePoint> points;
    for (std::size_t at = 2; at < fields.size(); at += 2) {
      points.push_back({Number(fields, at, -kMostCentreMm, kMostCentreMm, false, "an x"),
                        Number(fields, at + 1, -kMostCentreMm, kMostCentreMm, false, "a y")});
    }
    const Ellipse ellipse = EllipseOfOutline(points);
    if (!(ellipse.minor_mm > 1.0) || !(ellipse.major_mm <= kMostScanDiameterMm)) {
      Refuse(3, "an outline that is no log's: its ellipse is " + Figure(ellipse.major_mm) + " by " +
                    Figure(ellipse.minor_mm) + " mm");
    }
    return ellipse;
  }

  void AddSection(const std::vector<std::string_view>& fields, const Ellipse& ellipse) {
    const double z = Number(fields, 1, 0.0, log_->length_mm, false, "the position");
    if (log_->sections.empty() && z != 0.0) Refuse(2, "the first section of a log lies at 0");
    if (!log_->sections.empty() && z <= log_->sections.back().z_mm) {
      Refuse(2, "a section that does not lie beyond the one before");
    }
    log_->sections.push_back({z, ellipse});
  }

  void FinishLog() {
    if (!log_) return;
    if (log_->sections.size() < 2 || log_->sections.back().z_mm != log_->length_mm) {
      throw harvest::LogFileError(
          file_, "line " + std::to_string(log_line_),
          "the log " + log_->id + " has no two sections from 0 to its length");
    }
    CentreOnAxis(*log_);
    logs_.push_back(std::move(*log_));
    log_.reset();
  }

  std::string_view text_;
  const std::string& file_;
  harvest::ReadLimits limits_;
  int line_ = 0;
  int log_line_ = 0;
  std::optional<ShapedLog> log_;
  std::vector<ShapedLog> logs_;
  std::set<std::string> ids_;
};

}  // namespace

std::vector<ShapedLog> ReadScanFile(std::string_view bytes, const std::string& file,
                                    const harvest::ReadLimits& limits) {
  return ScanReader(bytes, file, limits).Logs();
}

}  // namespace millplan::shaped
