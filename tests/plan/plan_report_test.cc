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

TEST(PlanReportTest, TheCsvKeepsOneColumnSetForEveryKind) {
  const std::string csv = PlanCsv(ShortSummary());
  size_t line_start = 0;
  size_t lines = 0;
  while (line_start < csv.size()) {
    const size_t end = csv.find('\n', line_start);
    const std::string line = csv.substr(line_start, end - line_start);
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 19) << line;
    line_start = end + 1;
    ++lines;
  }
  EXPECT_EQ(lines, 5u);  // header, option, size, diameter, total
  EXPECT_NE(csv.find("size,,,50,200,6000,,,,12,14,10,2,,,,,,,\n"), std::string::npos) << csv;
}

}  // namespace
}  // namespace millplan::plan
