// The best-value mode on the command line: `run --best` writes its rows as a
// run does, and they pass the full check; `render --best` shows the same
// options with their bound; `plan --best` plans from it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "launch/cutting_database.h"
#include "report/geometry_check.h"
#include "tests/support/command_runner.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

using testing::RunMillplan;

std::map<int32_t, double> BestValues(const std::string& db_path) {
  std::map<int32_t, double> values;
  for (const BestOptionSummary& s : CuttingDatabase(db_path).ReadBestOptionSummaries(1)) {
    values[s.d_main] = s.value;
  }
  return values;
}

std::string DemoTask() { return std::string(MILLPLAN_SOURCE_DIR) + "/demo/demo_task.json"; }

TEST(BestCommandsTest, RunBestWritesSoundRowsWorthAtLeastTheRules) {
  static const struct {
    const char* method;
    const char* options;
    Method kind;
  } cases[] = {{"band", "--lafet", Method::kBand}, {"radial", "--board-center", Method::kRadial}};
  for (const auto& c : cases) {
    testing::TempDatabase database;
    ASSERT_EQ(RunMillplan("import " + database.path() + " " + DemoTask()).exit_code, 0);
    const std::string run = std::string("run ") + c.method + " " + database.path() +
                            " 1 --threads 2 --d-fin 300 " + c.options;
    ASSERT_EQ(RunMillplan(run).exit_code, 0) << c.method;
    const std::map<int32_t, double> exact = BestValues(database.path());
    const testing::CommandResult best = RunMillplan(run + " --best");
    ASSERT_EQ(best.exit_code, 0) << best.printed();
    EXPECT_NE(best.out.find("not the rules' own"), std::string::npos) << best.out;
    EXPECT_NE(best.out.find("best/bound"), std::string::npos) << best.out;
    const std::map<int32_t, double> chosen = BestValues(database.path());
    ASSERT_EQ(chosen.size(), exact.size()) << c.method;
    for (const auto& [d_main, value] : exact) {
      EXPECT_GE(chosen.at(d_main), value - 1e-9) << c.method << " " << d_main;
    }
    const report::CheckResult check = report::CheckTaskFully(database.path(), 1, c.kind);
    EXPECT_GT(check.boards_checked, 20);
    EXPECT_TRUE(check.findings.empty()) << report::DescribeFinding(check.findings.front());
    // The rows are numbered without gaps, as a run numbers them.
    SQLite::Statement span(database.db(), "select max(nn) - min(nn) + 1, count(*) from moving");
    ASSERT_TRUE(span.executeStep());
    EXPECT_EQ(span.getColumn(0).getInt(), span.getColumn(1).getInt());
  }
}

// The cells of each row of index.html's first table (the diameters), by diameter.
std::map<int32_t, std::vector<std::string>> OverviewRows(const std::string& html) {
  const std::string table = html.substr(0, html.find("</table>"));
  std::map<int32_t, std::vector<std::string>> rows;
  const std::regex row("<tr><td><a href=\"#d([0-9]+)\">[0-9]+</a></td>(.*?)</tr>");
  const std::regex cell("<td[^>]*>([^<]*)</td>");
  for (auto r = std::sregex_iterator(table.begin(), table.end(), row); r != std::sregex_iterator();
       ++r) {
    std::vector<std::string>& cells = rows[std::stoi((*r)[1])];
    const std::string rest = (*r)[2];
    for (auto c = std::sregex_iterator(rest.begin(), rest.end(), cell); c != std::sregex_iterator();
         ++c) {
      cells.push_back((*c)[1]);
    }
  }
  return rows;
}

