// The optimiser each program's workers run.
#pragma once

#include "launch/program_variant.h"
#include "ui/job_runner.h"

namespace millplan {

// The band-saw optimiser for Method::kBand, the radial one for Method::kRadial.
JobRunner RunnerFor(Method method);

}  // namespace millplan
