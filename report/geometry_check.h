// The engineer's check of a sawing scheme. The plain check: every board must
// lie within the log's large-end circle, and no two boards of one option may
// share material. The full check adds the whole log model and the rules the
// searches place boards by: every board inside the log's section at its own
// length (the frustum between the large end and the sapwood circle at the
// small end), out of the core (radial method), and a kerf between facing boards.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "report/task_schemes.h"

namespace millplan::report {

// Slack for both tests, mm: positions are exact half-millimetres, so only
// rounding in the distance computation needs forgiving.
constexpr double kGeometryTolerance = 1e-6;

// Slack of the full check, mm: the rows hold positions doubled and truncated
// toward zero (band saws) or snapped to half-millimetres (radial method), so a
// written edge may lie up to half a millimetre from where the search put it.
constexpr double kRowTolerance = 0.5;

enum class FindingKind {
  kOutsideLog,      // a corner lies farther from the axis than d_ext / 2
  kOverlap,         // the interiors of two boards intersect (touching is fine)
  kOutsideSection,  // full check: inside the large end, outside the section at the board's length
  kIntoCore,        // full check, radial method: the board reaches into the core
  kKerfGap,         // full check: two facing boards are closer than the saw kerf
};

// What the full check needs beyond the rows: the method and variant the
// rows were searched with, the saw kerf, and the task's sizes.
struct CheckRules {
  Method method = Method::kBand;
  bool lafet = false;         // band saws
  bool board_center = false;  // radial method
  double kerf = 0.0;          // mm
  // The lafet corner test holds a block's corners to the shortest size that
  // fits the log; without sizes every board is held to its own length.
  std::vector<SizeItem> sizes;
  // Whether the flag and kerf are those the run that wrote the rows recorded,
  // not the ones stored in `parameters1` now.
  bool from_record = false;
};

struct Finding {
  FindingKind kind = FindingKind::kOutsideLog;
  int32_t d_main = 0;  // mm
  int32_t vers = 0;
  PlacedBoard board;
  PlacedBoard other;  // kOverlap, kKerfGap: the second board
  // kOutsideLog, kOutsideSection: distance of the farthest corner; kIntoCore:
  // distance of the nearest point; kOverlap: shared area, mm²; kKerfGap: the gap.
  double measure = 0.0;
  // kOutsideLog: d_ext / 2; kOutsideSection: the section's radius at the
  // board's length; kIntoCore: the core's radius; kKerfGap: the kerf.
  double radius = 0.0;
};

// The findings of one option of the diameter of `job`, boards in `nn` order:
// first every board outside the log, then every overlapping pair.
std::vector<Finding> CheckOption(const SchemeOption& option, const DiameterJob& job);

// The findings of every option of every diameter, in that order.
std::vector<Finding> CheckSchemes(const TaskSchemes& schemes);

// The full check of one option: per board the first of outside the large end,
// outside its section, into the core; then per pair an overlap or a gap
// narrower than the kerf. Lafet blocks may carry wane: the rules let the
// block's boards run their full length once its corners hold the shortest size
// that fits the log, so in lafet mode a board whose width runs vertically
// (block and side-1 boards) need only lie inside the section at that length.
std::vector<Finding> CheckOptionFully(const SchemeOption& option, const DiameterJob& job,
                                      const CheckRules& rules);

// The full check of every option of every diameter.
std::vector<Finding> CheckSchemesFully(const TaskSchemes& schemes, const CheckRules& rules);

struct CheckResult {
  int32_t boards_checked = 0;
  std::vector<Finding> findings;
  int32_t options_checked = 0;
  std::vector<int32_t> diameters;          // the diameters with rows, ascending (mm)
  std::optional<CheckRules> rules;         // the full check's rules; none for the plain check
  std::optional<std::string> source_note;  // TaskSchemes::source_note of the rows checked
};

// What a check covered, in one line: "checked 120 boards in 24 options of 12
// diameters (140–250 mm) with the band saw's rules, lafet off, kerf 4 mm: no
// findings" (or "3 findings").
std::string DescribeCheck(const CheckResult& result);

// Loads the task's schemes from the database file and checks them all.
CheckResult CheckTask(const std::string& db_path, int32_t nn_task, Method method);

// The full check's rules for a task's rows of `method`: the kerf and variant
// flag stored in `parameters1` (the settings the rows were written with) and
// the task's sizes.
CheckRules ReadCheckRules(const std::string& db_path, int32_t nn_task, Method method);

// The rules the task's rows were written under: their run's record when it
// describes them (kerf and variant flag as recorded), else ReadCheckRules.
CheckRules RulesOfRows(const std::string& db_path, const TaskSchemes& schemes);

// The same with the full check, under the rules RulesOfRows gives.
CheckResult CheckTaskFully(const std::string& db_path, int32_t nn_task, Method method);

// The section radius of the log of `job` at distance `len` from the large end.
double SectionRadius(const DiameterJob& job, double len);

// The rows (`nn`) of every board some finding names, whatever its kind: the
// drawings paint these red.
std::set<int32_t> FlaggedRows(const std::vector<Finding>& findings);

// One line naming the diameter, the option, the rows and what is wrong.
std::string DescribeFinding(const Finding& finding);

}  // namespace millplan::report
