#include "shaped/shaped_sawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "report/geometry_check.h"

namespace millplan::shaped {
namespace {

constexpr double kRadPerDeg = std::numbers::pi / 180.0;

// The share of the task's allowance taken off at z, as on the round log.
double AllowanceAt(const DiameterJob& job, double z) {
  const double allowance = job.d_main - job.sapwood_diameter;
  const double share = job.l > 0 ? std::clamp(z / job.l, 0.0, 1.0) : 1.0;
  return allowance * share;
}

PlacedLog::Form FormOf(const Ellipse& e, double z) {
  // The rows' half millimetre on both semi-axes: a circle's radius plus 0.5.
  const double ra = std::max(e.major_mm / 2.0 + report::kRowTolerance, 1e-9);
  const double rb = std::max(e.minor_mm / 2.0 + report::kRowTolerance, 1e-9);
  const double c = std::cos(e.angle_rad);
  const double s = std::sin(e.angle_rad);
  const double ia = 1.0 / (ra * ra);
  const double ib = 1.0 / (rb * rb);
  return {z, e.x_mm, e.y_mm, c * c * ia + s * s * ib, 2.0 * c * s * (ia - ib),
          s * s * ia + c * c * ib};
}

}  // namespace

double HornsDownTurn(const ShapedLog& log) {
  // The bow turned to +y: a turn of pi/2 less its own angle.
  return log.bow_mm() > 0.0 ? std::numbers::pi / 2.0 - log.bow_angle_rad() : 0.0;
}

Ellipse UsableInSawFrame(const ShapedLog& log, const DiameterJob& job, const Placement& placement,
                         double z) {
  const double turn = HornsDownTurn(log) + placement.turn_deg * kRadPerDeg;
  const double c = std::cos(turn);
  const double s = std::sin(turn);
  Ellipse e = log.SectionAt(z);
  const double allowance = AllowanceAt(job, z);
  const double x = e.x_mm;
  const double y = e.y_mm;
  e.major_mm -= allowance;
  e.minor_mm -= allowance;
  e.angle_rad += turn;
  e.x_mm = c * x - s * y - placement.shift_x_mm;
  e.y_mm = s * x + c * y - placement.shift_y_mm;
  return e;
}

PlacedLog::PlacedLog(const ShapedLog& log, const DiameterJob& job, const Placement& placement)
    : log_(log), job_(job), placement_(placement) {
  for (const ShapeSection& section : log.sections) {
    forms_.push_back(FormOf(UsableInSawFrame(log, job, placement, section.z_mm), section.z_mm));
  }
  // The allowance turns at the task's length: the usable section is
  // straight only on either side of it.
  if (job.l > 0 && job.l < log.length_mm) {
    const Form at_l = FormOf(UsableInSawFrame(log, job, placement, job.l), job.l);
    forms_.insert(std::upper_bound(forms_.begin(), forms_.end(), at_l.z_mm,
                                   [](double z, const Form& form) { return z < form.z_mm; }),
                  at_l);
  }
  const Ellipse middle = UsableInSawFrame(log, job, placement, log.length_mm / 2.0);
  centre_x_ = middle.x_mm;
  centre_y_ = middle.y_mm;
}

PlacedLog::Form PlacedLog::FormAt(double z) const {
  for (const Form& end : ends_) {
    if (end.z_mm == z) return end;
  }
  ends_.push_back(FormOf(UsableInSawFrame(log_, job_, placement_, z), z));
  return ends_.back();
}

bool PlacedLog::Within(const Form& f, const report::BoardRect& rect) const {
  const double xs[2] = {rect.x0 - f.x, rect.x1 - f.x};
  const double ys[2] = {rect.y0 - f.y, rect.y1 - f.y};
  for (const double dx : xs) {
    for (const double dy : ys) {
      if (f.a * dx * dx + f.b * dx * dy + f.c * dy * dy > 1.0) return false;
    }
  }
  return true;
}

bool PlacedLog::Holds(const report::BoardRect& rect, double length) const {
  if (length > log_.length_mm) return false;
  bool at_end = false;
  for (const Form& form : forms_) {
    if (form.z_mm > length) break;
    at_end = form.z_mm == length;
    if (!Within(form, rect)) return false;
  }
  return at_end || Within(FormAt(length), rect);
}

yard::RecoveredOption SawOnShapedLog(const report::SchemeOption& option, const PlacedLog& log,
                                     const yard::SizeList& sizes) {
  return yard::SawOnLog(option, log, sizes);
}

}  // namespace millplan::shaped
