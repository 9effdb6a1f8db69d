#include "radial/radial_job.h"

namespace millplan {

JobOutcome RunRadialJob(const TaskContext& context, const DiameterJob& job, int32_t slot,
                        RowWriter& writer) {
  RadialCounters ignored;
  return RunRadialJobCounted(RadialEngine::kFast, context, job, slot, writer, ignored);
}

JobOutcome RunRadialJobReference(const TaskContext& context, const DiameterJob& job,
                                 int32_t slot, RowWriter& writer) {
  RadialCounters ignored;
  return RunRadialJobCounted(RadialEngine::kReference, context, job, slot, writer, ignored);
}

JobOutcome RunRadialJobCounted(RadialEngine engine, const TaskContext& context,
                               const DiameterJob& job, int32_t slot, RowWriter& writer,
                               RadialCounters& counters) {
  const bool fast = engine == RadialEngine::kFast;
  RadialOptimizer optimizer;
  optimizer.Init();
  optimizer.set_kerf(context.w_cutt);
  optimizer.set_job(job);
  optimizer.set_slot(slot);
  optimizer.set_context(context);
  // The fast engine keeps only the count vectors it meets; the reference
  // allocates room for the whole combination limit up front.
  optimizer.set_vector_rows_on_demand(fast);
  optimizer.Prepare();
  if (fast) {
    optimizer.EnumerateLayersFast();
  } else {
    optimizer.EnumerateLayers();
  }
  if (optimizer.combination_limit_reached()) {
    counters = optimizer.counters();
    return JobOutcome::kCombinationLimit;
  }
  if (fast) {
    optimizer.SearchPairsFast();
  } else {
    optimizer.SearchPairs();
  }
  counters = optimizer.counters();

  const std::unique_ptr<OutputPhase> phase = writer.BeginOutput();
  int32_t vers = 0;
  for (int32_t ring_slot :
       RingSlotsNewestFirst(optimizer.ring_wrapped(), optimizer.ring_next(), optimizer.depth())) {
    optimizer.EmitOption(vers++, ring_slot, *phase);
  }
  phase->Commit();
  return JobOutcome::kDone;
}

std::vector<int32_t> RingSlotsNewestFirst(bool ring_wrapped, int32_t ring_next, int32_t depth) {
  std::vector<int32_t> slots;
  if (ring_wrapped) {
    const int32_t newest = ring_next == 0 ? depth : ring_next - 1;
    for (int32_t s = newest; s >= 0; --s) slots.push_back(s);
    for (int32_t s = depth; s > newest; --s) slots.push_back(s);
  } else {
    for (int32_t s = ring_next - 1; s >= 0; --s) slots.push_back(s);
  }
  return slots;
}

}  // namespace millplan
