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
  // The radial method keeps the "maximum number of options" minus 1 in the context.
  int32_t depth_offset;
};

const ProgramVariant& BandVariant();
const ProgramVariant& RadialVariant();

// The context's `depth` for a stored "maximum number of options".
inline int32_t ContextDepth(const ProgramVariant& variant, int32_t stored_depth) {
  // Saturates at the lowest int rather than wrapping round to the highest.
  if (stored_depth < INT32_MIN + variant.depth_offset) return INT32_MIN;
  return stored_depth - variant.depth_offset;
}

}  // namespace millplan
