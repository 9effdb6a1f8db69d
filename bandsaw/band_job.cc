#include "bandsaw/band_job.h"

#include <memory>

#include "bandsaw/band_optimizer.h"

namespace millplan {
namespace {

JobOutcome RunWithEngine(BandEngine engine, const TaskContext& context, const DiameterJob& job,
                         int32_t slot, RowWriter& writer) {
  auto optimizer = std::make_unique<BandOptimizer>();
  optimizer->Init();
  optimizer->engine = engine;
  optimizer->kerf = context.w_cutt;
  optimizer->job = &job;
  optimizer->slot = slot;
  optimizer->context = &context;
  optimizer->Prepare();
  optimizer->Run(writer);
  return JobOutcome::kDone;
}

}  // namespace

JobOutcome RunBandJob(const TaskContext& context, const DiameterJob& job, int32_t slot,
                      RowWriter& writer) {
  return RunWithEngine(BandEngine::kFast, context, job, slot, writer);
}

JobOutcome RunBandJobReference(const TaskContext& context, const DiameterJob& job, int32_t slot,
                               RowWriter& writer) {
  return RunWithEngine(BandEngine::kReference, context, job, slot, writer);
}

}  // namespace millplan
