// The engineer's check of a sawing scheme: every board must lie within the
// log's large-end circle, and no two boards of one option may share material.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "report/task_schemes.h"

namespace millplan::report {

// Slack for both tests, mm: positions are exact half-millimetres, so only
// rounding in the distance computation needs forgiving.
constexpr double kGeometryTolerance = 1e-6;

enum class FindingKind {
  kOutsideLog,  // a corner lies farther from the axis than d_ext / 2
  kOverlap,     // the interiors of two boards intersect (touching is fine)
};

struct Finding {
  FindingKind kind = FindingKind::kOutsideLog;
  int32_t d_main = 0;  // mm
  int32_t vers = 0;
  PlacedBoard board;
  PlacedBoard other;     // kOverlap: the second board
  double measure = 0.0;  // kOutsideLog: distance of the farthest corner; kOverlap: shared area, mm²
  double radius = 0.0;   // kOutsideLog: the large-end radius, d_ext / 2
};

// The findings of one option of the diameter of `job`, boards in `nn` order:
// first every board outside the log, then every overlapping pair.
std::vector<Finding> CheckOption(const SchemeOption& option, const DiameterJob& job);

// The findings of every option of every diameter, in that order.
std::vector<Finding> CheckSchemes(const TaskSchemes& schemes);

struct CheckResult {
  int32_t boards_checked = 0;
  std::vector<Finding> findings;
};

// Loads the task's schemes from the database file and checks them all.
CheckResult CheckTask(const std::string& db_path, int32_t nn_task, Method method);

// The rows (`nn`) of every board some finding names, whatever its kind: the
// drawings paint these red.
std::set<int32_t> FlaggedRows(const std::vector<Finding>& findings);

// One line naming the diameter, the option, the rows and what is wrong.
std::string DescribeFinding(const Finding& finding);

}  // namespace millplan::report
