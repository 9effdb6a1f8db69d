// The text the operator is shown when the radial search of a diameter needs
// too many stacks (JobOutcome::kCombinationLimit): every front end words that
// stop alike, so the message lives beside the outcome it names.
#pragma once

#include <cstdint>
#include <string>

namespace millplan {

// The message shown when the stopping diameter is d_main (mm).
std::string CombinationLimitMessage(int32_t d_main);

}  // namespace millplan
