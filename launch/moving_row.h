// One row of table `moving`: one board of one option of one diameter.
#pragma once

#include <cstdint>

namespace millplan {

// One board of one option, as written to `moving` (positions in half-millimetres).
struct MovingRow {
  int32_t nn = 0;  // given by the writer
  int32_t nn_task = 0;  // given by the writer
  int32_t nn_mov = 0;
  int32_t d_main = 0;
  int32_t topx = 0;
  int32_t leftx = 0;
  bool turn = false;
  int32_t vers = 0;

  friend bool operator==(const MovingRow&, const MovingRow&) = default;
};

}  // namespace millplan
