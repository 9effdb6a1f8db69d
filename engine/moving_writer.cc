#include "engine/moving_writer.h"

#include <SQLiteCpp/Transaction.h>

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "engine/run_preparation.h"
#include "launch/cutting_database.h"

namespace millplan {
namespace {

// A row as the run's first would be: numbered after the highest, of the
// task's first size, at the start diameter (half-millimetres), best option.
MovingRow FirstRowOf(const TaskContext& context, int32_t highest_nn) {
  MovingRow row;
  row.nn = highest_nn + 1;  // RowNumberShortage keeps it within 32 bits
  row.nn_task = context.task.nn_task;
  row.nn_mov = context.sizes.empty() ? 0 : context.sizes.front().nn;
  row.d_main =
      static_cast<int32_t>(std::clamp<int64_t>(int64_t{context.d_start} * 2, 0, INT32_MAX));
  return row;
}

// Inserts the row and takes it back: a NOT NULL column of the host's that the
// run leaves empty, a CHECK or a trigger that refuses it, fails here.
void TryFirstRow(SQLite::Database& connection, MovingInsert& insert, const MovingRow& row) {
  connection.exec("savepoint moving_first_row");
  try {
    insert.Insert(row);
  } catch (const SQLite::Exception& error) {
    connection.exec("rollback to moving_first_row");
    connection.exec("release moving_first_row");
    throw DataError(std::string("table moving refuses the run's rows: ") + error.what() +
                    "; nothing was deleted or written");
  }
  connection.exec("rollback to moving_first_row");
  connection.exec("release moving_first_row");
}

}  // namespace

class MovingTableWriter::Phase : public OutputPhase {
 public:
  explicit Phase(MovingTableWriter& writer)
      : writer_(writer),
        lock_(writer.output_guard_),
        // Immediate: the write lock is taken (or waited for) before the first row.
        transaction_(writer.context_.database->connection(),
                     SQLite::TransactionBehavior::IMMEDIATE),
        first_nn_(writer.last_nn_) {}

  ~Phase() override {
    // Rolled back: the numbers handed out in this phase are free again.
    if (!committed_) writer_.last_nn_ = first_nn_;
  }

  void WriteMovingRow(int32_t nn_mov, int32_t d_main, int32_t topx, int32_t leftx, bool turn,
                      int32_t vers) override {
    if (writer_.last_nn_ == std::numeric_limits<int32_t>::max()) {
      // The run's bound keeps this from happening; numbers never wrap round.
      throw DataError("table moving: row numbers would pass " + std::to_string(writer_.last_nn_));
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
    const int32_t written = writer_.last_nn_ - first_nn_;
    if (writer_.record_ && written > 0) {
      // The record grows with the rows, in their transaction: both land or neither.
      AddRecordedRows(writer_.context_.database->connection(), writer_.context_.task.nn_task,
                      writer_.last_nn_, written);
    }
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

MovingTableWriter::MovingTableWriter(TaskContext& context, std::optional<RunRecord> record)
    : context_(context), record_(std::move(record)) {
  if (!context_.database) throw std::logic_error("MovingTableWriter needs a database");
}

void MovingTableWriter::PrepareMoving() { ClearTaskRows(true); }

void MovingTableWriter::CheckMoving() { ClearTaskRows(false); }

void MovingTableWriter::ClearTaskRows(bool keep) {
  std::lock_guard<std::mutex> lock(output_guard_);
  CuttingDatabase& db = *context_.database;
  SQLite::Database& connection = db.connection();
  // Immediate: no other writer can add rows between the highest nn and the delete.
  SQLite::Transaction transaction(connection, SQLite::TransactionBehavior::IMMEDIATE);
  const int32_t highest = db.ReadHighestMovingNn();
  if (const std::optional<std::string> why = RowNumberShortage(highest, MostRunRows(context_))) {
    throw DataError(*why);
  }
  std::unique_ptr<MovingInsert> insert;
  try {
    insert = std::make_unique<MovingInsert>(connection);  // every column written must exist
  } catch (const SQLite::Exception& error) {
    throw DataError(std::string("table moving cannot take the run's rows: ") + error.what() +
                    "; nothing was deleted or written");
  }
  // The check leaves the delete out: on a large table it costs as much as the
  // rest of a short run, and the INSERT prepared already names every column.
  if (keep) db.DeleteTaskMoving(context_.task.nn_task);
  TryFirstRow(connection, *insert, FirstRowOf(context_, highest));
  if (record_) {
    record_->after_nn = highest;
    StartRunRecord(connection, *record_);
  }
  if (!keep) return;  // rolled back by the transaction's destructor
  transaction.commit();
  last_nn_ = highest;
  insert_ = std::move(insert);
}

std::unique_ptr<OutputPhase> MovingTableWriter::BeginOutput() {
  if (!insert_) throw std::logic_error("PrepareMoving must run before the workers write");
  return std::make_unique<Phase>(*this);
}

}  // namespace millplan
