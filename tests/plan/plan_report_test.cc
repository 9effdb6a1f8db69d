// What the plan's texts tell the planner beyond the numbers: a shortfall, and
// a search the time limit stopped.
#include "plan/plan_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <variant>

#include "plan/plan_workbook.h"
#include "text/decimal_figure.h"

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
  const std::string html = PlanHtml({1, Objective::kLogs, "plan_band_"}, ShortSummary(), solution);
  EXPECT_NE(html.find("2 boards short"), std::string::npos);
  EXPECT_NE(html.find("gap 5.0000 %"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"plan_band_d300_v1.svg\"><img src=\"plan_band_d300_v1.svg\""),
            std::string::npos);
  EXPECT_NE(html.find("<a href=\"plan_band_d300_v1_3d.svg\">3-D view</a>"), std::string::npos);
}

// Every line of plan.csv has the header's 26 fields; returns the lines.
size_t ExpectOneColumnSet(const std::string& csv) {
  size_t line_start = 0;
  size_t lines = 0;
  while (line_start < csv.size()) {
    const size_t end = csv.find('\n', line_start);
    const std::string line = csv.substr(line_start, end - line_start);
    EXPECT_EQ(std::count(line.begin(), line.end(), ','), 29) << line;
    line_start = end + 1;
    ++lines;
  }
  return lines;
}

