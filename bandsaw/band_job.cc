#include "bandsaw/band_job.h"

#include <memory>

#include "bandsaw/band_optimizer.h"

namespace millplan {

JobOutcome RunBandJob(const TaskContext& context, const DiameterJob& job, int32_t slot,
                      RowWriter& writer) {
  auto optimizer = std::make_unique<BandOptimizer>();
  optimizer->Init();
  optimizer->kerf = context.w_cutt;
  optimizer->job = &job;
  optimizer->slot = slot;
  optimizer->context = &context;
  optimizer->Prepare();
  optimizer->Run(writer);
  return JobOutcome::kDone;
}

}  // namespace millplan
