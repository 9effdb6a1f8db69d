// What tells Bandplan and Spokeplan apart: one small description per program.
// Everything else is one source base.
#pragma once

#include <cstdint>

namespace millplan {

enum class Method { kBand, kRadial };

struct ProgramVariant {
  Method method;
  const char* program_name;    // "Bandplan" or "Spokeplan"
  const char* version_line;    // shown in the window's first about line
  const char* caption_prefix;  // window caption before the task number
};

const ProgramVariant& BandVariant();
const ProgramVariant& RadialVariant();

// The context's `depth` for a "maximum number of options" setting: band saws
// keep the setting, the radial method the setting minus 1.
inline int32_t ContextDepth(Method method, int32_t options) {
  if (method == Method::kBand) return options;
  // Saturates at the lowest int rather than wrapping round to the highest.
  return options == INT32_MIN ? INT32_MIN : options - 1;
}

}  // namespace millplan
