#include "engine/optimiser_runners.h"

#include "bandsaw/band_job.h"
#include "radial/radial_job.h"

namespace millplan {

JobRunner RunnerFor(Method method, SearchEngine engine) {
  const bool fast = engine == SearchEngine::kFast;
  if (method == Method::kBand) return fast ? JobRunner(RunBandJob) : JobRunner(RunBandJobReference);
  return fast ? JobRunner(RunRadialJob) : JobRunner(RunRadialJobReference);
}

}  // namespace millplan
