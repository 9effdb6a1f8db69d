// The 3-D view of one option as a standalone SVG document: the log as the
// cone frustum the optimisers model (large end `d_ext`, small end the sapwood
// diameter, the task's length), every board as a box of its own length laid
// from the large end at its written position, in its size's colour.
//
// The view is a fixed oblique parallel projection: the large end faces the
// viewer in true shape, as in the end view, and the log's length recedes up
// and to the right, so the small end lies behind. The log is cut away: its far
// half-shell and its small end are drawn from the inside, lit, with the
// outline of the whole frustum over them. Faces are lit by a fixed light and
// hidden surfaces are removed by painting far to near. Boards some finding of
// the geometric check names are red. A ruler along the log marks the length
// and a bar in the legend the section's scale.
//
// Boards, and only they, are groups of class "board" carrying the row's `nn`
// in "data-nn", in painting order; each visible face is a polygon of class
// "face" and of "front", "top", "right", "bottom", "left" or "back".
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/board_placement.h"
#include "report/task_report.h"

namespace millplan::report {

// A point of the log, mm: x rightward and y upward in the section (as in
// the end view), z along the axis from the large end toward the small end.
struct Point3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// A point of the drawing in SVG user units: x rightward, y downward.
struct Point2 {
  double x = 0.0;
  double y = 0.0;

  friend bool operator==(const Point2&, const Point2&) = default;
};

// An oblique parallel projection: a point at depth z is drawn where the
// section point (x + depth_x z, y + depth_y z) is, at `scale` user units per
// millimetre.
struct ObliqueView {
  double scale = 1.0;
  double depth_x = 0.0;
  double depth_y = 0.0;
};

// The view of every 3-D drawing: half a user unit (one pixel) per mm; a metre
// of log recedes 120 mm right and 35 mm up, an eighth of its length.
constexpr ObliqueView kLogView{0.5, 0.12, 0.035};

Point2 Project(const ObliqueView& view, const Point3& point);

// The order to paint boxes standing on the large end with these sections:
// every box before each box that can hide part of it. For boards that do not
// overlap such an order always exists; boards that do (a fault the check
// reports) are ordered far to near by their centres.
std::vector<size_t> PaintOrder(const ObliqueView& view, const std::vector<BoardRect>& sections);

std::string LogView3dSvg(Method method, const DiameterJob& job, const OptionReport& option,
                         const SizePalette& palette);

}  // namespace millplan::report
