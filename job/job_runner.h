// How a worker runs the optimiser of its program for one diameter. Each
// optimiser library offers one function of this shape; the scheduler is
// handed the right one by the program, so it depends on neither optimiser.
// The optimiser sees only the diameter's task and returns its rows; the run
// numbers and writes them (WriteJobRows).
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "job/diameter_task.h"
#include "job/row_writer.h"
#include "launch/moving_row.h"

namespace millplan {

enum class JobOutcome {
  kDone,              // the diameter's options were found (possibly none)
  kCombinationLimit,  // radial method: the diameter needs too many stacks; the run must stop
};

// What an optimiser returns for one diameter: its options' rows, best option
// first (`vers` 0, 1, ...), each row's `nn` and `nn_task` left 0 for the
// writer; no rows with kCombinationLimit.
struct JobResult {
  JobOutcome outcome = JobOutcome::kDone;
  std::vector<MovingRow> rows;

  // Adds a row of the next board (positions and d_main in half-millimetres).
  void Add(int32_t nn_mov, int32_t d_main, int32_t topx, int32_t leftx, bool turn, int32_t vers) {
    rows.push_back(MovingRow{0, 0, nn_mov, d_main, topx, leftx, turn, vers});
  }
};

// Runs one diameter to its rows. The optimisers throw nothing of their own.
using JobRunner = std::function<JobResult(const DiameterTask& task)>;

// Writes a kDone result's rows through one output phase of the writer, which
// numbers them, and commits it; with kCombinationLimit opens no phase.
// Returns the result's outcome; errors of the writer pass through.
JobOutcome WriteJobRows(const JobResult& result, RowWriter& writer);

}  // namespace millplan
