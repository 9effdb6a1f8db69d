// A small line chart as inline SVG: one polyline per series over shared x
// values, axes with rounded ticks and their labels, a legend under the plot,
// and emphasised marks on chosen points (the best variant at each diameter).
// Points carry a tooltip (<title>) with their series, x and y.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace millplan::compare {

struct ChartSeries {
  std::string name;
  std::string colour;                    // SVG colour of the line and its points
  std::string dash;                      // stroke-dasharray; empty: a solid line
  std::vector<std::optional<double>> y;  // one per x; absent leaves a gap in the line
};

// An emphasised point: series `series` at x index `point`.
struct ChartMark {
  size_t series = 0;
  size_t point = 0;
};

struct LineChart {
  std::string title;
  std::string x_label;    // with its unit
  std::string y_label;    // with its unit
  std::vector<double> x;  // ascending
  std::vector<ChartSeries> series;
  std::vector<ChartMark> marks;
  std::string mark_label;      // legend text of the marks
  bool whole_numbers = false;  // y ticks at whole numbers only (counts)
};

// Ticks at 1, 2 or 5 times a power of ten that cover [low, high] with about
// `target` steps; the first tick is at or below low and the last at or above
// high. At least two ticks, also when low == high. With whole_numbers the step
// is at least 1.
std::vector<double> NiceTicks(double low, double high, int target, bool whole_numbers);

// The chart as an <svg> element to put in a page (no XML declaration).
std::string LineChartSvg(const LineChart& chart);

}  // namespace millplan::compare
