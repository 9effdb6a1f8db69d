#include "yard/real_log.h"

#include <algorithm>
#include <limits>

#include "report/geometry_check.h"

namespace millplan::yard {
namespace {

using harvest::ProfilePoint;

// The task's taper for its class, mm per mm of length: d_ext to d_main.
double TaskTaper(const DiameterJob& job) {
  return job.l > 0 ? static_cast<double>(job.d_ext - job.d_main) / job.l : 0.0;
}

// The straight line through a and b, at z.
double Through(const ProfilePoint& a, const ProfilePoint& b, double z) {
  return a.d_mm + (b.d_mm - a.d_mm) * (z - a.z_mm) / (b.z_mm - a.z_mm);
}

// A frustum through the under-bark diameters given; the top must be there.
std::vector<ProfilePoint> SectionsOfDiameters(const harvest::YardLog& log, const DiameterJob& job) {
  const double length = log.length_mm;
  const harvest::LogDiameters& d = log.diameters;
  const double top = *harvest::SmallEndUnderBark(log);
  const ProfilePoint top_point{length, top};
  std::vector<ProfilePoint> sections;
  if (d.butt_ub) {
    sections.push_back({0.0, *d.butt_ub});
  } else if (d.mid_ub) {
    sections.push_back({0.0, Through({length / 2.0, *d.mid_ub}, top_point, 0.0)});
  } else {
    sections.push_back({0.0, top + TaskTaper(job) * length});
  }
  if (d.mid_ub) sections.push_back({length / 2.0, *d.mid_ub});
  sections.push_back(top_point);
  return sections;
}

}  // namespace

RealLog::RealLog(const harvest::YardLog& log, const DiameterJob& job)
    : length_mm_(log.length_mm), job_(job) {
  sections_ =
      !log.profile.empty() && !log.profile_over_bark ? log.profile : SectionsOfDiameters(log, job);
}

double RealLog::SectionAt(double z) const {
  if (z <= sections_.front().z_mm) return sections_.front().d_mm;
  if (z >= sections_.back().z_mm) return sections_.back().d_mm;
  const auto above =
      std::lower_bound(sections_.begin(), sections_.end(), z,
                       [](const ProfilePoint& point, double at) { return point.z_mm < at; });
  if (above->z_mm == z) return above->d_mm;
  return Through(*(above - 1), *above, z);
}

double RealLog::UsableDiameter(double z) const {
  const double allowance = job_.d_main - job_.sapwood_diameter;
  const double share = job_.l > 0 ? std::clamp(z / job_.l, 0.0, 1.0) : 1.0;
  return SectionAt(z) - allowance * share;
}

std::vector<double> RealLog::TurningPoints(double z_end) const {
  std::vector<double> points{0.0, z_end};
  for (const ProfilePoint& point : sections_) {
    if (point.z_mm > 0.0 && point.z_mm < z_end) points.push_back(point.z_mm);
  }
  if (job_.l > 0 && job_.l < z_end) points.push_back(job_.l);
  return points;
}

// The usable diameter is straight between turning points, so its least value
// and its least margin over the task's (also straight) lie at one of them.
double RealLog::NarrowestUsable(double z_end) const {
  double narrowest = std::numeric_limits<double>::infinity();
  for (const double z : TurningPoints(z_end)) narrowest = std::min(narrowest, UsableDiameter(z));
  return narrowest;
}

bool RealLog::AtLeastTheTasksLog(double z_end) const {
  for (const double z : TurningPoints(z_end)) {
    if (UsableDiameter(z) < 2.0 * report::SectionRadius(job_, z) - 1e-9) return false;
  }
  return true;
}

}  // namespace millplan::yard
