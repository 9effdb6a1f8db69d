#include "compare/line_chart.h"

#include <gtest/gtest.h>

namespace millplan::compare {
namespace {

TEST(NiceTicksTest, CoverTheRangeInRoundSteps) {
  static const struct {
    double low, high;
    int target;
    bool whole;
    std::vector<double> ticks;
  } cases[] = {
      {140, 400, 13, true, {140, 160, 180, 200, 220, 240, 260, 280, 300, 320, 340, 360, 380, 400}},
      {0.061, 0.864, 6, false, {0.0, 0.2, 0.4, 0.6, 0.8, 1.0}},
      {12.3, 70.4, 6, false, {10, 20, 30, 40, 50, 60, 70, 80}},
      {1, 3, 6, true, {1, 2, 3}},                                // counts never step below 1
      {5, 5, 6, true, {4, 5, 6}},                                // one value still gets an axis
      {300, 300, 6, true, {270, 280, 290, 300, 310, 320, 330}},  // a tenth either side
  };
  for (const auto& c : cases) {
    const std::vector<double> ticks = NiceTicks(c.low, c.high, c.target, c.whole);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.low << ".." << c.high;
    for (size_t i = 0; i < ticks.size(); ++i) {
      EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9) << c.low << ".." << c.high << " tick " << i;
    }
  }
}

TEST(LineChartTest, TiedLinesBothShowTheOneBeneathWider) {
  LineChart chart;
  chart.x = {200, 210};
  chart.series = {{"band saw", "#111111", "", {0.5, 0.6}},
                  {"band saw, lafet", "#222222", "", {0.5, 0.6}}};
  const std::string svg = LineChartSvg(chart);
  const auto width_of = [&svg](const std::string& colour) {
    const size_t path = svg.find("stroke=\"" + colour + "\" stroke-width=\"");
    EXPECT_NE(path, std::string::npos) << colour;
    return std::stod(svg.substr(svg.find("stroke-width=\"", path) + 14));
  };
  // Drawn first, the first series lies beneath: it must show beside the second.
  EXPECT_GT(width_of("#111111"), width_of("#222222") + 2.0);
}

TEST(LineChartTest, GapsSplitTheLineAndMarksAndLegendAreDrawn) {
  LineChart chart;
  chart.title = "Value";
  chart.x_label = "diameter, mm";
  chart.y_label = "value";
  chart.x = {200, 210, 220, 230};
  chart.series = {{"band saw", "#111111", "", {0.1, std::nullopt, 0.3, 0.4}},
                  {"radial, kerf 2 mm", "#222222", "7 4", {0.2, 0.2, 0.2, 0.2}}};
  chart.marks = {{1, 0}, {1, 1}, {0, 2}, {0, 3}, {0, 1}};  // the last one has no point
  chart.mark_label = "best";
  const std::string svg = LineChartSvg(chart);
  auto count = [&svg](const std::string& what) {
    size_t n = 0;
    for (size_t at = svg.find(what); at != std::string::npos; at = svg.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("class=\"best\""), 4u);
  EXPECT_EQ(count("<circle"), 7u);  // one per value
  EXPECT_EQ(count(">band saw</text>"), 1u);
  EXPECT_EQ(count(">radial, kerf 2 mm</text>"), 1u);
  EXPECT_EQ(count(">best</text>"), 1u);
  EXPECT_EQ(count("stroke-dasharray=\"7 4\""), 2u);  // the line and its legend key
  // The band saw's line is two pieces around its missing value.
  const size_t band = svg.find("data-name=\"band saw\"");
  ASSERT_NE(band, std::string::npos);
  const std::string path = svg.substr(band, svg.find("/>", band) - band);
  EXPECT_EQ(std::count(path.begin(), path.end(), 'M'), 2);
  EXPECT_EQ(std::count(path.begin(), path.end(), 'L'), 1);
}

}  // namespace
}  // namespace millplan::compare
