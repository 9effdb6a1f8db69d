// Virtual logs of a class for a mill without a scanner: shaped logs drawn,
// seeded, from stated distributions of taper, ovality and sweep, so that its
// patterns can be tried on typical logs. The draws use a 64-bit Mersenne
// Twister and the generator's own uniform and normal transforms, so that a
// seed gives the same logs on every platform.
//
// Per log of class d_main and the task's length: the small end's mean
// diameter uniform in [d_main, d_main + 10); the taper normal (at least
// least_taper), straight from the top to the butt; the ovality (major -
// minor) / major the absolute value of a normal, the same along the log, the
// major axis at a uniform angle turning along the log by a normal amount per
// metre; the bow (the centre's farthest distance from the axis, at the
// middle, a parabola between the ends) the absolute value of a normal per
// metre of length, in a uniform direction. Sections every section_step_mm
// and at both ends.
#pragma once

#include <cstdint>
#include <vector>

#include "shaped/log_shape.h"

namespace millplan::shaped {

struct LogDistributions {
  double taper_mean_mm_per_m = 8.4;
  double taper_sd_mm_per_m = 3.0;
  double least_taper_mm_per_m = 2.0;
  double ovality_sd = 0.04;  // of (major - minor) / major
  double most_ovality = 0.2;
  double angle_turn_sd_deg_per_m = 10.0;  // the major axis turning along the log
  double bow_sd_mm_per_m = 3.0;
  double section_step_mm = 1000.0;
};

// `count` logs of class `d_main` (mm), `length_mm` long; ids "G<d_main>-<i>".
std::vector<ShapedLog> GenerateLogs(int32_t d_main, int32_t count, double length_mm, uint64_t seed,
                                    const LogDistributions& distributions = {});

}  // namespace millplan::shaped
