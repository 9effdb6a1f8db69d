// The optimiser each program's workers run.
#pragma once

#include "job/job_runner.h"
#include "launch/program_variant.h"

namespace millplan {

// Which search runs a diameter. Both give the same rows; the straightforward
// one is kept as the yardstick the fast one is tested against.
enum class SearchEngine { kFast, kReference };

// The band-saw optimiser for Method::kBand, the radial one for Method::kRadial.
JobRunner RunnerFor(Method method, SearchEngine engine = SearchEngine::kFast);

}  // namespace millplan
