// What the plan's texts tell the planner beyond the numbers: a shortfall, and
// a search the time limit stopped.
#include "plan/plan_report.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace millplan::plan {
namespace {

PlanSummary ShortSummary() {
  PlanSummary summary;
  summary.options.push_back({300, 1, 4, 40, 2.5});
  summary.fills.push_back({50, 200, 6000, 12, 14, 10, 2});
  summary.diameters.push_back({300, 5, 4, 1});
  summary.logs_sawn = 4;
  summary.boards = 40;
  summary.boards_short = 2;
  summary.value = 2.5;
  return summary;
}

TEST(PlanReportTest, ShowsTheShortfallAndTheGapOfAStoppedSearch) {
  PlanSolution solution;
  solution.logs = {{0, 4}};
  SolveStage stopped;
  stopped.name = "fewest logs";
  stopped.stopped_by_time_limit = true;
  stopped.objective = 200.0;
  stopped.bound = 190.0;
  stopped.gap = 0.05;
  solution.stages = {stopped};
  const std::string text = PlanText({1, Objective::kLogs}, ShortSummary(), solution);
  EXPECT_NE(text.find("The order cannot be filled: 2 boards short"), std::string::npos) << text;
  EXPECT_NE(text.find("fewest logs: stopped by the time limit, gap 5.0000 %"), std::string::npos)
      << text;
  const std::string html = PlanHtml({1, Objective::kLogs}, ShortSummary(), solution);
  EXPECT_NE(html.find("2 boards short"), std::string::npos);
  EXPECT_NE(html.find("gap 5.0000 %"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"d300_v1.svg\"><img src=\"d300_v1.svg\""), std::string::npos);
  EXPECT_NE(html.find("<a href=\"d300_v1_3d.svg\">3-D view</a>"), std::string::npos);
}

// Every line of plan.csv has the header's 24 fields; returns the lines.
size_t ExpectOneColumnSet(const std::string& csv) {
  size_t line_start = 0;
  size_t lines = 0;
  while (line_start < csv.size()) {
    const size_t end = csv.find('\n', line_start);
    const std::string line = csv.substr(line_start, end - line_start);
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 23) << line;
    line_start = end + 1;
    ++lines;
  }
  return lines;
}

TEST(PlanReportTest, TheCsvKeepsOneColumnSetForEveryKind) {
  const std::string csv = PlanCsv(ShortSummary());
  EXPECT_EQ(ExpectOneColumnSet(csv), 5u);  // header, option, size, diameter, total
  // The first twenty columns as they always were, the saw-time columns after them.
  EXPECT_NE(csv.find("size,,,50,200,6000,,,,12,14,10,2,,,,,,,,,,,\n"), std::string::npos) << csv;
}

// Two shifts of 8 h: the option line carries its saw time, the total the
// hours available, a shift row the totals per shift, a to_fill row the hours
// that would fill the order.
TEST(PlanReportTest, ShiftTotalsInTheTerminalTheCsvAndThePage) {
  PlanSummary summary = ShortSummary();
  summary.options[0].seconds_per_log = 900.0;  // 4 logs: 1 h
  summary.options[0].board_volume = 0.48;
  summary.saw_seconds = 3600.0;
  summary.board_volume = 0.48;
  PlanHeading heading{1, Objective::kValue};
  heading.timed = true;
  heading.shifts = Shifts{8.0, 2};
  heading.to_fill = HoursToFill{0, 20.0, true};
  PlanSolution solution;
  solution.logs = {{0, 4}};
  const std::string text = PlanText(heading, summary, solution);
  EXPECT_NE(text.find("Saw time: 1.00 h of 16.00 h (2 shifts of 8.00 h), 6.2 % used"),
            std::string::npos) << text;
  EXPECT_NE(text.find("per shift   2.0    20.0  0.240  1.250       0.50"), std::string::npos)
      << text;
  EXPECT_NE(text.find("20.00 saw-hours (2.5 shifts of 8.00 h) would fill it"), std::string::npos)
      << text;
  const std::string csv = PlanCsv(summary, {}, heading);
  EXPECT_EQ(ExpectOneColumnSet(csv), 7u);  // and a shift row and a to_fill row
  EXPECT_NE(csv.find("option,300,1,,,,4,40,2.500000,,,,,,,0.000000,2.500000,,,,900.000,1.000000,"
                     "0.480000,\n"),
            std::string::npos) << csv;
  EXPECT_NE(csv.find("shift,,,,,,2.000,20.000,1.250000,,,,,,,,,,,,,0.500000,0.240000,8.000000\n"),
            std::string::npos) << csv;
  EXPECT_NE(csv.find("to_fill,,,,,,,,,,,,0,,,,,,,,,20.000000,,\n"), std::string::npos) << csv;
  const std::string html = PlanHtml(heading, summary, solution);
  EXPECT_NE(html.find("<h2>Shift totals</h2>"), std::string::npos);
  EXPECT_NE(html.find("<td>per shift</td><td>2.0</td><td>20.0</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("<th>saw time per log, s</th>"), std::string::npos);
}

}  // namespace
}  // namespace millplan::plan
