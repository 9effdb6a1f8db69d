// The optimiser each program's workers run.
#pragma once

#include "job/job_runner.h"
#include "launch/program_variant.h"

namespace millplan {

// The band-saw optimiser for Method::kBand, the radial one for Method::kRadial.
JobRunner RunnerFor(Method method);

}  // namespace millplan
