#include "shaped/virtual_logs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "shaped/draws.h"

namespace millplan::shaped {
namespace {

ShapedLog DrawLog(int32_t d_main, double length, const LogDistributions& d, Draws& draws) {
  const double top = draws.Uniform(d_main, d_main + 10.0);
  const double taper =
      std::max(d.least_taper_mm_per_m, draws.Normal(d.taper_mean_mm_per_m, d.taper_sd_mm_per_m));
  const double ovality = std::min(d.most_ovality, std::abs(draws.Normal(0.0, d.ovality_sd)));
  const double angle0 = draws.Uniform(0.0, std::numbers::pi);
  const double turn_per_mm =
      draws.Normal(0.0, d.angle_turn_sd_deg_per_m) * std::numbers::pi / 180.0 / 1000.0;
  const double bow = std::abs(draws.Normal(0.0, d.bow_sd_mm_per_m)) * length / 1000.0;
  const double bow_angle = draws.Uniform(0.0, 2.0 * std::numbers::pi);
  ShapedLog log;
  log.length_mm = length;
  const int steps = std::max(1, static_cast<int>(std::ceil(length / d.section_step_mm)));
  for (int i = 0; i <= steps; ++i) {
    const double z = i == steps ? length : i * d.section_step_mm;
    const double mean = top + taper * (length - z) / 1000.0;
    // Mean (major + minor) / 2 kept: major = 2 mean / (2 - ovality).
    const double major = 2.0 * mean / (2.0 - ovality);
    const double off = 4.0 * bow * z * (length - z) / (length * length);
    log.sections.push_back({z,
                            {major, major * (1.0 - ovality), angle0 + turn_per_mm * z,
                             off * std::cos(bow_angle), off * std::sin(bow_angle)}});
  }
  return log;
}

}  // namespace

std::vector<ShapedLog> GenerateLogs(int32_t d_main, int32_t count, double length_mm, uint64_t seed,
                                    const LogDistributions& distributions) {
  // One stream per class, so that adding a class leaves the others' logs.
  Draws draws(StreamSeed(seed, static_cast<uint64_t>(d_main)));
  std::vector<ShapedLog> logs;
  for (int32_t i = 0; i < count; ++i) {
    ShapedLog log = DrawLog(d_main, length_mm, distributions, draws);
    log.id = "G" + std::to_string(d_main) + "-" + std::to_string(i + 1);
    log.source = "generated, seed " + std::to_string(seed);
    logs.push_back(std::move(log));
  }
  return logs;
}

}  // namespace millplan::shaped
