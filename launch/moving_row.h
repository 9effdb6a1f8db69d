// One row of table `moving`: one board of one option of one diameter.
#pragma once

#include <cstdint>

namespace millplan {

// One board of one option, as written to `moving`: unlike every other type of
// the task (launch/task_context.h), its lengths are half-millimetres.
struct MovingRow {
  int32_t nn = 0;       // given by the writer
  int32_t nn_task = 0;  // given by the writer
  int32_t nn_mov = 0;
  int32_t d_main = 0;  // the log diameter doubled: half-millimetres
  int32_t topx = 0;    // half-millimetres
  int32_t leftx = 0;   // half-millimetres
  bool turn = false;
  int32_t vers = 0;

  friend bool operator==(const MovingRow&, const MovingRow&) = default;
};

}  // namespace millplan
