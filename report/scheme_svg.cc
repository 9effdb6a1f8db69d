#include "report/scheme_svg.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "report/drawing_parts.h"
#include "report/text_format.h"

namespace millplan::report {
namespace {

// The log axis is the origin of the SVG user space; SVG's y runs downward,
// so a section point (x, y) is drawn at (x, -y).
constexpr double kMaxLabelFont = 7.0;
constexpr double kMinLabelFont = 2.5;

// Code points, not bytes: the labels hold multiplication signs.
size_t TextLength(const std::string& text) {
  return std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

// How far from the axis the drawing must reach: the circles and every board.
double DrawingRadius(const DiameterJob& job, const SchemeOption& option) {
  double radius = std::max({job.d_ext, job.sapwood_diameter, job.core_diameter}) / 2.0;
  for (const PlacedBoard& board : option.boards) {
    const BoardRect& r = board.rect;
    radius = std::max({radius, std::abs(r.x0), std::abs(r.x1), std::abs(r.y0), std::abs(r.y1)});
  }
  return radius;
}

void Circles(std::ostream& svg, const DiameterJob& job) {
  svg << "<circle class=\"large-end\" cx=\"0\" cy=\"0\" r=\"" << SvgNumber(job.d_ext / 2.0)
      << "\" fill=\"#f6e7c8\" stroke=\"" << kLogStroke << "\" stroke-width=\"0.8\"/>\n";
  if (job.core_diameter > 0) {
    svg << "<circle cx=\"0\" cy=\"0\" r=\"" << SvgNumber(job.core_diameter / 2.0)
        << "\" fill=\"#e2c79f\"/>\n";
  }
  svg << "<path d=\"M " << SvgNumber(-job.d_ext / 2.0) << " 0 H " << SvgNumber(job.d_ext / 2.0)
      << " M 0 " << SvgNumber(-job.d_ext / 2.0) << " V " << SvgNumber(job.d_ext / 2.0)
      << "\" stroke=\"#b89a74\" stroke-width=\"0.3\" stroke-dasharray=\"6 2 1 2\"/>\n";
}

// Drawn over the boards, so that boards crossing them show it, and under the labels.
void CircleOutlines(std::ostream& svg, const DiameterJob& job) {
  svg << "<circle class=\"small-end\" cx=\"0\" cy=\"0\" r=\""
      << SvgNumber(job.sapwood_diameter / 2.0) << "\" fill=\"none\" stroke=\"" << kLogStroke
      << "\" stroke-width=\"0.6\" stroke-dasharray=\"4 3\"/>\n";
  if (job.core_diameter > 0) {
    svg << "<circle class=\"core\" cx=\"0\" cy=\"0\" r=\"" << SvgNumber(job.core_diameter / 2.0)
        << "\" fill=\"none\" stroke=\"" << kLogStroke
        << "\" stroke-width=\"0.6\" stroke-dasharray=\"1 1.5\"/>\n";
  }
}

// The size along the board's longer side, as large as fits, or nothing.
void BoardLabel(std::ostream& svg, const PlacedBoard& board) {
  const BoardRect& r = board.rect;
  const double across = r.x1 - r.x0;
  const double up = r.y1 - r.y0;
  const std::string text = SizeText(board.size, "×");
  const double along = std::max(across, up);
  const double font =
      std::min({0.6 * std::min(across, up), along / (0.62 * static_cast<double>(TextLength(text))),
                kMaxLabelFont});
  if (font < kMinLabelFont) return;
  const double cx = (r.x0 + r.x1) / 2.0;
  const double cy = -(r.y0 + r.y1) / 2.0;
  std::string extra = " text-anchor=\"middle\" dy=\"0.35em\"";
  if (up > across)
    extra += " transform=\"rotate(-90 " + SvgNumber(cx) + " " + SvgNumber(cy) + ")\"";
  SvgText(svg, cx, cy, font, text, extra);
}

void Boards(std::ostream& svg, const SchemeOption& option, const std::vector<Finding>& findings,
            const SizePalette& palette) {
  const std::set<int32_t> flagged = FlaggedRows(findings);
  for (const PlacedBoard& board : option.boards) {
    const BoardRect& r = board.rect;
    const bool bad = flagged.count(board.row.nn) > 0;
    svg << "<rect class=\"board\" data-nn=\"" << board.row.nn << "\" x=\"" << SvgNumber(r.x0)
        << "\" y=\"" << SvgNumber(-r.y1) << "\" width=\"" << SvgNumber(r.x1 - r.x0)
        << "\" height=\"" << SvgNumber(r.y1 - r.y0) << "\" fill=\""
        << FillOf(palette, board.size.nn) << "\" fill-opacity=\"0.85\" stroke=\""
        << (bad ? kFlagStroke : kBoardStroke) << "\" stroke-width=\"" << (bad ? "1.2" : "0.35")
        << "\"><title>row " << board.row.nn << ": " << SizeText(board.size, " × ") << " mm, x "
        << SvgNumber(r.x0) << " to " << SvgNumber(r.x1) << ", y " << SvgNumber(r.y0) << " to "
        << SvgNumber(r.y1) << "</title></rect>\n";
  }
}

}  // namespace

std::string SchemeSvg(Method method, const DiameterJob& job, const OptionReport& report,
                      const SizePalette& palette) {
  const double radius = DrawingRadius(job, report.option) + kDrawingMargin;
  const double half_width = std::max(radius, kDrawingMinWidth / 2.0);
  const double left = -half_width + kDrawingMargin / 2.0;
  const double top = -radius - kHeaderHeight;

  // The legend is written first into its own stream to learn its height.
  std::ostringstream legend;
  const double bottom = DrawingLegend(legend, left, radius + kLegendLineStep, job, report, palette,
                                      {.core = true, .flagged = "outlined in red"}) +
                        2.0;
  const std::string title = DrawingTitle(method, job, report.option.vers, "");
  std::ostringstream svg;
  OpenDrawing(svg, {-half_width, top, 2.0 * half_width, bottom - top}, title);
  DrawingHeader(svg, left, top, title, report.measures);
  Circles(svg, job);
  Boards(svg, report.option, report.findings, palette);
  CircleOutlines(svg, job);
  for (const PlacedBoard& board : report.option.boards) BoardLabel(svg, board);
  svg << legend.str() << "</svg>\n";
  return svg.str();
}

}  // namespace millplan::report
