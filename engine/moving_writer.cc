#include "engine/moving_writer.h"

#include <SQLiteCpp/Transaction.h>

#include <limits>
#include <stdexcept>

#include "engine/run_preparation.h"
#include "launch/cutting_database.h"

namespace millplan {

class MovingTableWriter::Phase : public OutputPhase {
 public:
  explicit Phase(MovingTableWriter& writer)
      : writer_(writer),
        lock_(writer.output_guard_),
        // Immediate: the write lock is taken (or waited for) before the first row.
        transaction_(writer.context_.database->connection(), SQLite::TransactionBehavior::IMMEDIATE),
        first_nn_(writer.last_nn_) {}

  ~Phase() override {
    // Rolled back: the numbers handed out in this phase are free again.
    if (!committed_) writer_.last_nn_ = first_nn_;
  }

  void WriteMovingRow(int32_t nn_mov, int32_t d_main, int32_t topx, int32_t leftx, bool turn,
                      int32_t vers) override {
    if (writer_.last_nn_ == std::numeric_limits<int32_t>::max()) {
      // The run's bound keeps this from happening; numbers never wrap round.
      throw DataError("table moving: row numbers would pass " +
                      std::to_string(writer_.last_nn_));
    }
    MovingRow row;
    row.nn = writer_.last_nn_ + 1;
    row.nn_task = writer_.context_.task.nn_task;
    row.nn_mov = nn_mov;
    row.d_main = d_main;
    row.topx = topx;
    row.leftx = leftx;
    row.turn = turn;
    row.vers = vers;
    writer_.insert_->Insert(row);
    writer_.last_nn_ = row.nn;
  }

  void Commit() override {
    transaction_.commit();
    committed_ = true;
  }

 private:
  MovingTableWriter& writer_;
  std::lock_guard<std::mutex> lock_;
  SQLite::Transaction transaction_;  // rolls back in its destructor unless committed
  const int32_t first_nn_;
  bool committed_ = false;
};

MovingTableWriter::MovingTableWriter(TaskContext& context) : context_(context) {
  if (!context_.database) throw std::logic_error("MovingTableWriter needs a database");
}

void MovingTableWriter::PrepareMoving() {
  std::lock_guard<std::mutex> lock(output_guard_);
  CuttingDatabase& db = *context_.database;
  const int32_t highest = db.ReadHighestMovingNn();
  if (const std::optional<std::string> why = RowNumberShortage(highest, MostRunRows(context_))) {
    throw DataError(*why);  // before the task's earlier rows are deleted
  }
  last_nn_ = highest;
  db.DeleteTaskMoving(context_.task.nn_task);
  insert_ = std::make_unique<MovingInsert>(db.connection());
}

std::unique_ptr<OutputPhase> MovingTableWriter::BeginOutput() {
  if (!insert_) throw std::logic_error("PrepareMoving must run before the workers write");
  return std::make_unique<Phase>(*this);
}

}  // namespace millplan
