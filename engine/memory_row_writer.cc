#include "engine/memory_row_writer.h"

#include <algorithm>
#include <tuple>

namespace millplan {

class MemoryRowWriter::Phase : public OutputPhase {
 public:
  explicit Phase(MemoryRowWriter& writer) : writer_(writer), lock_(writer.output_guard_) {}

  void WriteMovingRow(int32_t nn_mov, int32_t d_main, int32_t topx, int32_t leftx, bool turn,
                      int32_t vers) override {
    MovingRow row{++next_nn_offset_ + writer_.last_nn_,
                  writer_.nn_task_,
                  nn_mov,
                  d_main,
                  topx,
                  leftx,
                  turn,
                  vers};
    pending_.push_back(row);
  }

  void Commit() override {
    writer_.rows_.insert(writer_.rows_.end(), pending_.begin(), pending_.end());
    writer_.last_nn_ += next_nn_offset_;
    pending_.clear();
    next_nn_offset_ = 0;
  }

 private:
  MemoryRowWriter& writer_;
  std::lock_guard<std::mutex> lock_;
  std::vector<MovingRow> pending_;
  int32_t next_nn_offset_ = 0;
};

std::unique_ptr<OutputPhase> MemoryRowWriter::BeginOutput() {
  return std::make_unique<Phase>(*this);
}

std::vector<MovingRow> MemoryRowWriter::rows_by_diameter() const {
  std::vector<MovingRow> sorted = rows_;
  std::sort(sorted.begin(), sorted.end(), [](const MovingRow& a, const MovingRow& b) {
    return std::tie(a.d_main, a.vers, a.nn) < std::tie(b.d_main, b.vers, b.nn);
  });
  return sorted;
}

}  // namespace millplan
