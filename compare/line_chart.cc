#include "compare/line_chart.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "report/text_format.h"

namespace millplan::compare {
namespace {

// Layout, pixels.
constexpr double kWidth = 920.0;
constexpr double kPlotLeft = 78.0;
constexpr double kPlotRight = kWidth - 24.0;
constexpr double kPlotTop = 42.0;
constexpr double kPlotHeight = 280.0;
constexpr double kPlotBottom = kPlotTop + kPlotHeight;
constexpr double kLegendTop = kPlotBottom + 52.0;
constexpr double kLegendEntryWidth = 270.0;
constexpr double kLegendRow = 20.0;

std::string Num(double v) { return report::Millimetres(std::round(v * 100.0) / 100.0); }

double NiceStep(double rough, bool whole_numbers) {
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  const double fraction = rough / power;
  const double nice = fraction <= 1.0 ? 1.0 : fraction <= 2.0 ? 2.0 : fraction <= 5.0 ? 5.0 : 10.0;
  const double step = nice * power;
  return whole_numbers ? std::max(1.0, std::round(step)) : step;
}

// Decimals that show every tick of this step apart.
int TickDigits(const std::vector<double>& ticks) {
  if (ticks.size() < 2) return 0;
  const double step = ticks[1] - ticks[0];
  return std::clamp(static_cast<int>(-std::floor(std::log10(step) + 1e-9)), 0, 6);
}

struct Scale {
  double low;
  double high;
  double from;  // pixel of low
  double to;    // pixel of high
  double operator()(double v) const { return from + (v - low) / (high - low) * (to - from); }
};

std::pair<double, double> YRange(const LineChart& chart) {
  double low = INFINITY;
  double high = -INFINITY;
  for (const ChartSeries& series : chart.series) {
    for (const std::optional<double>& y : series.y) {
      if (!y) continue;
      low = std::min(low, *y);
      high = std::max(high, *y);
    }
  }
  if (low > high) return {0.0, 1.0};  // nothing to show
  return {low, high};
}

void Axes(std::ostream& svg, const LineChart& chart, const std::vector<double>& x_ticks,
          const std::vector<double>& y_ticks, const Scale& xs, const Scale& ys) {
  const int y_digits = TickDigits(y_ticks);
  svg << "<g class=\"grid\" stroke=\"#e3e3e3\" stroke-width=\"1\">\n";
  for (const double y : y_ticks) {
    svg << "<line x1=\"" << Num(kPlotLeft) << "\" x2=\"" << Num(kPlotRight) << "\" y1=\""
        << Num(ys(y)) << "\" y2=\"" << Num(ys(y)) << "\"/>\n";
  }
  svg << "</g>\n<g class=\"axes\" stroke=\"#444\" stroke-width=\"1\" fill=\"none\">\n"
      << "<path d=\"M " << Num(kPlotLeft) << " " << Num(kPlotTop) << " V " << Num(kPlotBottom)
      << " H " << Num(kPlotRight) << "\"/>\n";
  for (const double x : x_ticks) {
    svg << "<line x1=\"" << Num(xs(x)) << "\" x2=\"" << Num(xs(x)) << "\" y1=\"" << Num(kPlotBottom)
        << "\" y2=\"" << Num(kPlotBottom + 5) << "\"/>\n";
  }
  for (const double y : y_ticks) {
    svg << "<line x1=\"" << Num(kPlotLeft - 5) << "\" x2=\"" << Num(kPlotLeft) << "\" y1=\""
        << Num(ys(y)) << "\" y2=\"" << Num(ys(y)) << "\"/>\n";
  }
  svg << "</g>\n<g class=\"tick-labels\" font-size=\"12\" fill=\"#333\">\n";
  for (const double x : x_ticks) {
    svg << "<text x=\"" << Num(xs(x)) << "\" y=\"" << Num(kPlotBottom + 19)
        << "\" text-anchor=\"middle\">" << report::Fixed(x, TickDigits(x_ticks)) << "</text>\n";
  }
  for (const double y : y_ticks) {
    svg << "<text x=\"" << Num(kPlotLeft - 8) << "\" y=\"" << Num(ys(y) + 4)
        << "\" text-anchor=\"end\">" << report::Fixed(y, y_digits) << "</text>\n";
  }
  svg << "</g>\n";
  svg << "<text class=\"x-label\" x=\"" << Num((kPlotLeft + kPlotRight) / 2) << "\" y=\""
      << Num(kPlotBottom + 38) << "\" text-anchor=\"middle\" font-size=\"13\">"
      << report::EscapeMarkup(chart.x_label) << "</text>\n";
  const double middle = (kPlotTop + kPlotBottom) / 2;
  svg << "<text class=\"y-label\" x=\"18\" y=\"" << Num(middle)
      << "\" text-anchor=\"middle\" font-size=\"13\" transform=\"rotate(-90 18 " << Num(middle)
      << ")\">" << report::EscapeMarkup(chart.y_label) << "</text>\n";
}

std::string PointTitle(const LineChart& chart, const ChartSeries& series, size_t i, double y,
                       int digits) {
  return report::EscapeMarkup(series.name) + ": " + report::Fixed(chart.x[i], 0) + " mm, " +
         report::Fixed(y, digits);
}

// Each series is drawn over the ones before it; where two lines tie, the one
// beneath is wider, so it shows on both sides of the one above.
double StrokeWidth(size_t series, size_t count) {
  if (count < 2) return 2.0;
  return 2.0 + 4.5 * static_cast<double>(count - 1 - series) / static_cast<double>(count - 1);
}

void Lines(std::ostream& svg, const LineChart& chart, const Scale& xs, const Scale& ys,
           int digits) {
  for (size_t index = 0; index < chart.series.size(); ++index) {
    const ChartSeries& series = chart.series[index];
    const double width = StrokeWidth(index, chart.series.size());
    svg << "<g class=\"series\" data-name=\"" << report::EscapeMarkup(series.name) << "\">\n";
    // One path; a missing value starts a new piece.
    std::string path;
    bool pen_down = false;
    for (size_t i = 0; i < chart.x.size() && i < series.y.size(); ++i) {
      if (!series.y[i]) {
        pen_down = false;
        continue;
      }
      path += (pen_down ? " L " : " M ") + Num(xs(chart.x[i])) + " " + Num(ys(*series.y[i]));
      pen_down = true;
    }
    svg << "<path d=\"" << path << "\" fill=\"none\" stroke=\"" << series.colour
        << "\" stroke-width=\"" << Num(width) << "\" stroke-linejoin=\"round\"";
    if (!series.dash.empty()) svg << " stroke-dasharray=\"" << series.dash << "\"";
    svg << "/>\n";
    for (size_t i = 0; i < chart.x.size() && i < series.y.size(); ++i) {
      if (!series.y[i]) continue;
      svg << "<circle cx=\"" << Num(xs(chart.x[i])) << "\" cy=\"" << Num(ys(*series.y[i]))
          << "\" r=\"" << Num(width / 2 + 1.5) << "\" fill=\"" << series.colour << "\"><title>"
          << PointTitle(chart, series, i, *series.y[i], digits) << "</title></circle>\n";
    }
    svg << "</g>\n";
  }
}

std::string Diamond(double x, double y, double r) {
  return "M " + Num(x) + " " + Num(y - r) + " L " + Num(x + r) + " " + Num(y) + " L " + Num(x) +
         " " + Num(y + r) + " L " + Num(x - r) + " " + Num(y) + " Z";
}

void Marks(std::ostream& svg, const LineChart& chart, const Scale& xs, const Scale& ys,
           int digits) {
  svg << "<g class=\"marks\">\n";
  for (const ChartMark& mark : chart.marks) {
    if (mark.series >= chart.series.size()) continue;
    const ChartSeries& series = chart.series[mark.series];
    if (mark.point >= series.y.size() || mark.point >= chart.x.size() || !series.y[mark.point]) {
      continue;
    }
    const double y = *series.y[mark.point];
    svg << "<path class=\"best\" d=\"" << Diamond(xs(chart.x[mark.point]), ys(y), 6.5)
        << "\" fill=\"" << series.colour << "\" stroke=\"#111\" stroke-width=\"1.2\"><title>best: "
        << PointTitle(chart, series, mark.point, y, digits) << "</title></path>\n";
  }
  svg << "</g>\n";
}

// Returns the height the legend takes.
double Legend(std::ostream& svg, const LineChart& chart) {
  const int per_row = std::max(1, static_cast<int>((kPlotRight - kPlotLeft) / kLegendEntryWidth));
  int entry = 0;
  auto position = [&](double& x, double& y) {
    x = kPlotLeft + (entry % per_row) * kLegendEntryWidth;
    y = kLegendTop + (entry / per_row) * kLegendRow;
    ++entry;
  };
  svg << "<g class=\"legend\" font-size=\"12\" fill=\"#222\">\n";
  for (const ChartSeries& series : chart.series) {
    double x, y;
    position(x, y);
    svg << "<path d=\"M " << Num(x) << " " << Num(y - 4) << " h 28\" stroke=\"" << series.colour
        << "\" stroke-width=\"2.5\"";
    if (!series.dash.empty()) svg << " stroke-dasharray=\"" << series.dash << "\"";
    svg << "/>\n<text x=\"" << Num(x + 34) << "\" y=\"" << Num(y) << "\">"
        << report::EscapeMarkup(series.name) << "</text>\n";
  }
  if (!chart.marks.empty()) {
    double x, y;
    position(x, y);
    svg << "<path d=\"" << Diamond(x + 14, y - 4, 6) << "\" fill=\"#bbb\" stroke=\"#111\""
        << " stroke-width=\"1.2\"/>\n<text x=\"" << Num(x + 34) << "\" y=\"" << Num(y) << "\">"
        << report::EscapeMarkup(chart.mark_label) << "</text>\n";
  }
  svg << "</g>\n";
  const int rows = (entry + per_row - 1) / per_row;
  return rows * kLegendRow;
}

}  // namespace

std::vector<double> NiceTicks(double low, double high, int target, bool whole_numbers) {
  if (high < low) std::swap(low, high);
  if (high == low) {
    const double pad = low == 0.0 ? 1.0 : std::abs(low) * 0.1;
    low -= pad;
    high += pad;
  }
  const double step = NiceStep((high - low) / std::max(target, 1), whole_numbers);
  const double first = std::floor(low / step + 1e-9) * step;
  std::vector<double> ticks;
  for (int i = 0;; ++i) {
    const double tick = first + i * step;
    ticks.push_back(std::abs(tick) < step * 1e-9 ? 0.0 : tick);
    if (tick >= high - step * 1e-9) break;
  }
  if (ticks.size() < 2) ticks.push_back(ticks.back() + step);
  return ticks;
}

std::string LineChartSvg(const LineChart& chart) {
  const std::vector<double> x_ticks =
      chart.x.empty() ? std::vector<double>{0.0, 1.0}
                      : NiceTicks(chart.x.front(), chart.x.back(),
                                  std::clamp(static_cast<int>(chart.x.size()) - 1, 1, 13), true);
  const auto [y_low, y_high] = YRange(chart);
  const std::vector<double> y_ticks = NiceTicks(y_low, y_high, 6, chart.whole_numbers);
  const int digits = std::max(TickDigits(y_ticks) + 1, chart.whole_numbers ? 0 : 3);
  const Scale xs{x_ticks.front(), x_ticks.back(), kPlotLeft + 10, kPlotRight - 10};
  const Scale ys{y_ticks.front(), y_ticks.back(), kPlotBottom, kPlotTop};

  std::ostringstream body;
  Axes(body, chart, x_ticks, y_ticks, xs, ys);
  Lines(body, chart, xs, ys, chart.whole_numbers ? 0 : digits);
  Marks(body, chart, xs, ys, chart.whole_numbers ? 0 : digits);
  const double height = kLegendTop + Legend(body, chart) + 6;

  std::ostringstream svg;
  svg << "<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(kWidth)
      << "\" height=\"" << Num(height) << "\" viewBox=\"0 0 " << Num(kWidth) << " " << Num(height)
      << "\" font-family=\"DejaVu Sans, Arial, sans-serif\" role=\"img\">\n"
      << "<title>" << report::EscapeMarkup(chart.title) << "</title>\n"
      << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n"
      << "<text x=\"" << Num(kPlotLeft) << "\" y=\"24\" font-size=\"15\" font-weight=\"bold\">"
      << report::EscapeMarkup(chart.title) << "</text>\n"
      << body.str() << "</svg>\n";
  return svg.str();
}

}  // namespace millplan::compare
