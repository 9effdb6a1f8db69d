// A log as a scanner sees it: sections along it, each an ellipse under bark
// (its major and minor diameter, the angle of its major axis) whose centre
// may lie off the straight line between the end centres, which is the log's
// axis (sweep, in any direction). Positions run from the butt (z = 0, the
// large end the boards are laid from) to the top; centres and angles are in
// the log's own frame: x and y across the axis, the angle from x toward y.
//
// Between two sections the log is their hull (the surface straight between
// their outlines): a board's rectangle that lies within both lies within
// every section between them. At a position between sections the log is
// taken as the ellipse with figures straight between its neighbours', which
// that hull holds where the major axes keep their angle.
//
// What a board may use of a section is the section less the task's
// allowance, as on the round log: from nothing at the butt to d_main -
// sapwood at the task's length, off both diameters. The core is an ellipse
// of the section's shape about its centre whose mean diameter is the class's
// core diameter (the task's share of d_main): on a round straight log, the
// task's own core.
#pragma once

#include <string>
#include <vector>

namespace millplan::shaped {

struct Ellipse {
  double major_mm = 0.0;   // diameter
  double minor_mm = 0.0;   // diameter, at most major_mm
  double angle_rad = 0.0;  // of the major axis, from x toward y
  double x_mm = 0.0;       // centre
  double y_mm = 0.0;

  double mean_diameter_mm() const { return (major_mm + minor_mm) / 2.0; }
};

struct ShapeSection {
  double z_mm = 0.0;
  Ellipse under_bark;
};

// A point of an outline as a scanner gives it, mm.
struct OutlinePoint {
  double x_mm = 0.0;
  double y_mm = 0.0;
};

struct ShapedLog {
  std::string id;
  std::string source;  // file and line, or the generator and its seed
  double length_mm = 0.0;
  // At least two, ascending z, the first at 0 and the last at length_mm;
  // centres off the axis through the first and the last.
  std::vector<ShapeSection> sections;

  // The section at z, its figures straight between its neighbours'.
  Ellipse SectionAt(double z_mm) const;
  // The small end's mean diameter, as logs are classed.
  double small_end_mm() const { return sections.back().under_bark.mean_diameter_mm(); }
  // The centre farthest from the axis, mm, and the angle of its direction:
  // the log's bow. 0 for a straight log.
  double bow_mm() const;
  double bow_angle_rad() const;
};

// The sections' centres moved so that the end centres lie on the axis: what
// a scan in the scanner's frame becomes.
void CentreOnAxis(ShapedLog& log);

// The ellipse of an outline by its second moments: exact for a circle and
// for points evenly spaced in the ellipse's parameter. At least 3 points
// that do not lie on one line.
Ellipse EllipseOfOutline(const std::vector<OutlinePoint>& points);

}  // namespace millplan::shaped
