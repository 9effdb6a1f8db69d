#include "report/geometry_check.h"

#include <algorithm>
#include <cmath>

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

CheckResult CheckTask(const std::string& db_path, int32_t nn_task, Method method) {
  const TaskSchemes schemes = LoadTaskSchemes(db_path, nn_task, method);
  CheckResult result;
  for (const DiameterSchemes& diameter : schemes.diameters) {
    for (const SchemeOption& option : diameter.options) {
      result.boards_checked += static_cast<int32_t>(option.boards.size());
    }
  }
  result.findings = CheckSchemes(schemes);
  return result;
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
  if (finding.kind == FindingKind::kOutsideLog) {
    return where + DescribeBoard(finding.board) + " leaves the log: a corner lies " +
           Fixed(finding.measure, 2) + " mm from the axis, beyond the large-end radius " +
           Millimetres(finding.radius);
  }
  return where + DescribeBoard(finding.board) + " overlaps " + DescribeBoard(finding.other) +
         " by " + Fixed(finding.measure, 2) + " mm²";
}

}  // namespace millplan::report
