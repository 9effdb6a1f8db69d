#include "shaped/log_shape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace millplan::shaped {
namespace {

double Between(double a, double b, double share) { return a + (b - a) * share; }

// The axis angle of b nearest to a's: the major axis is the same line
// turned half a turn.
double NearestAxisAngle(double a, double b) {
  double turned = b;
  while (turned - a > std::numbers::pi / 2.0) turned -= std::numbers::pi;
  while (a - turned > std::numbers::pi / 2.0) turned += std::numbers::pi;
  return turned;
}

}  // namespace

Ellipse ShapedLog::SectionAt(double z) const {
  if (z <= sections.front().z_mm) return sections.front().under_bark;
  if (z >= sections.back().z_mm) return sections.back().under_bark;
  const auto above =
      std::lower_bound(sections.begin(), sections.end(), z,
                       [](const ShapeSection& section, double at) { return section.z_mm < at; });
  if (above->z_mm == z) return above->under_bark;
  const ShapeSection& below = *(above - 1);
  const double share = (z - below.z_mm) / (above->z_mm - below.z_mm);
  const Ellipse& a = below.under_bark;
  const Ellipse& b = above->under_bark;
  return {Between(a.major_mm, b.major_mm, share), Between(a.minor_mm, b.minor_mm, share),
          Between(a.angle_rad, NearestAxisAngle(a.angle_rad, b.angle_rad), share),
          Between(a.x_mm, b.x_mm, share), Between(a.y_mm, b.y_mm, share)};
}

double ShapedLog::bow_mm() const {
  double bow = 0.0;
  for (const ShapeSection& section : sections) {
    bow = std::max(bow, std::hypot(section.under_bark.x_mm, section.under_bark.y_mm));
  }
  return bow;
}

double ShapedLog::bow_angle_rad() const {
  double bow = 0.0;
  double angle = 0.0;
  for (const ShapeSection& section : sections) {
    const double off = std::hypot(section.under_bark.x_mm, section.under_bark.y_mm);
    if (off > bow) {
      bow = off;
      angle = std::atan2(section.under_bark.y_mm, section.under_bark.x_mm);
    }
  }
  return angle;
}

void CentreOnAxis(ShapedLog& log) {
  const Ellipse first = log.sections.front().under_bark;
  const Ellipse last = log.sections.back().under_bark;
  const double length = log.sections.back().z_mm - log.sections.front().z_mm;
  for (ShapeSection& section : log.sections) {
    const double share = length > 0.0 ? (section.z_mm - log.sections.front().z_mm) / length : 0.0;
    section.under_bark.x_mm -= Between(first.x_mm, last.x_mm, share);
    section.under_bark.y_mm -= Between(first.y_mm, last.y_mm, share);
  }
}

Ellipse EllipseOfOutline(const std::vector<OutlinePoint>& points) {
  const double n = static_cast<double>(points.size());
  double mx = 0.0;
  double my = 0.0;
  for (const OutlinePoint& p : points) {
    mx += p.x_mm;
    my += p.y_mm;
  }
  mx /= n;
  my /= n;
  double sxx = 0.0;
  double syy = 0.0;
  double sxy = 0.0;
  for (const OutlinePoint& p : points) {
    sxx += (p.x_mm - mx) * (p.x_mm - mx);
    syy += (p.y_mm - my) * (p.y_mm - my);
    sxy += (p.x_mm - mx) * (p.y_mm - my);
  }
  sxx /= n;
  syy /= n;
  sxy /= n;
  // Points evenly spaced in the parameter of an ellipse of semi-axes a, b
  // have the moments a^2 / 2 and b^2 / 2 along its axes.
  const double mean = (sxx + syy) / 2.0;
  const double half_gap = std::hypot((sxx - syy) / 2.0, sxy);
  const double large = mean + half_gap;
  const double small = std::max(0.0, mean - half_gap);
  Ellipse ellipse;
  ellipse.major_mm = 2.0 * std::sqrt(2.0 * large);
  ellipse.minor_mm = 2.0 * std::sqrt(2.0 * small);
  ellipse.angle_rad = 0.5 * std::atan2(2.0 * sxy, sxx - syy);
  ellipse.x_mm = mx;
  ellipse.y_mm = my;
  return ellipse;
}

}  // namespace millplan::shaped
