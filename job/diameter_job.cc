#include "job/diameter_job.h"

namespace millplan {
namespace {

// d x percent / 100 in single precision, truncated toward zero: the host's
// figures depend on it (d 250 at 33 % gives 82, not 82.5 rounded).
int32_t PercentOf(int32_t d, int32_t percent) {
  const float product = static_cast<float>(d) * static_cast<float>(percent) / 100.0f;
  return static_cast<int32_t>(product);
}

}  // namespace

std::optional<DiameterJob> MakeDiameterJob(const TaskContext& context, int32_t d) {
  const CircRow* found = nullptr;
  for (const CircRow& row : context.circ_rows) {
    if (row.d_main != d) continue;
    if (found != nullptr) return std::nullopt;  // two rows for one diameter
    found = &row;
  }
  if (found == nullptr) return std::nullopt;

  DiameterJob job;
  job.d_main = d;
  job.l = context.task.l;
  job.d_ext = found->d_ext;
  job.v = found->v;
  if (found->checked_zabolon) {
    job.sapwood_diameter = found->mm_zabolon;
  } else if (context.task.checked_zabolon) {
    job.sapwood_diameter = PercentOf(d, context.task.percent_zabolon);
  } else {
    job.sapwood_diameter = d;
  }
  if (found->checked_nuclear) {
    job.core_diameter = found->mm_nuclear;
  } else if (context.task.checked_nuclear) {
    job.core_diameter = PercentOf(d, context.task.percent_nuclear);
  } else {
    job.core_diameter = 0;
  }
  return job;
}

}  // namespace millplan
