// The pieces both drawings of an option share, the end view and the 3-D view:
// the document frame, the header, the legend (log outlines, sizes with their
// colours and board counts, the 100 mm scale bar, the check's summary) and the
// board colours. Both are written in the same user units, one unit a
// millimetre of the end view, so that texts and keys look alike side by side.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "report/task_report.h"

namespace millplan::report {

// One user unit of a drawing is this many pixels, in every drawing, so the
// drawings of a task compare at a glance.
constexpr double kPixelsPerMm = 2.0;

// Layout of a drawing, in user units.
constexpr double kDrawingMargin = 12.0;
constexpr double kDrawingMinWidth = 250.0;  // room for the title and the legend on small logs
constexpr double kHeaderHeight = 24.0;
constexpr double kLegendLineStep = 7.5;
constexpr double kTextFont = 5.0;

// Strokes of the log's outlines and of boards the geometric check finds.
constexpr char kLogStroke[] = "#8b5a2b";
constexpr char kFlagStroke[] = "#d00000";
constexpr char kBoardStroke[] = "#333333";

// A number of the drawing's coordinates: "12", "-3.5".
std::string SvgNumber(double v);

// The fill of a size (`nn_mov`) in every drawing of the task; grey for a size
// without a colour.
std::string FillOf(const SizePalette& palette, int32_t nn_mov);

// "25×100×3000" with the separator given.
std::string SizeText(const SizeItem& size, const char* separator);

// A text element; `extra` holds further attributes, starting with a space.
void SvgText(std::ostream& svg, double x, double y, double font, const std::string& text,
             const std::string& extra = "");

// The region of user space a drawing covers.
struct DrawingFrame {
  double left = 0.0;
  double top = 0.0;
  double width = 0.0;
  double height = 0.0;
};

// The XML prolog, the <svg> element sized at kPixelsPerMm, its title and a
// white paper; the caller closes the element with "</svg>\n".
void OpenDrawing(std::ostream& svg, const DrawingFrame& frame, const std::string& title);

// "Band saw, Ø 300 mm, option vers 0" followed by `view` when it is not empty.
std::string DrawingTitle(Method method, const DiameterJob& job, int32_t vers,
                         const std::string& view);

// The bold title and, under it, the option's value, boards, volumes and
// yield, from `top` down over kHeaderHeight.
void DrawingHeader(std::ostream& svg, double left, double top, const std::string& title,
                   const OptionMeasures& measures);

// What the legend shows besides the sizes and the scale bar.
struct LegendKeys {
  bool core = true;                 // the core's outline, when the log has one
  const char* flagged = "";         // how boards with findings look: "outlined in red"
  double scale_units_per_mm = 1.0;  // how long a millimetre of the section is drawn
};

// The legend rows from y down: the log's outlines, the option's sizes with
// their colours and counts, a 100 mm scale bar and, when the check found
// anything, its summary. Returns the y below the last row.
double DrawingLegend(std::ostream& svg, double left, double y, const DiameterJob& job,
                     const OptionReport& report, const SizePalette& palette,
                     const LegendKeys& keys);

}  // namespace millplan::report
