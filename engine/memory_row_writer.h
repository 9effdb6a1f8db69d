// A RowWriter that keeps the rows in memory, numbered as `moving` would number
// them: for tests, benchmarks and anything that wants rows without a database.
#pragma once

#include <mutex>
#include <vector>

#include "job/row_writer.h"

namespace millplan {

class MemoryRowWriter : public RowWriter {
 public:
  explicit MemoryRowWriter(int32_t nn_task = 0, int32_t last_nn = 0)
      : nn_task_(nn_task), last_nn_(last_nn) {}

  std::unique_ptr<OutputPhase> BeginOutput() override;

  // The committed rows in `nn` order. Not to be called while phases are open.
  const std::vector<MovingRow>& rows() const { return rows_; }
  // The same by diameter, option (`vers`) and `nn`: the order a run's rows
  // have whichever worker finished first.
  std::vector<MovingRow> rows_by_diameter() const;

 private:
  class Phase;

  std::mutex output_guard_;
  const int32_t nn_task_;
  int32_t last_nn_;              // guarded by output_guard_
  std::vector<MovingRow> rows_;  // guarded by output_guard_
};

}  // namespace millplan
