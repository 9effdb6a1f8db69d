#include "bandsaw/band_job.h"

#include <memory>

#include "bandsaw/band_optimizer.h"

namespace millplan {
namespace {

JobResult RunWithEngine(BandEngine engine, const DiameterTask& task) {
  auto optimizer = std::make_unique<BandOptimizer>(task, engine);
  optimizer->Prepare();
  return optimizer->Run();
}

}  // namespace

JobResult RunBandJob(const DiameterTask& task) { return RunWithEngine(BandEngine::kFast, task); }

JobResult RunBandJobReference(const DiameterTask& task) {
  return RunWithEngine(BandEngine::kReference, task);
}

}  // namespace millplan
