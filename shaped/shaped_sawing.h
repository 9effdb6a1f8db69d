// An option sawn on a shaped log lying turned and shifted under the saw. The
// option's plane is the saw's: its boards' rectangles stay where the rows put
// them; the log is turned about its axis by `turn` (from horns down: its bow
// pointing up, +y, so that the log rests on its ends) and the pattern's
// centre lies `shift` from the log's axis. A board is held where its four
// corners lie within the usable section (with the rows' half millimetre) at
// every section over its length and at its end: the rectangle is convex and
// so is the solid between two sections (log_shape.h), so the corners decide.
// With `out_of_core` (the radial method's boards) a board must also keep out
// of the core (log_shape.h) all along its length, as the task's check holds
// it: its nearest point no nearer than the core's outline less the rows'
// half millimetre. The core is tried at each section and at least every
// kCoreStepMm between, and at the board's end.
// Boards that leave it are edged, trimmed or lost by the round yard's rules
// (yard/recovery.h), an edged board laid as near the log's centre at its
// middle as its old width lets it.
#pragma once

#include <vector>

#include "job/diameter_job.h"
#include "report/task_schemes.h"
#include "shaped/log_shape.h"
#include "yard/recovery.h"

namespace millplan::shaped {

struct Placement {
  double turn_deg = 0.0;    // from horns down; 180 is horns up
  double shift_x_mm = 0.0;  // the pattern's centre from the log's axis
  double shift_y_mm = 0.0;

  friend bool operator==(const Placement&, const Placement&) = default;
};

// The log's usable sections in the saw's frame, ready to hold boards. Built
// once per placement and sawn with every option.
class PlacedLog final : public yard::LogSolid {
 public:
  // `job` is the log's class: its allowance and the task's length.
  PlacedLog(const ShapedLog& log, const DiameterJob& job, const Placement& placement,
            bool out_of_core = false);

  bool Holds(const report::BoardRect& rect, double length_mm) const override;
  double Centre(bool along_x) const override { return along_x ? centre_x_ : centre_y_; }

  // A section as a quadratic form: a point (x, y) of the saw's frame lies
  // within it where a dx² + b dx dy + c dy² <= 1, d = (x, y) - centre.
  struct Form {
    double z_mm = 0.0;
    double x = 0.0;
    double y = 0.0;
    double a = 0.0;
    double b = 0.0;
    double c = 0.0;
  };
  // The core's ellipse: its centre, its major axis' direction and its
  // semi-axes less the rows' half millimetre.
  struct Core {
    double z_mm = 0.0;
    double x = 0.0;
    double y = 0.0;
    double cos = 1.0;
    double sin = 0.0;
    double a = 0.0;
    double b = 0.0;
  };

 private:
  Core CoreAt(double z_mm) const;
  static bool IntoCore(const Core& core, const report::BoardRect& rect);
  Form FormAt(double z_mm) const;
  bool Within(const Form& form, const report::BoardRect& rect) const;

  const ShapedLog& log_;
  DiameterJob job_;
  double cos_ = 1.0;
  double sin_ = 0.0;
  Placement placement_;
  double centre_x_ = 0.0;
  double centre_y_ = 0.0;
  std::vector<Form> forms_;  // at the sections and at the task's length
  // The forms at board ends between sections, as asked for.
  mutable std::vector<Form> ends_;
  std::vector<Core> cores_;  // empty unless boards keep out of the core
};

// The core is tried at least this often along the log, mm.
inline constexpr double kCoreStepMm = 250.0;

// The log's usable ellipse at z in the saw's frame: the section less the
// allowance, turned and shifted as `placement` puts it.
Ellipse UsableInSawFrame(const ShapedLog& log, const DiameterJob& job, const Placement& placement,
                         double z_mm);

// The core at z in the saw's frame: an ellipse of the section's shape about
// its centre whose mean diameter is the class's core diameter, so that on a
// round straight log it is the task's own core.
Ellipse CoreInSawFrame(const ShapedLog& log, const DiameterJob& job, const Placement& placement,
                       double z_mm);

// The log's turn from horns down to the log's own frame, rad: the angle the
// log is turned by at a placement's turn 0.
double HornsDownTurn(const ShapedLog& log);

yard::RecoveredOption SawOnShapedLog(const report::SchemeOption& option, const PlacedLog& log,
                                     const yard::SizeList& sizes);

}  // namespace millplan::shaped