TEST(PlanReportTest, TheCsvKeepsOneColumnSetForEveryKind) {
  const std::string csv = PlanCsv(ShortSummary());
  EXPECT_EQ(ExpectOneColumnSet(csv), 5u);  // header, option, size, diameter, total
  // The columns up to `estimate` as they always were, the saw-time columns after them.
  EXPECT_NE(csv.find("size,,,50,200,6000,,,,12,14,10,2,,,,,,,,,,,,,,,,,\n"), std::string::npos)
      << csv;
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
  // 6.25 % rounds half away from zero, as a spreadsheet rounds it.
  EXPECT_NE(text.find("Saw time: 1.00 h of 16.00 h (2 shifts of 8.00 h), 6.3 % used"),
            std::string::npos)
      << text;
  EXPECT_NE(
      text.find("  per shift   2.0    20.0             0.240              1.250         0.50"),
      std::string::npos)
      << text;
  EXPECT_NE(text.find("The saw-hours are the limit: the order cannot be filled within 16.00 h (2 "
                      "shifts of 8.00 h): 2 boards short; the yard alone fills it in 20.00 "
                      "saw-hours (2.5 shifts of 8.00 h)\n"),
            std::string::npos)
      << text;
  // The hours are the limit: the headline says so, once.
  EXPECT_EQ(text.find("The order cannot be filled: "), std::string::npos) << text;
  const std::string csv = PlanCsv(summary, {}, heading);
  EXPECT_EQ(ExpectOneColumnSet(csv), 7u);  // and a shift row and a to_fill row
  EXPECT_NE(csv.find("option,300,1,,,,4,40,2.500000,,,,,,,0.000000,2.500000,,,,,900.000,1.000000,"
                     "0.480000,,,,,,\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(
      csv.find("shift,,,,,,2.000,20.000,1.250000,,,,,,,,,,,,,,0.500000,0.240000,8.000000,,,,,\n"),
      std::string::npos)
      << csv;
  EXPECT_NE(csv.find("to_fill,,,,,,,,,,,,0,,,,,,,,,,20.000000,,,,,,,\n"), std::string::npos) << csv;
  const std::string html = PlanHtml(heading, summary, solution);
  EXPECT_NE(html.find("<h2>Shift totals</h2>"), std::string::npos);
  EXPECT_NE(html.find("<td>per shift</td><td>2.0</td><td>20.0</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("<th>saw time per log, s</th>"), std::string::npos);

  // Two set-ups of 900 s: the saw time counts them, the totals have them in a
  // column of their own, the csv's total and shift rows in `setup_seconds`.
  summary.setups = 2;
  summary.setup_seconds = 1800.0;
  const std::string with_setups = PlanText(heading, summary, solution);
  EXPECT_NE(with_setups.find("Saw time: 1.50 h of 16.00 h (2 shifts of 8.00 h), 9.4 % used: "
                             "1.00 h sawing, 0.50 h in 2 set-ups"),
            std::string::npos)
      << with_setups;
  EXPECT_NE(with_setups.find("  per shift   2.0    20.0             0.240              1.250    "
                             "     0.50        0.25"),
            std::string::npos)
      << with_setups;
  const std::string setups_csv = PlanCsv(summary, {}, heading);
  EXPECT_NE(setups_csv.find(",1.000000,0.480000,16.000000,,,,,1800.000\n"), std::string::npos)
      << setups_csv;
  EXPECT_NE(setups_csv.find(",0.500000,0.240000,8.000000,,,,,900.000\n"), std::string::npos)
      << setups_csv;
}

PlanSummary PricedSummary() {
  PlanSummary summary = ShortSummary();
  summary.options.front().log_cost = 0.75;
  summary.log_cost = 0.75;
  return summary;
}

// Every table says its units in its header, in the terminal and on the page.
TEST(PlanReportTest, TablesNameTheirUnitsAndPricedOptionsShowTheirCostAndProfit) {
  const PlanSolution solution;
  const std::string text = PlanText({1, Objective::kValue}, PricedSummary(), solution);
  const std::string html = PlanHtml({1, Objective::kValue}, PricedSummary(), solution);
  static const struct {
    const char* in_text;  // "" where the text has no such header
    const char* in_html;
  } headers[] = {
      {"value, price × m³  log cost  profit",
       "<th>value, price × m³</th><th>log cost</th>"
       "<th>profit</th>"},
      {"size h×w×l, mm", "<th>size h×w×l, mm</th>"},
      {"Ø, mm  in yard  sawn  left", "<th>Ø, mm</th><th>in yard</th>"},
      {"value: the boards' price per m³ × their volume in m³", "value: the boards' price per m³"},
  };
  for (const auto& h : headers) {
    EXPECT_NE(text.find(h.in_text), std::string::npos) << h.in_text << "\n" << text;
    EXPECT_NE(html.find(h.in_html), std::string::npos) << h.in_html << "\n" << html;
  }
  // The option's own log cost and profit, on the page as in the terminal.
  EXPECT_NE(html.find("<td>2.500</td><td>0.750</td><td>1.750</td>"), std::string::npos) << html;
  EXPECT_NE(text.find("2.500     0.750   1.750"), std::string::npos) << text;
}

TEST(PlanReportTest, DrawingsThePlanMadeItselfAreLinkedByTheirOwnNames) {
  const std::string html =
      PlanHtml({1, Objective::kValue, "best_band_"}, ShortSummary(), PlanSolution{});
  EXPECT_NE(html.find("<a href=\"best_band_d300_v1.svg\"><img src=\"best_band_d300_v1.svg\""),
            std::string::npos);
  EXPECT_NE(html.find("href=\"best_band_d300_v1_3d.svg\""), std::string::npos);
  EXPECT_EQ(html.find("\"d300_v1"), std::string::npos);
  EXPECT_NE(html.find("drawn into this folder with this plan"), std::string::npos);
}

// Rows of an unknown method cannot be drawn, and drawings already in the
// folder may be another run's: the page links none and says why.
TEST(PlanReportTest, WithoutDrawingsOfItsOwnThePageLinksNone) {
  const std::string html = PlanHtml({1, Objective::kValue}, ShortSummary(), PlanSolution{});
  EXPECT_EQ(html.find(".svg"), std::string::npos) << html;
  EXPECT_EQ(html.find("<th>drawing</th>"), std::string::npos);
  EXPECT_NE(html.find("No drawings: the method of the rows in moving is not known"),
            std::string::npos);
}

// A cost a stopped solve gave is marked as an estimate on its own line, in
// every output; a proven one is not.
TEST(PlanReportTest, EachCostAStoppedSolveGaveIsMarkedAsAnEstimate) {
  OrderCosting costing;
  costing.lines.push_back({.h = 25,
                           .w = 100,
                           .l = 3000,
                           .wanted = 6,
                           .cost = 0.25,
                           .logs = 2,
                           .one_more_cost = 0.01,
                           .one_more_logs = 1,
                           .solves = 2});
  costing.lines.push_back({.h = 32,
                           .w = 150,
                           .l = 4000,
                           .wanted = 1,
                           .cost = 0.125,
                           .logs = 1,
                           .proven_optimal = false,
                           .gap = 0.0415,
                           .solves = 2});
  const std::string text = CostingText(Objective::kValue, costing);
  // An estimate says the most it may be off: the solvers' gaps, in value.
  EXPECT_NE(text.find("32x150x4000       1                     0.125    +1          cannot"
                      "         -  estimate ±0.042\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("+1          optimal\n"), std::string::npos) << text;
  EXPECT_NE(text.find("the lines marked \"estimate\""), std::string::npos) << text;
  PlanQuestions questions;
  questions.costing = &costing;
  const std::string csv = PlanCsv(ShortSummary(), questions);
  EXPECT_NE(csv.find("\ncost,,,25,100,3000,2,,,6,,,0,,,,,0.250000,0.010000,,0,,,,,0.000000,,,,\n"),
            std::string::npos)
      << csv;
  EXPECT_NE(csv.find("\ncost,,,32,150,4000,1,,,1,,,0,,,,,0.125000,cannot,,1,,,,,0.041500,,,,\n"),
            std::string::npos)
      << csv;
  const std::string html =
      PlanHtml({1, Objective::kValue}, ShortSummary(), PlanSolution{}, questions);
  EXPECT_NE(html.find("<td class=\"bad\">estimate ±0.042</td></tr>"), std::string::npos) << html;
  EXPECT_NE(html.find("<td>optimal</td></tr>"), std::string::npos) << html;
  LineCost line = costing.lines[1];
  EXPECT_EQ(CostingProgressText(2, 5, line),
            "line 2 of 5, 32x150x4000: cost 0.125, 2 solves, an estimate (stopped by the time "
            "limit, ±0.042)");
  line.proven_optimal = true;
  line.solves = 1;
  EXPECT_EQ(CostingProgressText(2, 5, line), "line 2 of 5, 32x150x4000: cost 0.125, 1 solve");
}

// 1369.4835 is held as 1369.48349999999993…: a spreadsheet shows its cell
// as 1369.484, so the terminal and the page must too, and a sum of the
// same amounts a last bit above it reads the same.
TEST(PlanReportTest, OneFigureReadsTheSameInTheTerminalThePageAndTheWorkbook) {
  PlanSummary summary;
  summary.options.push_back({300, 1, 1, 10, 1369.4835});
  summary.diameters.push_back({300, 1, 1, 0});
  summary.logs_sawn = 1;
  summary.boards = 10;
  summary.value = std::nextafter(1369.4835, 2000.0);
  const std::string text = PlanText({1, Objective::kValue}, summary, PlanSolution{});
  EXPECT_NE(text.find("         1369.484\n"), std::string::npos) << text;  // the option
  EXPECT_NE(text.find("value 1369.484\n"), std::string::npos) << text;     // the total
  const std::string html = PlanHtml({1, Objective::kValue}, summary, PlanSolution{});
  EXPECT_NE(html.find("<td>1369.484</td>"), std::string::npos) << html;
  EXPECT_NE(html.find("boards of value 1369.484."), std::string::npos) << html;
  const workbook::Table sheet = OptionsTable(summary);
  const auto value = std::find_if(sheet.columns.begin(), sheet.columns.end(),
                                  [](const workbook::Column& c) { return c.key == "value"; });
  ASSERT_NE(value, sheet.columns.end());
  // The cell keeps the whole number; shown at its column's decimals it reads as above.
  const double cell = std::get<double>(sheet.rows.at(0).at(value - sheet.columns.begin()));
  EXPECT_EQ(cell, 1369.4835);
  EXPECT_EQ(text::FixedDecimals(cell, value->decimals), "1369.484");
}

// Boards beyond the order priced at stock get a sheet of their own; a plan
// without them has none.
TEST(PlanReportTest, TheWorkbookShowsTheSurplusAtStockPrice) {
  PlanSummary summary = ShortSummary();
  const auto sheet_names = [](const std::vector<workbook::Table>& tables) {
    std::vector<std::string> names;
    for (const workbook::Table& table : tables) names.push_back(table.sheet);
    return names;
  };
  const PlanHeading heading{1, Objective::kValue};
  EXPECT_EQ(sheet_names(PlanTables(heading, summary)),
            (std::vector<std::string>{"Plan", "Order fill", "Logs"}));
  summary.surplus_boards = 4;
  summary.surplus_markdown = 0.03;
  const std::vector<workbook::Table> tables = PlanTables(heading, summary);
  ASSERT_EQ(sheet_names(tables),
            (std::vector<std::string>{"Plan", "Order fill", "Logs", "Surplus"}));
  std::vector<double> amounts;
  for (const std::vector<workbook::Cell>& row : tables[3].rows)
    amounts.push_back(std::get<double>(row.at(1)));
  EXPECT_EQ(amounts, (std::vector<double>{4.0, -0.03, 2.5, 2.47}));
}

}  // namespace
}  // namespace millplan::plan
