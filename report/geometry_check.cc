#include "report/geometry_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "launch/cutting_database.h"
#include "report/text_format.h"

namespace millplan::report {
namespace {

// Distance from the axis of the rectangle's corner farthest from it.
double FarthestCorner(const BoardRect& rect) {
  const double x = std::max(std::abs(rect.x0), std::abs(rect.x1));
  const double y = std::max(std::abs(rect.y0), std::abs(rect.y1));
  return std::hypot(x, y);
}

// Area shared by the interiors of a and b, or 0 when they only touch or are apart.
double SharedArea(const BoardRect& a, const BoardRect& b) {
  const double across = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  const double up = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  if (across <= kGeometryTolerance || up <= kGeometryTolerance) return 0.0;
  return across * up;
}

// Distance from the axis of the rectangle's point nearest to it.
double NearestPoint(const BoardRect& rect) {
  const double x = rect.x0 > 0.0 ? rect.x0 : (rect.x1 < 0.0 ? -rect.x1 : 0.0);
  const double y = rect.y0 > 0.0 ? rect.y0 : (rect.y1 < 0.0 ? -rect.y1 : 0.0);
  return std::hypot(x, y);
}

// The gap between two boards that face each other across it (their spans
// overlap along the other axis by more than the rows' resolution), or a
// negative number when they do not face each other.
double FacingGap(const BoardRect& a, const BoardRect& b) {
  const double across = std::min(a.x1, b.x1) - std::max(a.x0, b.x0);
  const double up = std::min(a.y1, b.y1) - std::max(a.y0, b.y0);
  if (up > kRowTolerance && across <= kGeometryTolerance) return -across;
  if (across > kRowTolerance && up <= kGeometryTolerance) return -up;
  return -1.0;
}

// The shortest size whose cross-section, centred on the axis, lies inside the
// log over its whole length; the longest int when no size fits.
int32_t ShortestFittingLength(const DiameterJob& job, const std::vector<SizeItem>& sizes) {
  int32_t shortest = std::numeric_limits<int32_t>::max();
  for (const SizeItem& size : sizes) {
    if (std::hypot(size.w / 2.0, size.h / 2.0) <= SectionRadius(job, size.l)) {
      shortest = std::min(shortest, size.l);
    }
  }
  return shortest;
}

// The first finding of one board against the log model, if any.
std::optional<Finding> CheckBoardInLog(const PlacedBoard& board, const DiameterJob& job,
                                       const CheckRules& rules, int32_t vers) {
  const double reach = FarthestCorner(board.rect);
  const double large_end = job.d_ext / 2.0;
  if (reach > large_end + kGeometryTolerance) {
    return Finding{FindingKind::kOutsideLog, job.d_main, vers, board, {}, reach, large_end};
  }
  const int32_t length = rules.lafet && board.row.turn
                             ? std::min(board.size.l, ShortestFittingLength(job, rules.sizes))
                             : board.size.l;
  const double section = SectionRadius(job, length);
  if (reach > section + kRowTolerance) {
    return Finding{FindingKind::kOutsideSection, job.d_main, vers, board, {}, reach, section};
  }
  // Only the radial search keeps its boards out of the core.
  const double core = job.core_diameter > 0 ? job.core_diameter * 0.5 : 0.0;
  if (rules.method == Method::kRadial && core > 0.0) {
    const double nearest = NearestPoint(board.rect);
    if (nearest < core - kRowTolerance) {
      return Finding{FindingKind::kIntoCore, job.d_main, vers, board, {}, nearest, core};
    }
  }
  return std::nullopt;
}

std::string DescribeBoard(const PlacedBoard& board) {
  const BoardRect& r = board.rect;
  return "row " + std::to_string(board.row.nn) + " (" + std::to_string(board.size.h) + "x" +
         std::to_string(board.size.w) + "x" + std::to_string(board.size.l) + ", x " +
         Millimetres(r.x0) + ".." + Millimetres(r.x1) + ", y " + Millimetres(r.y0) + ".." +
         Millimetres(r.y1) + ")";
}

}  // namespace

std::vector<Finding> CheckOption(const SchemeOption& option, const DiameterJob& job) {
  std::vector<Finding> findings;
  const double radius = job.d_ext / 2.0;
  for (const PlacedBoard& board : option.boards) {
    const double reach = FarthestCorner(board.rect);
    if (reach > radius + kGeometryTolerance) {
      findings.push_back(
          {FindingKind::kOutsideLog, job.d_main, option.vers, board, {}, reach, radius});
    }
  }
  for (size_t i = 0; i < option.boards.size(); ++i) {
    for (size_t j = i + 1; j < option.boards.size(); ++j) {
      const double area = SharedArea(option.boards[i].rect, option.boards[j].rect);
      if (area > 0.0) {
        findings.push_back({FindingKind::kOverlap, job.d_main, option.vers, option.boards[i],
                            option.boards[j], area, 0.0});
      }
    }
  }
  return findings;
}

std::vector<Finding> CheckSchemes(const TaskSchemes& schemes) {
  std::vector<Finding> findings;
  for (const DiameterSchemes& diameter : schemes.diameters) {
    for (const SchemeOption& option : diameter.options) {
      std::vector<Finding> found = CheckOption(option, diameter.job);
      findings.insert(findings.end(), found.begin(), found.end());
    }
  }
  return findings;
}

double SectionRadius(const DiameterJob& job, double len) {
  const double large = job.d_ext / 2.0;
  const double small = job.sapwood_diameter / 2.0;
  return job.l > 0 ? large - (large - small) * len / job.l : small;
}

std::vector<Finding> CheckOptionFully(const SchemeOption& option, const DiameterJob& job,
                                      const CheckRules& rules) {
  std::vector<Finding> findings;
  for (const PlacedBoard& board : option.boards) {
    if (std::optional<Finding> found = CheckBoardInLog(board, job, rules, option.vers)) {
      findings.push_back(*found);
    }
  }
  for (size_t i = 0; i < option.boards.size(); ++i) {
    for (size_t j = i + 1; j < option.boards.size(); ++j) {
      const PlacedBoard& a = option.boards[i];
      const PlacedBoard& b = option.boards[j];
      const double area = SharedArea(a.rect, b.rect);
      if (area > 0.0) {
        findings.push_back({FindingKind::kOverlap, job.d_main, option.vers, a, b, area, 0.0});
        continue;
      }
      const double gap = FacingGap(a.rect, b.rect);
      if (gap >= 0.0 && gap < rules.kerf - 2 * kRowTolerance) {
        findings.push_back({FindingKind::kKerfGap, job.d_main, option.vers, a, b, gap, rules.kerf});
      }
    }
  }
  return findings;
}

std::vector<Finding> CheckSchemesFully(const TaskSchemes& schemes, const CheckRules& rules) {
  std::vector<Finding> findings;
  for (const DiameterSchemes& diameter : schemes.diameters) {
    for (const SchemeOption& option : diameter.options) {
      std::vector<Finding> found = CheckOptionFully(option, diameter.job, rules);
      findings.insert(findings.end(), found.begin(), found.end());
    }
  }
  return findings;
}

namespace {

// The result's counts of what was checked; the findings are the caller's.
CheckResult Covered(const TaskSchemes& schemes) {
  CheckResult result;
  for (const DiameterSchemes& diameter : schemes.diameters) {
    result.diameters.push_back(diameter.job.d_main);
    result.options_checked += static_cast<int32_t>(diameter.options.size());
    for (const SchemeOption& option : diameter.options) {
      result.boards_checked += static_cast<int32_t>(option.boards.size());
    }
  }
  return result;
}

}  // namespace

CheckResult CheckTask(const std::string& db_path, int32_t nn_task, Method method) {
  const TaskSchemes schemes = LoadTaskSchemes(db_path, nn_task, method);
  CheckResult result = Covered(schemes);
  result.findings = CheckSchemes(schemes);
  return result;
}

CheckRules ReadCheckRules(const std::string& db_path, int32_t nn_task, Method method) {
  const bool band = method == Method::kBand;
  CuttingDatabase database(db_path);
  const std::optional<SettingsRow> settings = database.ReadSettings(band, !band);
  if (!settings) throw ReportError("table parameters1 holds no settings row");
  return {method, settings->lafet, settings->board_center, static_cast<double>(settings->w_cutt),
          database.ReadSizes(nn_task)};
}

CheckRules RulesOfRows(const std::string& db_path, const TaskSchemes& schemes) {
  if (!schemes.record) return ReadCheckRules(db_path, schemes.task.nn_task, schemes.method);
  const RunRecord& record = *schemes.record;
  CuttingDatabase database(db_path);
  const bool band = record.method == Method::kBand;
  return {record.method,
          band && record.variant_flag,
          !band && record.variant_flag,
          static_cast<double>(record.w_cutt),
          database.ReadSizes(schemes.task.nn_task),
          true};
}

CheckResult CheckTaskFully(const std::string& db_path, int32_t nn_task, Method method) {
  const TaskSchemes schemes = LoadTaskSchemes(db_path, nn_task, method);
  CheckResult result = Covered(schemes);
  result.source_note = schemes.source_note;
  result.rules = RulesOfRows(db_path, schemes);
  result.findings = CheckSchemesFully(schemes, *result.rules);
  return result;
}

std::string DescribeCheck(const CheckResult& result) {
  std::string text = "checked " + std::to_string(result.boards_checked) + " boards in " +
                     std::to_string(result.options_checked) + " options of " +
                     std::to_string(result.diameters.size()) + " diameters";
  if (!result.diameters.empty()) {
    text += " (" + std::to_string(result.diameters.front()) + "–" +
            std::to_string(result.diameters.back()) + " mm)";
  }
  if (result.rules) {
    const CheckRules& rules = *result.rules;
    text += rules.method == Method::kBand
                ? std::string(" with the band saw's rules, lafet ") + (rules.lafet ? "on" : "off")
                : std::string(" with the radial method's rules, centre board ") +
                      (rules.board_center ? "on" : "off");
    text += ", kerf " + Millimetres(rules.kerf) + " mm" +
            (rules.from_record ? " (the settings of the run that wrote the rows)"
                               : " (the settings in parameters1)");
  }
  const size_t found = result.findings.size();
  return text + ": " +
         (found == 0 ? "no findings"
                     : std::to_string(found) + (found == 1 ? " finding" : " findings"));
}

std::set<int32_t> FlaggedRows(const std::vector<Finding>& findings) {
  std::set<int32_t> rows;
  for (const Finding& finding : findings) {
    rows.insert(finding.board.row.nn);
    // A finding about one board leaves `other` as it was made; no written row
    // is all zeros (its `d_main` and `nn_mov` are positive).
    if (finding.other.row != MovingRow{}) rows.insert(finding.other.row.nn);
  }
  return rows;
}

std::string DescribeFinding(const Finding& finding) {
  const std::string where =
      "d_main " + std::to_string(finding.d_main) + " vers " + std::to_string(finding.vers) + ": ";
  const std::string board = where + DescribeBoard(finding.board);
  switch (finding.kind) {
    case FindingKind::kOutsideLog:
      return board + " leaves the log: a corner lies " + Fixed(finding.measure, 2) +
             " mm from the axis, beyond the large-end radius " + Millimetres(finding.radius);
    case FindingKind::kOutsideSection:
      return board + " leaves the log over its length: a corner lies " + Fixed(finding.measure, 2) +
             " mm from the axis, beyond the radius " + Fixed(finding.radius, 2) +
             " of the section " + std::to_string(finding.board.size.l) + " mm from the large end";
    case FindingKind::kIntoCore:
      return board + " reaches into the core: its nearest point lies " + Fixed(finding.measure, 2) +
             " mm from the axis, inside the core radius " + Millimetres(finding.radius);
    case FindingKind::kKerfGap:
      return board + " faces " + DescribeBoard(finding.other) + " across " +
             Fixed(finding.measure, 2) + " mm, less than the kerf " + Millimetres(finding.radius);
    case FindingKind::kOverlap:
      break;
  }
  return board + " overlaps " + DescribeBoard(finding.other) + " by " + Fixed(finding.measure, 2) +
         " mm²";
}

}  // namespace millplan::report
