#include "report/scheme_svg.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "report/text_format.h"

namespace millplan::report {
namespace {

// Layout of the drawing, mm. The log axis is the origin of the SVG user
// space; SVG's y runs downward, so a section point (x, y) is drawn at (x, -y).
constexpr double kMargin = 12.0;
constexpr double kMinWidth = 250.0;  // room for the title and the legend on small logs
constexpr double kTitleFont = 7.0;
constexpr double kTextFont = 5.0;
constexpr double kLineStep = 7.5;
constexpr double kHeaderHeight = 24.0;
constexpr double kMaxLabelFont = 7.0;
constexpr double kMinLabelFont = 2.5;
constexpr double kScaleBar = 100.0;
constexpr char kLogStroke[] = "#8b5a2b";
constexpr char kFlagStroke[] = "#d00000";

std::string Num(double v) { return Millimetres(v); }

std::string FillOf(const SizePalette& palette, int32_t nn_mov) {
  const auto fill = palette.find(nn_mov);
  return fill == palette.end() ? "#dddddd" : fill->second;
}

// Code points, not bytes: the labels hold multiplication signs.
size_t TextLength(const std::string& text) {
  return std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; });
}

std::string SizeText(const SizeItem& size, const char* sep) {
  return std::to_string(size.h) + sep + std::to_string(size.w) + sep + std::to_string(size.l);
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

struct SizeUse {
  SizeItem size;
  int count = 0;
};

// The sizes of the option with their board counts, by thickness, width, length.
std::vector<SizeUse> SizesUsed(const SchemeOption& option) {
  std::vector<SizeUse> uses;
  for (const PlacedBoard& board : option.boards) {
    auto found = std::find_if(uses.begin(), uses.end(),
                              [&](const SizeUse& u) { return u.size.nn == board.size.nn; });
    if (found == uses.end()) {
      uses.push_back({board.size, 1});
    } else {
      ++found->count;
    }
  }
  std::sort(uses.begin(), uses.end(),
            [](const SizeUse& a, const SizeUse& b) { return SizeBefore(a.size, b.size); });
  return uses;
}

std::set<int32_t> FlaggedRows(const std::vector<Finding>& findings) {
  std::set<int32_t> rows;
  for (const Finding& finding : findings) {
    rows.insert(finding.board.row.nn);
    if (finding.kind == FindingKind::kOverlap) rows.insert(finding.other.row.nn);
  }
  return rows;
}

void Text(std::ostream& svg, double x, double y, double font, const std::string& text,
          const std::string& extra = "") {
  svg << "<text x=\"" << Num(x) << "\" y=\"" << Num(y) << "\" font-size=\"" << Num(font) << "\""
      << extra << ">" << text << "</text>\n";
}

void Circles(std::ostream& svg, const DiameterJob& job) {
  svg << "<circle class=\"large-end\" cx=\"0\" cy=\"0\" r=\"" << Num(job.d_ext / 2.0)
      << "\" fill=\"#f6e7c8\" stroke=\"" << kLogStroke << "\" stroke-width=\"0.8\"/>\n";
  if (job.core_diameter > 0) {
    svg << "<circle cx=\"0\" cy=\"0\" r=\"" << Num(job.core_diameter / 2.0)
        << "\" fill=\"#e2c79f\"/>\n";
  }
  svg << "<path d=\"M " << Num(-job.d_ext / 2.0) << " 0 H " << Num(job.d_ext / 2.0) << " M 0 "
      << Num(-job.d_ext / 2.0) << " V " << Num(job.d_ext / 2.0)
      << "\" stroke=\"#b89a74\" stroke-width=\"0.3\" stroke-dasharray=\"6 2 1 2\"/>\n";
}

// Drawn over the boards, so that boards crossing them show it, and under the labels.
void CircleOutlines(std::ostream& svg, const DiameterJob& job) {
  svg << "<circle class=\"small-end\" cx=\"0\" cy=\"0\" r=\"" << Num(job.sapwood_diameter / 2.0)
      << "\" fill=\"none\" stroke=\"" << kLogStroke
      << "\" stroke-width=\"0.6\" stroke-dasharray=\"4 3\"/>\n";
  if (job.core_diameter > 0) {
    svg << "<circle class=\"core\" cx=\"0\" cy=\"0\" r=\"" << Num(job.core_diameter / 2.0)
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
  if (up > across) extra += " transform=\"rotate(-90 " + Num(cx) + " " + Num(cy) + ")\"";
  Text(svg, cx, cy, font, text, extra);
}

void Boards(std::ostream& svg, const SchemeOption& option, const std::vector<Finding>& findings,
            const SizePalette& palette) {
  const std::set<int32_t> flagged = FlaggedRows(findings);
  for (const PlacedBoard& board : option.boards) {
    const BoardRect& r = board.rect;
    const bool bad = flagged.count(board.row.nn) > 0;
    svg << "<rect class=\"board\" data-nn=\"" << board.row.nn << "\" x=\"" << Num(r.x0) << "\" y=\""
        << Num(-r.y1) << "\" width=\"" << Num(r.x1 - r.x0) << "\" height=\"" << Num(r.y1 - r.y0)
        << "\" fill=\"" << FillOf(palette, board.size.nn) << "\" fill-opacity=\"0.85\" stroke=\""
        << (bad ? kFlagStroke : "#333333") << "\" stroke-width=\"" << (bad ? "1.2" : "0.35")
        << "\"><title>row " << board.row.nn << ": " << SizeText(board.size, " × ") << " mm, x "
        << Num(r.x0) << " to " << Num(r.x1) << ", y " << Num(r.y0) << " to " << Num(r.y1)
        << "</title></rect>\n";
  }
}

// A short line in the style of a circle, then its text.
void CircleKey(std::ostream& svg, double x, double y, const char* dashes, const std::string& text) {
  svg << "<path d=\"M " << Num(x) << " " << Num(y - 1.5) << " h 12\" stroke=\"" << kLogStroke
      << "\" stroke-width=\"0.8\"" << dashes << "/>\n";
  Text(svg, x + 15, y, kTextFont, text);
}

std::string FindingSummary(const std::vector<Finding>& findings) {
  const auto outside = std::count_if(findings.begin(), findings.end(), [](const Finding& f) {
    return f.kind == FindingKind::kOutsideLog;
  });
  const auto overlaps = static_cast<long>(findings.size()) - outside;
  std::string text = "check:";
  if (outside > 0) text += " " + std::to_string(outside) + " board(s) leaving the log";
  if (outside > 0 && overlaps > 0) text += ",";
  if (overlaps > 0) text += " " + std::to_string(overlaps) + " overlapping pair(s)";
  return text + ", outlined in red";
}

// Legend rows from y down; returns the y below the last row.
double Legend(std::ostream& svg, double left, double y, const DiameterJob& job,
              const OptionReport& report, const SizePalette& palette) {
  CircleKey(svg, left, y, "", "large end Ø " + std::to_string(job.d_ext) + " mm (d_ext)");
  y += kLineStep;
  CircleKey(svg, left, y, " stroke-dasharray=\"4 3\"",
            "small end Ø " + std::to_string(job.sapwood_diameter) + " mm (sapwood), log " +
                std::to_string(job.l) + " mm");
  y += kLineStep;
  if (job.core_diameter > 0) {
    CircleKey(svg, left, y, " stroke-dasharray=\"1 1.5\"",
              "core Ø " + std::to_string(job.core_diameter) + " mm");
    y += kLineStep;
  }
  for (const SizeUse& use : SizesUsed(report.option)) {
    svg << "<rect class=\"swatch\" x=\"" << Num(left) << "\" y=\"" << Num(y - 4.5)
        << "\" width=\"12\" height=\"5\" stroke=\"#333333\" stroke-width=\"0.35\" fill=\""
        << FillOf(palette, use.size.nn) << "\"/>\n";
    Text(svg, left + 15, y, kTextFont,
         SizeText(use.size, " × ") + " mm, price " + Fixed(use.size.stoim, 2) + ": " +
             std::to_string(use.count) + (use.count == 1 ? " board" : " boards"));
    y += kLineStep;
  }
  svg << "<path d=\"M " << Num(left) << " " << Num(y - 3) << " v 3 h " << Num(kScaleBar)
      << " v -3 M " << Num(left + kScaleBar / 2) << " " << Num(y - 1.5) << " v 1.5"
      << "\" fill=\"none\" stroke=\"#333333\" stroke-width=\"0.5\"/>\n";
  Text(svg, left + kScaleBar + 3, y, kTextFont, Num(kScaleBar) + " mm");
  y += kLineStep;
  if (!report.findings.empty()) {
    Text(svg, left, y, kTextFont, FindingSummary(report.findings),
         std::string(" fill=\"") + kFlagStroke + "\"");
    y += kLineStep;
  }
  return y;
}

}  // namespace

std::string SchemeSvg(Method method, const DiameterJob& job, const OptionReport& report,
                      const SizePalette& palette) {
  const double radius = DrawingRadius(job, report.option) + kMargin;
  const double half_width = std::max(radius, kMinWidth / 2.0);
  const double left = -half_width + kMargin / 2.0;
  const double top = -radius - kHeaderHeight;

  // The legend is written first into its own stream to learn its height.
  std::ostringstream legend;
  const double bottom = Legend(legend, left, radius + kLineStep, job, report, palette) + 2.0;
  const double width = 2.0 * half_width;
  const double height = bottom - top;

  const OptionMeasures& m = report.measures;
  const std::string title = std::string(method == Method::kBand ? "Band saw" : "Radial method") +
                            ", Ø " + std::to_string(job.d_main) + " mm, option vers " +
                            std::to_string(report.option.vers);
  std::ostringstream svg;
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << Num(width * kPixelsPerMm)
      << "\" height=\"" << Num(height * kPixelsPerMm) << "\" viewBox=\"" << Num(-half_width) << " "
      << Num(top) << " " << Num(width) << " " << Num(height)
      << "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n"
      << "<title>" << title << "</title>\n"
      << "<rect class=\"paper\" x=\"" << Num(-half_width) << "\" y=\"" << Num(top) << "\" width=\""
      << Num(width) << "\" height=\"" << Num(height) << "\" fill=\"#ffffff\"/>\n";
  Text(svg, left, top + 9.0, kTitleFont, title, " font-weight=\"bold\"");
  Text(svg, left, top + 18.0, kTextFont,
       "value " + Fixed(m.value, 3) + " · " + std::to_string(m.board_count) + " boards · " +
           Fixed(m.board_volume, 4) + " m³ of " + Fixed(m.log_volume, 4) + " m³ · yield " +
           Fixed(100.0 * m.yield, 1) + " %");
  Circles(svg, job);
  Boards(svg, report.option, report.findings, palette);
  CircleOutlines(svg, job);
  for (const PlacedBoard& board : report.option.boards) BoardLabel(svg, board);
  svg << legend.str() << "</svg>\n";
  return svg.str();
}

}  // namespace millplan::report
