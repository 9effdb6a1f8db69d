#include "compare/comparison_table.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "compare/compare_page.h"

namespace millplan::compare {
namespace {

// The position in the list is the variant's index, and an empty value means that it has no option.
// Such a place is skipped but still counted, so the indices of the later variants do not shift.
TEST(RankValuesTest, HighestWinsAndTiesGoToTheEarlierVariant) {
  using V = std::vector<std::optional<double>>;
  // The two tolerance cases enclose the limit: a lead of 1e-12 is still a tie, which the earlier
  // variant wins although its value is the lower one, while a lead of 1e-8 wins outright.
  static const struct {
    const char* name;
    V values;
    std::optional<size_t> winner;
    std::optional<size_t> runner_up;
    double gain;
    bool tie;
  } cases[] = {
      {"nothing", {std::nullopt, std::nullopt}, std::nullopt, std::nullopt, 0.0, false},
      {"one option", {std::nullopt, 0.5, std::nullopt}, 1, std::nullopt, 0.0, false},
      {"clear order", {0.2, 0.5, 0.3, 0.1}, 1, 2, 0.2, false},
      {"later and higher", {0.1, 0.2, 0.3, 0.4}, 3, 2, 0.1, false},
      {"exact tie", {0.4, 0.4, 0.1}, 0, 1, 0.0, true},
      {"tie within the tolerance", {0.4 - 1e-12, 0.4, 0.1}, 0, 1, 0.0, true},
      {"just above the tolerance", {0.4, 0.4 + 1e-8}, 1, 0, 1e-8, false},
      {"runner-up behind a gap", {0.3, std::nullopt, 0.1, 0.25}, 0, 3, 0.05, false},
  };
  for (const auto& c : cases) {
    const Ranking ranking = RankValues(c.values);
    EXPECT_EQ(ranking.winner, c.winner) << c.name;
    EXPECT_EQ(ranking.runner_up, c.runner_up) << c.name;
    // The bound has to be far below 1e-8, or the smallest real gain in the table would pass as
    // zero.
    EXPECT_NEAR(ranking.gain, c.gain, 1e-12) << c.name;
    EXPECT_EQ(ranking.tie, c.tie) << c.name;
  }
}

// A comparison of one kerf over diameters 200 to 250 built from hand-made
// rows: every board is 25 x 100 x 4000 at price 1, worth 0.01.
class HandMadeComparison : public ::testing::Test {
 protected:
  // As a board count, -1 makes the row loop in SetUp run no times, so the column simply has no
  // rows for that diameter.
  static constexpr int kNone = -1;
  // The rows name their board size by this number, so it has to match the entry in context.sizes.
  static constexpr int kSizeNn = 7;

  void SetUp() override {
    run_.context.task.nn_task = 1;
    run_.context.task.l = 4000;
    run_.context.d_start = 200;
    run_.context.d_fin = 250;
    run_.context.depth = 3;
    run_.context.sizes = {SizeItem{25, 100, 4000, kSizeNn, false, 1, 0, 1.0}};
    // Boards of each variant's best option per diameter; kNone: no option.
    const int boards[6][4] = {
        {2, 1, kNone, kNone},          // 200: band saw
        {2, 2, 1, kNone},              // 210: band saw, tied with lafet
        {1, 3, 2, 3},                  // 220: lafet, tied with the centre board
        {kNone, kNone, kNone, kNone},  // 230: nobody
        {1, 1, 4, 2},                  // 240: radial
        {1, 1, 5, 2},                  // 250: radial
    };
    const std::vector<Column> columns = ComparisonColumns({3});
    for (const Column& column : columns) run_.columns.push_back({column, {}, {}});
    int32_t nn = 0;
    for (int d = 0; d < 6; ++d) {
      const int32_t d_main = 200 + 10 * d;
      run_.diameters.push_back(d_main);
      run_.context.circ_rows.push_back(CircRow{d_main, d_main + 30, 0.0, false, 0, false, 0});
      for (size_t c = 0; c < 4; ++c) {
        for (int b = 0; b < boards[d][c]; ++b) {
          // Side by side, 106 mm apart, so that the drawings are clean.
          run_.columns[c].rows.push_back(
              MovingRow{++nn, 1, kSizeNn, 2 * d_main, 100, 2 * (106 * b - 150), true, 0});
        }
      }
    }
    run_.columns[3].failures[230] = "too many stacks";
  }