// The page of a best run: the options run --best writes, with the rules'
// value, the gain, and for band saws the bound and best / bound per diameter.
TEST(BestCommandsTest, RenderBestShowsTheRunsOptionsWithTheirBound) {
  static const struct {
    const char* method;
    bool bounded;
  } cases[] = {{"band", true}, {"radial", false}};
  for (const auto& c : cases) {
    testing::TempDatabase database;
    ASSERT_EQ(RunMillplan("import " + database.path() + " " + DemoTask()).exit_code, 0);
    const std::string run =
        std::string("run ") + c.method + " " + database.path() + " 1 --threads 2 --d-fin 220";
    ASSERT_EQ(RunMillplan(run).exit_code, 0) << c.method;
    const std::map<int32_t, double> rules = BestValues(database.path());
    ASSERT_EQ(RunMillplan(run + " --best").exit_code, 0) << c.method;
    const std::map<int32_t, double> best = BestValues(database.path());
    const std::filesystem::path out = database.folder() / "best";
    const testing::CommandResult render =
        RunMillplan(std::string("render ") + c.method + " " + database.path() +
                    " 1 --best --no-xlsx --out " + out.string());
    ASSERT_EQ(render.exit_code, 0) << render.printed();
    const std::string html = testing::ReadText(out / "index.html");
    EXPECT_NE(html.find("best-value mode"), std::string::npos);
    const std::map<int32_t, std::vector<std::string>> rows = OverviewRows(html);
    ASSERT_EQ(rows.size(), best.size()) << c.method;
    for (const auto& [d_main, cells] : rows) {
      const std::string where = std::string(c.method) + " " + std::to_string(d_main);
      // options, value, yield, check, rules' value, gain %, bound, best / bound %, gap %, pairs
      ASSERT_EQ(cells.size(), 10u) << where;
      EXPECT_NEAR(std::stod(cells[1]), best.at(d_main), 5e-4) << where;
      EXPECT_EQ(cells[3], "ok") << where;
      EXPECT_NEAR(std::stod(cells[4]), rules.at(d_main), 5e-4) << where;
      if (c.bounded) {
        EXPECT_GE(std::stod(cells[6]), std::stod(cells[1])) << where;
        EXPECT_GT(std::stod(cells[7]), 0.0) << where;
        EXPECT_LE(std::stod(cells[7]), 100.0) << where;
        EXPECT_NEAR(std::stod(cells[8]), 100.0 - std::stod(cells[7]), 0.06) << where;
        EXPECT_GE(std::stoi(cells[9]), 0) << where;
      } else {
        EXPECT_EQ(cells[6], "-") << where;
        EXPECT_EQ(cells[7], "-") << where;
        EXPECT_EQ(cells[9], "-") << where;
      }
      EXPECT_TRUE(std::filesystem::exists(out / ("d" + std::to_string(d_main) + "_v0.svg")));
    }
  }
}

// Splits one line of compare.csv or plan.csv; a quoted field (a variant name) may hold commas.
std::vector<std::string> CsvFields(const std::string& line) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

