#include "engine/optimiser_runners.h"

#include "bandsaw/band_job.h"
#include "radial/radial_job.h"

namespace millplan {

JobRunner RunnerFor(Method method) {
  return method == Method::kBand ? JobRunner(RunBandJob) : JobRunner(RunRadialJob);
}

}  // namespace millplan
