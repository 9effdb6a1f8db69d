#include "report/drawing_parts.h"

#include <algorithm>
#include <vector>

#include "report/text_format.h"

namespace millplan::report {
namespace {

constexpr double kTitleFont = 7.0;
constexpr double kScaleBar = 100.0;  // mm of the section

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

// A short line in the style of a log outline, then its text.
void OutlineKey(std::ostream& svg, double x, double y, const char* dashes,
                const std::string& text) {
  svg << "<path d=\"M " << SvgNumber(x) << " " << SvgNumber(y - 1.5) << " h 12\" stroke=\""
      << kLogStroke << "\" stroke-width=\"0.8\"" << dashes << "/>\n";
  SvgText(svg, x + 15, y, kTextFont, text);
}

// Counted over findings of every kind, so that a new kind of finding shows
// without a change here; the index lists each finding.
std::string FindingSummary(const std::vector<Finding>& findings, const char* flagged) {
  const size_t boards = FlaggedRows(findings).size();
  return "check: " + std::to_string(findings.size()) + " finding(s) on " + std::to_string(boards) +
         " board(s), " + flagged;
}

}  // namespace

std::string SvgNumber(double v) { return Millimetres(v); }

std::string FillOf(const SizePalette& palette, int32_t nn_mov) {
  const auto fill = palette.find(nn_mov);
  return fill == palette.end() ? "#dddddd" : fill->second;
}

std::string SizeText(const SizeItem& size, const char* separator) {
  return std::to_string(size.h) + separator + std::to_string(size.w) + separator +
         std::to_string(size.l);
}

void SvgText(std::ostream& svg, double x, double y, double font, const std::string& text,
             const std::string& extra) {
  svg << "<text x=\"" << SvgNumber(x) << "\" y=\"" << SvgNumber(y) << "\" font-size=\""
      << SvgNumber(font) << "\"" << extra << ">" << text << "</text>\n";
}

void OpenDrawing(std::ostream& svg, const DrawingFrame& frame, const std::string& title) {
  svg << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\""
      << SvgNumber(frame.width * kPixelsPerMm) << "\" height=\""
      << SvgNumber(frame.height * kPixelsPerMm) << "\" viewBox=\"" << SvgNumber(frame.left) << " "
      << SvgNumber(frame.top) << " " << SvgNumber(frame.width) << " " << SvgNumber(frame.height)
      << "\" font-family=\"DejaVu Sans, Arial, sans-serif\">\n"
      << "<title>" << EscapeMarkup(title) << "</title>\n"
      << "<rect class=\"paper\" x=\"" << SvgNumber(frame.left) << "\" y=\"" << SvgNumber(frame.top)
      << "\" width=\"" << SvgNumber(frame.width) << "\" height=\"" << SvgNumber(frame.height)
      << "\" fill=\"#ffffff\"/>\n";
}

std::string DrawingTitle(Method method, const DiameterJob& job, int32_t vers,
                         const std::string& view) {
  return std::string(method == Method::kBand ? "Band saw" : "Radial method") + ", Ø " +
         std::to_string(job.d_main) + " mm, option vers " + std::to_string(vers) +
         (view.empty() ? "" : ", " + view);
}

void DrawingHeader(std::ostream& svg, double left, double top, const std::string& title,
                   const OptionMeasures& m) {
  SvgText(svg, left, top + 9.0, kTitleFont, EscapeMarkup(title), " font-weight=\"bold\"");
  SvgText(svg, left, top + 18.0, kTextFont,
          "value " + Fixed(m.value, 3) + " (price × m³) · " + std::to_string(m.board_count) +
              " boards · " + Fixed(m.board_volume, 4) + " m³ of " + Fixed(m.log_volume, 4) +
              " m³ · yield " + Fixed(100.0 * m.yield, 1) + " %");
}

double DrawingLegend(std::ostream& svg, double left, double y, const DiameterJob& job,
                     const OptionReport& report, const SizePalette& palette,
                     const LegendKeys& keys) {
  OutlineKey(svg, left, y, "", "large end Ø " + std::to_string(job.d_ext) + " mm (d_ext)");
  y += kLegendLineStep;
  OutlineKey(svg, left, y, " stroke-dasharray=\"4 3\"",
             "small end Ø " + std::to_string(job.sapwood_diameter) + " mm (sapwood), log " +
                 std::to_string(job.l) + " mm");
  y += kLegendLineStep;
  if (keys.core && job.core_diameter > 0) {
    OutlineKey(svg, left, y, " stroke-dasharray=\"1 1.5\"",
               "core Ø " + std::to_string(job.core_diameter) + " mm");
    y += kLegendLineStep;
  }
  for (const SizeUse& use : SizesUsed(report.option)) {
    svg << "<rect class=\"swatch\" x=\"" << SvgNumber(left) << "\" y=\"" << SvgNumber(y - 4.5)
        << "\" width=\"12\" height=\"5\" stroke=\"" << kBoardStroke
        << "\" stroke-width=\"0.35\" fill=\"" << FillOf(palette, use.size.nn) << "\"/>\n";
    SvgText(svg, left + 15, y, kTextFont,
            SizeText(use.size, " × ") + " mm, price " + Fixed(use.size.stoim, 2) +
                " per m³: " + std::to_string(use.count) + (use.count == 1 ? " board" : " boards"));
    y += kLegendLineStep;
  }
  const double bar = kScaleBar * keys.scale_units_per_mm;
  svg << "<path class=\"scale-bar\" d=\"M " << SvgNumber(left) << " " << SvgNumber(y - 3)
      << " v 3 h " << SvgNumber(bar) << " v -3 M " << SvgNumber(left + bar / 2) << " "
      << SvgNumber(y - 1.5) << " v 1.5"
      << "\" fill=\"none\" stroke=\"" << kBoardStroke << "\" stroke-width=\"0.5\"/>\n";
  SvgText(svg, left + bar + 3, y, kTextFont, SvgNumber(kScaleBar) + " mm");
  y += kLegendLineStep;
  if (!report.findings.empty()) {
    SvgText(svg, left, y, kTextFont, FindingSummary(report.findings, keys.flagged),
            std::string(" fill=\"") + kFlagStroke + "\"");
    y += kLegendLineStep;
  }
  return y;
}

}  // namespace millplan::report
