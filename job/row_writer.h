// The interface through which a diameter's result rows are delivered.
//
// The run opens one output phase per diameter with BeginOutput() once the
// optimiser has returned the diameter's rows (WriteJobRows): the phase holds
// the output guard, so the rows of one diameter are never interleaved with
// another's and carry consecutive `nn`. Rows land only when the phase is
// committed; a phase destroyed without Commit() (an error in the middle of a
// diameter) leaves none of its rows behind. The guard is released when the
// phase object is destroyed, on every way out.
#pragma once

#include <cstdint>
#include <memory>

#include "launch/moving_row.h"

namespace millplan {

class OutputPhase {
 public:
  virtual ~OutputPhase() = default;
  // Numbers the row from the running `last_nn` and writes it (positions and
  // d_main in half-millimetres, as MovingRow holds them).
  virtual void WriteMovingRow(int32_t nn_mov, int32_t d_main, int32_t topx, int32_t leftx,
                              bool turn, int32_t vers) = 0;
  // Makes every row of the phase permanent.
  virtual void Commit() = 0;
};

class RowWriter {
 public:
  virtual ~RowWriter() = default;
  // Waits for the output guard and opens an output phase.
  virtual std::unique_ptr<OutputPhase> BeginOutput() = 0;
};

}  // namespace millplan
