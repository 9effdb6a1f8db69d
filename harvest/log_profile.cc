#include "harvest/log_profile.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace millplan::harvest {
namespace {

// One place of a log where its diameters are measured.
struct Place {
  double z_mm = 0.0;
  std::optional<double> ob, ub;
};

// ub/ob at the places the log gives ub, along the log.
std::vector<ProfilePoint> BarkRatios(const YardLog& log) {
  const LogDiameters& d = log.diameters;
  const Place places[] = {{0.0, d.butt_ob, d.butt_ub},
                          {log.length_mm / 2.0, d.mid_ob, d.mid_ub},
                          {log.length_mm, d.top_ob, d.top_ub}};
  std::vector<ProfilePoint> ratios;
  for (const Place& place : places) {
    if (!place.ub) continue;
    const std::optional<double> ob = place.ob ? place.ob : DiameterAt(log.profile, place.z_mm);
    // Bark never adds to a diameter: a ub above its ob is taken as no bark.
    if (ob && *ob > 0.0) ratios.push_back({place.z_mm, std::min(1.0, *place.ub / *ob)});
  }
  return ratios;
}

void TakeBarkOff(YardLog& log) {
  const std::vector<ProfilePoint> ratios = BarkRatios(log);
  if (ratios.empty()) {
    log.lacks.push_back("an under-bark diameter, to take the bark off its profile");
    return;
  }
  for (ProfilePoint& point : log.profile) {
    const double z = std::clamp(point.z_mm, ratios.front().z_mm, ratios.back().z_mm);
    point.d_mm *= DiameterAt(ratios, z).value();
  }
  log.profile_over_bark = false;
}

}  // namespace

std::optional<double> DiameterAt(const std::vector<ProfilePoint>& profile, double z_mm) {
  if (profile.empty() || z_mm < profile.front().z_mm || z_mm > profile.back().z_mm) {
    return std::nullopt;
  }
  const auto above =
      std::lower_bound(profile.begin(), profile.end(), z_mm,
                       [](const ProfilePoint& point, double at) { return point.z_mm < at; });
  if (above->z_mm == z_mm || above == profile.begin()) return above->d_mm;
  const ProfilePoint& below = *(above - 1);
  const double share = (z_mm - below.z_mm) / (above->z_mm - below.z_mm);
  return below.d_mm + share * (above->d_mm - below.d_mm);
}

void TakeLogProfile(YardLog& log, const std::vector<ProfilePoint>& stem, bool over_bark,
                    double start_mm) {
  if (stem.empty()) {
    log.lacks.push_back("a profile");
    return;
  }
  const double end = start_mm + log.length_mm;
  std::vector<ProfilePoint> own;
  if (const auto at = DiameterAt(stem, start_mm)) own.push_back({0.0, *at});
  for (const ProfilePoint& point : stem) {
    if (point.z_mm > start_mm && point.z_mm < end)
      own.push_back({point.z_mm - start_mm, point.d_mm});
  }
  if (const auto at = DiameterAt(stem, end)) own.push_back({log.length_mm, *at});
  if (own.size() < 2 || own.front().z_mm > 0.0 || own.back().z_mm < log.length_mm) {
    const double covered =
        std::max(0.0, std::min(end, stem.back().z_mm) - std::max(start_mm, stem.front().z_mm));
    log.lacks.push_back("a profile over its whole length (the stem's covers " +
                        std::to_string(std::lround(covered)) + " mm of it)");
    return;
  }
  log.profile = std::move(own);
  log.profile_over_bark = over_bark;
  if (over_bark) TakeBarkOff(log);
}

}  // namespace millplan::harvest
