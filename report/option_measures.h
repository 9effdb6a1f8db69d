// The figures a technologist compares options by: value, boards, board volume
// and volume yield.
#pragma once

#include <cstdint>

#include "job/diameter_job.h"
#include "launch/task_context.h"
#include "report/task_schemes.h"

namespace millplan::report {

struct OptionMeasures {
  // Price-weighted volume: the sum over the boards of
  // stoim x (h + dh) x (w + dw) x (l + dl), in price x m³. This is what both
  // optimisers maximise, before their own scale factors and price rounding.
  double value = 0.0;
  int32_t board_count = 0;
  // Sum of h x w x l over the boards, m³, without allowances.
  double board_volume = 0.0;
  // The log as a frustum of the task's length, m³ (LogVolume).
  double log_volume = 0.0;
  // board_volume / log_volume; 0 when the log has no volume.
  double yield = 0.0;
};

// The log of a job as the optimisers model it: a cone frustum of length `l`
// between the large end (`d_ext`) and the sapwood circle at the small end,
// pi l / 12 (D² + D d + d²), in m³.
double LogVolume(const DiameterJob& job);

// The list value of one board: its price per m³ times its volume with the
// task's allowances dh, dw, dl, in m³.
double BoardValue(const SizeItem& size, const TaskRow& task);

// The measures of one option; `task` supplies the allowances dh, dw, dl.
OptionMeasures MeasureOption(const SchemeOption& option, const DiameterJob& job,
                             const TaskRow& task);

}  // namespace millplan::report