  ComparisonRun run_;
};

TEST_F(HandMadeComparison, RanksEveryDiameterAndSumsTheKerf) {
  const Comparison comparison = Compare(run_);
  ASSERT_EQ(comparison.diameters.size(), 6u);
  ASSERT_EQ(comparison.summaries.size(), 1u);
  static const struct {
    int32_t d_main;
    std::optional<size_t> winner;
    std::optional<size_t> runner_up;
    double gain;
    bool tie;
  } expected[] = {
      {200, 0, 1, 0.01, false}, {210, 0, 1, 0.0, true},
      {220, 1, 3, 0.0, true},   {230, std::nullopt, std::nullopt, 0.0, false},
      {240, 2, 3, 0.02, false}, {250, 2, 3, 0.03, false},
  };
  for (size_t d = 0; d < 6; ++d) {
    const Ranking& ranking = comparison.diameters[d].rankings.at(0);
    EXPECT_EQ(comparison.diameters[d].job.d_main, expected[d].d_main);
    EXPECT_EQ(ranking.winner, expected[d].winner) << expected[d].d_main;
    EXPECT_EQ(ranking.runner_up, expected[d].runner_up) << expected[d].d_main;
    EXPECT_NEAR(ranking.gain, expected[d].gain, 1e-9) << expected[d].d_main;
    EXPECT_EQ(ranking.tie, expected[d].tie) << expected[d].d_main;
  }
  EXPECT_EQ(comparison.diameters[3].cells[3].failure, "too many stacks");
  EXPECT_EQ(comparison.failures, 1);

  const KerfSummary& summary = comparison.summaries[0];
  EXPECT_EQ(summary.kerf, 3);
  ASSERT_EQ(summary.totals.size(), 4u);
  EXPECT_NEAR(summary.totals[0], 0.07, 1e-9);
  EXPECT_NEAR(summary.totals[1], 0.08, 1e-9);
  EXPECT_NEAR(summary.totals[2], 0.12, 1e-9);
  EXPECT_NEAR(summary.totals[3], 0.07, 1e-9);
  EXPECT_NEAR(summary.chosen_total, 0.16, 1e-9);
  EXPECT_EQ(summary.best_single, 2u);
  ASSERT_EQ(summary.ranges.size(), 3u);
  EXPECT_EQ(summary.ranges[0].column, 0u);
  EXPECT_EQ(summary.ranges[0].d_from, 200);
  EXPECT_EQ(summary.ranges[0].d_to, 210);
  EXPECT_EQ(summary.ranges[1].d_from, 220);
  EXPECT_EQ(summary.ranges[1].d_to, 220);
  // The diameter without a winner breaks the run of ranges.
  EXPECT_EQ(summary.ranges[2].d_from, 240);
  EXPECT_EQ(summary.ranges[2].diameters, 2);
}

// The lines are compared word for word. The last percentage is measured against the best single
// variant: 0.040 over 0.120 is 33.3 %.
TEST_F(HandMadeComparison, SummaryNamesTheRangesTiesAndTotals) {
  const std::vector<std::string> lines = SummaryLines(Compare(run_));
  const std::vector<std::string> expected = {
      "band saw wins 1 of 6 diameters and ties for the best at 1 more, listed first: 200–210 mm",
      "band saw, lafet ties for the best at 1 of 6 diameters, listed first: 220 mm",
      "radial wins 2 of 6 diameters: 240–250 mm",
      "no variant found an option at 1 diameter(s)",
      "choosing the variant per diameter gives 0.160 over the 6 diameters (one log each); the "
      "best single variant, radial, gives 0.120: +0.040 (+33.3 %)",
      "1 diameter run(s) failed and count as no option; see the table",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(HandMadeComparison, SeveralKerfsAreComparedPerKerfAndAgainstTheFirst) {
  // The same boards again as kerf 2, with four more boards for the band saw at 200.
  const size_t first = run_.columns.size();
  // The bound was fixed before the loop, which would otherwise chase the columns it adds. Each
  // column is copied by value, so that setting the kerf does not change the original.
  for (size_t c = 0; c < first; ++c) {
    ColumnRows copy = run_.columns[c];
    copy.column.kerf = 2;
    run_.columns.push_back(copy);
  }
  // Taken only after the loop, because adding columns can move the vector's storage and leave an
  // earlier reference dangling.
  std::vector<MovingRow>& rows = run_.columns[first].rows;
  // Going in at the front with numbers 0, -1, -2 and -3 keeps the rows in ascending order and the
  // boards for 200 together. They raise the band saw there from 2 boards to 6, and the chosen
  // total from 0.16 to 0.20.
  for (int b = 0; b < 4; ++b) {
    rows.insert(rows.begin(), MovingRow{-b, 1, kSizeNn, 400, -100, 2 * (106 * b + 80), true, 0});
  }
  const Comparison comparison = Compare(run_);
  // The kerfs keep the order of the columns and are not sorted; the first is the one that the
  // others are measured against.
  EXPECT_EQ(comparison.kerfs, (std::vector<int32_t>{3, 2}));
  ASSERT_EQ(comparison.summaries.size(), 2u);
  EXPECT_NEAR(comparison.summaries[1].chosen_total, 0.20, 1e-9);
  // The winner is an index into all the columns, not into those of its kerf, so the band saw at
  // the second kerf is 4 and not 0.
  EXPECT_EQ(comparison.diameters[0].rankings[1].winner, first);
  const std::vector<std::string> lines = SummaryLines(comparison);
  EXPECT_EQ(lines.front().rfind("Kerf 3 mm: band saw wins", 0), 0u) << lines.front();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Saw kerf, choosing per diameter: 3 mm gives 0.160; 2 mm 0.200, +0.040 "
                      "(+25.0 %) against 3 mm"),
            lines.end());
}

// The chart of the page titled `title`, or "" when there is none.
std::string ChartTitled(const std::string& html, const std::string& title) {
  const size_t at = html.find("<title>" + title + "</title>");
  if (at == std::string::npos) return "";
  const size_t start = html.rfind("<svg class=\"chart\"", at);
  return html.substr(start, html.find("</svg>", at) - start);
}

TEST_F(HandMadeComparison, EachChartComparesTheVariantsOfAKerfOrAKerfWithTheFirst) {
  // As SeveralKerfsAreComparedPerKerfAndAgainstTheFirst: kerf 2 gives the
  // band saw four more boards at 200 mm.
  const size_t first = run_.columns.size();
  for (size_t c = 0; c < first; ++c) {
    ColumnRows copy = run_.columns[c];
    copy.column.kerf = 2;
    run_.columns.push_back(copy);
  }
  std::vector<MovingRow>& rows = run_.columns[first].rows;
  for (int b = 0; b < 4; ++b) {
    rows.insert(rows.begin(), MovingRow{-b, 1, kSizeNn, 400, -100, 2 * (106 * b + 80), true, 0});
  }
  Comparison comparison = Compare(run_);
  // The best-value mode finds 0.06 for radial at 250 mm, where the rules' option has 0.05.
  comparison.best = true;
  comparison.diameters[5].cells[2].best_mode_value = 0.06;
  const std::string html = CompareHtml(comparison);
  const struct {
    const char* chart;
    std::vector<std::string> points;  // tooltips of the points: variant, diameter, figure
    std::vector<std::string> absent;
  } cases[] = {
      // At 250 mm radial wins with 5 boards; the band saws have 1, the centre board 2.
      {"Each variant against the best of the variants, kerf 3 mm",
       {"best: radial: 250 mm, 100.000", "band saw: 250 mm, 20.000",
        "radial, centre board: 250 mm, 40.000", "band saw, lafet: 210 mm, 100.000"},
       {"230 mm"}},  // no variant has an option at 230 mm
      {"Value of the best option per log, kerf 2 mm", {"best: band saw: 200 mm, 0.060"}, {}},
      {"Best-value mode against the rules' option, kerf 3 mm",
       {"radial: 250 mm, 20.000"},
       {"band saw: 250 mm"}},
      {"Volume yield of the best option, kerf 3 mm", {}, {}},
      {"Boards in the best option, kerf 2 mm", {"best: band saw: 200 mm, 6"}, {}},
      // Six boards at kerf 2 against two at kerf 3; the others alike.
      {"Kerf 2 mm against 3 mm", {"band saw: 200 mm, 300.000", "radial: 250 mm, 100.000"}, {}},
  };
  for (const auto& c : cases) {
    const std::string chart = ChartTitled(html, c.chart);
    ASSERT_FALSE(chart.empty()) << "no chart " << c.chart;
    for (const std::string& point : c.points) {
      EXPECT_NE(chart.find("<title>" + point + "</title>"), std::string::npos)
          << c.chart << ": " << point;
    }
    for (const std::string& text : c.absent) {
      EXPECT_EQ(chart.find(text), std::string::npos) << c.chart << ": " << text;
    }
    // Four lines, one per variant.
    size_t lines = 0;
    for (size_t at = chart.find("class=\"series\""); at != std::string::npos;
         at = chart.find("class=\"series\"", at + 1)) {
      ++lines;
    }
    EXPECT_EQ(lines, 4u) << c.chart;
  }
  EXPECT_EQ(ChartTitled(html, "Kerf 3 mm against 3 mm"), "");
}

TEST_F(HandMadeComparison, PageAndTableShowEveryDiameterAndLinkTheDrawings) {
  const Comparison comparison = Compare(run_);
  const std::string html = CompareHtml(comparison);
  auto count = [&html](const std::string& what) {
    size_t n = 0;
    for (size_t at = html.find(what); at != std::string::npos; at = html.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<svg class=\"chart\""), 4u);  // value, against the best, yield, boards
  EXPECT_EQ(count("<td class=\"win\">"), 5u);
  EXPECT_EQ(count("<td class=\"tie\">"), 2u);
  EXPECT_EQ(count("<td class=\"failed\""), 1u);
  // Units in the headers; the totals close each kerf's table.
  EXPECT_NE(html.find("<tr><th>Ø, mm</th><th>large end Ø, mm</th><th><span class=\"swatch\""),
            std::string::npos);
  EXPECT_NE(html.find("<th>gain over runner-up, price × m³</th>"), std::string::npos);
  EXPECT_NE(html.find("<th class=\"name\">per diameter</th><th>0.1600</th><th></th></tr>\n"
                      "</table>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find("<a href=\"band_k3_d200.svg\">drawing</a>"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"radial_k3_d250.svg\">drawing</a>"), std::string::npos);
  EXPECT_NE(html.find("<a href=\"band_k3_d200_3d.svg\">3-D</a>"), std::string::npos);
  // Self-contained: nothing is fetched; the only address is the SVG namespace.
  std::string rest = html;
  for (size_t at; (at = rest.find("http://www.w3.org/2000/svg")) != std::string::npos;) {
    rest.erase(at, 26);
  }
  EXPECT_EQ(rest.find("http"), std::string::npos);
  EXPECT_EQ(rest.find("<script"), std::string::npos);

  const std::string csv = CompareCsv(comparison);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7);
  EXPECT_NE(csv.find("\n210,3,0.020000,"), std::string::npos);
  EXPECT_NE(csv.find(",\"band saw\",\"band saw, lafet\",0.000000,0.00,1,"), std::string::npos);
  // A diameter without options: its first 17 fields empty, and the 16 of saw time.
  EXPECT_NE(csv.find("\n230,3" + std::string(17 + 16, ',') + "\n"), std::string::npos) << csv;
  // The saw time of each variant's best option, after the first columns: band saw
  // at 210 mm 4 passes, 8 lines, 80 s a log, value 0.02 a log, 0.9 an hour.
  EXPECT_NE(csv.find(",tie,band_passes,band_saw_lines,band_seconds_per_log,band_value_per_hour,"),
            std::string::npos);
  EXPECT_NE(csv.find("\n210,3,0.020000,12.56,2,0.020000,12.56,2,0.010000,6.28,1,,,,\"band saw\","
                     "\"band saw, lafet\",0.000000,0.00,1,4,8,80.000,0.900000,"),
            std::string::npos)
      << csv;
}

// Only the best rows get the extra board. The rules' rows stay as they were, so the page can show
// the difference between the two.
TEST_F(HandMadeComparison, TheBestValueModeShowsItsGainInEveryCellItHasAValueFor) {
  // The best-value mode finds the rules' options, and one board more for the band saw at 200.
  run_.best = true;
  for (ColumnRows& column : run_.columns) column.best_rows = column.rows;
  run_.columns[0].best_rows.insert(run_.columns[0].best_rows.begin(),
                                   MovingRow{0, 1, kSizeNn, 400, -100, 2 * 280, true, 0});
  const Comparison comparison = Compare(run_);
  const std::string html = CompareHtml(comparison);
  size_t gains = 0;
  for (size_t at = html.find("best +"); at != std::string::npos; at = html.find("best +", at + 1)) {
    ++gains;
  }
  // Cells with an option number 2, 3, 4, 0, 4 and 4 from 200 to 250, 17 in all. In 16 of them the
  // gain is zero and is shown nevertheless.
  EXPECT_EQ(gains, 17u);  // every cell with an option: winners, ties and the others
  EXPECT_NE(html.find("best +0.0100</span></td>"), std::string::npos);
  // The table's value at 200 stays that of the rules' two boards, 0.02, and does not become the
  // 0.03 of the best-value option.
  EXPECT_NE(CompareCsv(comparison).find("\n200,3,0.020000,"), std::string::npos);
}

}  // namespace
}  // namespace millplan::compare
