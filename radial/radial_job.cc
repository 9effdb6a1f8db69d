#include "radial/radial_job.h"

namespace millplan {

JobResult RunRadialJob(const DiameterTask& task) {
  RadialCounters ignored;
  return RunRadialJobCounted(RadialEngine::kFast, task, ignored);
}

JobResult RunRadialJobReference(const DiameterTask& task) {
  RadialCounters ignored;
  return RunRadialJobCounted(RadialEngine::kReference, task, ignored);
}

JobResult RunRadialJobCounted(RadialEngine engine, const DiameterTask& task,
                              RadialCounters& counters) {
  const bool fast = engine == RadialEngine::kFast;
  RadialOptimizer optimizer;
  optimizer.Init();
  optimizer.set_input(task);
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
    return JobResult{JobOutcome::kCombinationLimit, {}};
  }
  if (fast) {
    optimizer.SearchPairsFast();
  } else {
    optimizer.SearchPairs();
  }
  counters = optimizer.counters();

  JobResult result;
  int32_t vers = 0;
  for (int32_t ring_slot :
       RingSlotsNewestFirst(optimizer.ring_wrapped(), optimizer.ring_next(), optimizer.depth())) {
    optimizer.EmitOption(vers++, ring_slot, result);
  }
  return result;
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
