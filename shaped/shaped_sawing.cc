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
  return {
      z, e.x_mm, e.y_mm, c * c * ia + s * s * ib, 2.0 * c * s * (ia - ib), s * s * ia + c * c * ib};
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

Ellipse CoreInSawFrame(const ShapedLog& log, const DiameterJob& job, const Placement& placement,
                       double z) {
  DiameterJob outline = job;
  outline.sapwood_diameter = outline.d_main;  // no allowance
  Ellipse core = UsableInSawFrame(log, outline, placement, z);
  const double scale =
      core.mean_diameter_mm() > 0.0 ? job.core_diameter / core.mean_diameter_mm() : 0.0;
  core.major_mm *= scale;
  core.minor_mm *= scale;
  return core;
}

PlacedLog::Core PlacedLog::CoreAt(double z) const {
  const Ellipse e = CoreInSawFrame(log_, job_, placement_, z);
  return {z,
          e.x_mm,
          e.y_mm,
          std::cos(e.angle_rad),
          std::sin(e.angle_rad),
          e.major_mm / 2.0 - report::kRowTolerance,
          e.minor_mm / 2.0 - report::kRowTolerance};
}

// Into the core where the rectangle, in the core's own axes scaled to a unit
// circle (a parallelogram there), comes nearer its centre than 1: it holds
// the centre, or one of its edges passes within 1 of it.
bool PlacedLog::IntoCore(const Core& core, const report::BoardRect& rect) {
  if (core.a <= 0.0 || core.b <= 0.0) return false;
  const double xs[4] = {rect.x0, rect.x1, rect.x1, rect.x0};
  const double ys[4] = {rect.y0, rect.y0, rect.y1, rect.y1};
  double u[4];
  double v[4];
  for (int i = 0; i < 4; ++i) {
    const double dx = xs[i] - core.x;
    const double dy = ys[i] - core.y;
    u[i] = (dx * core.cos + dy * core.sin) / core.a;
    v[i] = (-dx * core.sin + dy * core.cos) / core.b;
  }
  bool all_left = true;
  bool all_right = true;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4;
    const double eu = u[j] - u[i];
    const double ev = v[j] - v[i];
    const double cross = eu * (-v[i]) - ev * (-u[i]);
    all_left = all_left && cross >= 0.0;
    all_right = all_right && cross <= 0.0;
    const double length2 = eu * eu + ev * ev;
    const double t = length2 > 0.0 ? std::clamp(-(u[i] * eu + v[i] * ev) / length2, 0.0, 1.0) : 0.0;
    const double nu = u[i] + t * eu;
    const double nv = v[i] + t * ev;
    if (nu * nu + nv * nv < 1.0) return true;
  }
  return all_left || all_right;
}

PlacedLog::PlacedLog(const ShapedLog& log, const DiameterJob& job, const Placement& placement,
                     bool out_of_core)
    : log_(log), job_(job), placement_(placement) {
  if (out_of_core && job.core_diameter > 0) {
    for (size_t i = 0; i < log.sections.size(); ++i) {
      const double z0 = log.sections[i].z_mm;
      cores_.push_back(CoreAt(z0));
      if (i + 1 == log.sections.size()) break;
      const double z1 = log.sections[i + 1].z_mm;
      const int steps = static_cast<int>(std::ceil((z1 - z0) / kCoreStepMm));
      for (int k = 1; k < steps; ++k) cores_.push_back(CoreAt(z0 + (z1 - z0) * k / steps));
    }
  }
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
  if (!cores_.empty()) {
    for (const Core& core : cores_) {
      if (core.z_mm > length) break;
      if (IntoCore(core, rect)) return false;
    }
    if (IntoCore(CoreAt(length), rect)) return false;
  }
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
