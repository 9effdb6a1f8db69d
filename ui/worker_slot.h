// One of the processor_count places for a running diameter worker. The window
// makes the table, all zero, when it is first activated; the run scheduler
// fills and frees the slots.
#pragma once

#include <cstdint>

namespace millplan {

struct WorkerSlot {
  int32_t busy = 0;         // 1 while a worker runs in the slot
  int32_t d_main = 0;       // diameter being computed; 0 once its worker has finished
  int32_t label_index = 0;  // the diameter's progress label
  int32_t entry_index = 0;  // the diameter's place in the run's list
};

}  // namespace millplan