TEST(BestCommandsTest, PlanBestPlansFromTheBestValueOptions) {
  testing::TempDatabase database;
  const std::string demo = std::string(MILLPLAN_SOURCE_DIR) + "/demo/";
  ASSERT_EQ(RunMillplan("import " + database.path() + " " + demo + "demo_task.json").exit_code, 0);
  const std::string plan = "plan " + database.path() + " 1 --logs " + demo +
                           "demo_logs.csv --order " + demo + "demo_order.csv --time-limit 20";
  const testing::CommandResult best = RunMillplan(plan + " --best band");
  EXPECT_EQ(best.exit_code, 0) << best.printed();
  EXPECT_NE(best.out.find("best-value options of the band method"), std::string::npos);
  EXPECT_NE(RunMillplan(plan + " --best sideways").exit_code, 0);
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(BestCommandsTest, PlanBestDrawsTheOptionsItPlannedAndLinksThem) {
  testing::TempDatabase database;
  const std::string demo = std::string(MILLPLAN_SOURCE_DIR) + "/demo/";
  ASSERT_EQ(RunMillplan("import " + database.path() + " " + demo + "demo_task.json").exit_code, 0);
  const std::filesystem::path out = database.folder() / "plan";
  const testing::CommandResult best =
      RunMillplan("plan " + database.path() + " 1 --logs " + demo + "demo_logs.csv --order " +
                  demo + "demo_order.csv --time-limit 20 --best band --out " + out.string());
  ASSERT_EQ(best.exit_code, 0) << best.printed();
  EXPECT_EQ(best.err.find("millplan render"), std::string::npos) << best.err;
  const std::string html = testing::ReadText(out / "plan.html");
  std::istringstream csv(testing::ReadText(out / "plan.csv"));
  std::string line;
  int32_t options = 0;
  while (std::getline(csv, line)) {
    const std::vector<std::string> fields = CsvFields(line);
    if (fields[0] != "option") continue;
    ++options;
    // Every option planned is drawn here with the boards the plan counts per log.
    const std::string picture = "best_band_d" + fields[1] + "_v" + fields[2] + ".svg";
    const std::string svg = testing::ReadText(out / picture);
    EXPECT_EQ(
        static_cast<int64_t>(Occurrences(svg, "<rect class=\"board\"")) * std::stoll(fields[6]),
        std::stoll(fields[7]))
        << picture;
    EXPECT_TRUE(
        std::filesystem::exists(out / ("best_band_d" + fields[1] + "_v" + fields[2] + "_3d.svg")));
    EXPECT_NE(html.find("src=\"" + picture + "\""), std::string::npos) << picture;
  }
  EXPECT_GT(options, 0);
  EXPECT_EQ(html.find("src=\"d"), std::string::npos);  // no drawing of the rows in moving
}

TEST(BestCommandsTest, CompareBestNeverLetsAThinnerBladeEarnLess) {
  testing::TempDatabase database;
  ASSERT_EQ(RunMillplan("import " + database.path() + " " + DemoTask()).exit_code, 0);
  const std::string out = (database.folder() / "compare").string();
  const testing::CommandResult result =
      RunMillplan("compare " + database.path() + " 1 --out " + out +
                  " --kerf 7,10 --d-start 140 --d-fin 260 --threads 2 --best");
  ASSERT_EQ(result.exit_code, 0) << result.printed();
  EXPECT_NE(result.out.find("Best-value mode, kerf 7 mm"), std::string::npos) << result.out;
  std::istringstream csv(testing::ReadText(out + "/compare.csv"));
  std::string line;
  std::getline(csv, line);
  const std::vector<std::string> header = CsvFields(line);
  // value per (diameter, kerf, column name)
  std::map<std::tuple<std::string, std::string, std::string>, double> best;
  int32_t lines = 0;
  int32_t bounded = 0;  // band-saw cells with the share of their bound
  while (std::getline(csv, line)) {
    const std::vector<std::string> fields = CsvFields(line);
    ASSERT_EQ(fields.size(), header.size()) << line;
    ++lines;
    for (size_t i = 0; i < header.size(); ++i) {
      if (header[i].ends_with("_best_value") && !fields[i].empty()) {
        best[{fields[0], header[i], fields[1]}] = std::stod(fields[i]);
      }
      // The bound holds every option the mode found, so the share never passes 1.
      if (header[i].ends_with("_best_of_bound") && !fields[i].empty()) {
        EXPECT_GT(std::stod(fields[i]), 0.0) << header[i] << ": " << line;
        EXPECT_LE(std::stod(fields[i]), 1.0) << header[i] << ": " << line;
        EXPECT_TRUE(header[i].starts_with("band")) << header[i];
        ++bounded;
      }
    }
  }
  EXPECT_EQ(lines, 26);
  EXPECT_EQ(bounded, 2 * 26);  // both band-saw variants at every diameter and kerf
  int32_t pairs = 0;
  for (const auto& [key, value] : best) {
    const auto& [d_main, column, kerf] = key;
    if (kerf != "7") continue;
    const auto thicker = best.find({d_main, column, "10"});
    if (thicker == best.end()) continue;
    ++pairs;
    EXPECT_GE(value, thicker->second - 1e-9) << column << " at " << d_main;
  }
  EXPECT_GT(pairs, 40);
}

}  // namespace
}  // namespace millplan
