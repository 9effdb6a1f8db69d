// Fuzz target: the database content read at launch. The input becomes task 1
// (its row of `tasks`, up to six sizes, up to three diameters) and the settings
// row, each column now and then hostile; the task then goes through the launch
// checks and, when it passes, a bounded run of both optimisers. Then a record
// of the run that wrote the task's rows (table millplan_runs) and a few rows,
// as hostile, are judged: whatever they hold, what is said of them is short
// and printable.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_message.h"
#include "launch/run_record.h"

namespace millplan::fuzz {
namespace {

void Bind(SQLite::Statement& statement, int index, const CellValue& value) {
  if (std::holds_alternative<int64_t>(value)) {
    statement.bind(index, static_cast<int64_t>(std::get<int64_t>(value)));
  } else if (std::holds_alternative<double>(value)) {
    statement.bind(index, std::get<double>(value));
  } else if (std::holds_alternative<std::string>(value)) {
    statement.bind(index, std::get<std::string>(value));
  } else {
    statement.bind(index);
  }
}

void Insert(SQLite::Database& db, const char* sql, std::initializer_list<CellValue> values) {
  SQLite::Statement statement(db, sql);
  int index = 1;
  for (const CellValue& value : values) Bind(statement, index++, value);
  statement.exec();
}

void WriteTask(ByteReader& in, const std::string& path) {
  SQLite::Database db(path, SQLite::OPEN_READWRITE);
  SQLite::Transaction transaction(db);
  Insert(db,
         "insert into tasks (nn, l, checked_nuclear, percent_nuclear, checked_zabolon,"
         " percent_zabolon, dh, dw, dl) values (1, ?, ?, ?, ?, ?, ?, ?, ?)",
         {ColumnValue(in, 3000, 6000), ColumnValue(in, 0, 1), ColumnValue(in, 0, 60),
          ColumnValue(in, 0, 1), ColumnValue(in, 50, 100), ColumnValue(in, 0, 5),
          ColumnValue(in, 0, 5), ColumnValue(in, 0, 50)});
  const int sizes = 1 + in.Byte() % 6;
  for (int i = 0; i < sizes; ++i) {
    Insert(db, "insert into mov (nn_task, h, w, l, stoim, q) values (1, ?, ?, ?, ?, ?)",
           {ColumnValue(in, 16, 75), ColumnValue(in, 75, 250), ColumnValue(in, 1000, 6000),
            PriceValue(in), ColumnValue(in, 0, 1)});
  }
  const int diameters = 1 + in.Byte() % 3;
  const int32_t first = 10 * in.Between(10, 25);
  for (int i = 0; i < diameters; ++i) {
    const int32_t d = first + 10 * i;
    Insert(db,
           "insert into circ (nn_task, d_main, d_ext, v, checked_zabolon, mm_zabolon,"
           " checked_nuclear, mm_nuclear) values (1, ?, ?, ?, ?, ?, ?, ?)",
           {ColumnValue(in, d, d), ColumnValue(in, d, d + 60), ColumnValue(in, 0, 1),
            ColumnValue(in, 0, 1), ColumnValue(in, d / 2, d), ColumnValue(in, 0, 1),
            ColumnValue(in, 0, d / 2)});
  }
  db.exec("delete from parameters1");
  Insert(db,
         "insert into parameters1 (d_start, d_fin, depth, w_cutt, lafet, board_center)"
         " values (?, ?, ?, ?, ?, ?)",
         {ColumnValue(in, first, first), ColumnValue(in, first, first + 20), ColumnValue(in, 1, 5),
          ColumnValue(in, 0, 5), ColumnValue(in, 0, 1), ColumnValue(in, 0, 1)});
  transaction.commit();
}

// A record as millplan writes it, or as anyone may have changed it, beside rows of task 1.
void WriteRunRecord(ByteReader& in, const std::string& path) {
  SQLite::Database db(path, SQLite::OPEN_READWRITE);
  if (in.Byte() % 4 == 0) return;  // no record table: bandplan's rows
  db.exec(
      "create table millplan_runs (nn_task integer primary key, method text, variant_flag "
      "integer, w_cutt integer, depth integer, best integer, after_nn integer, last_nn "
      "integer, row_count integer)");
  const uint8_t method = in.Byte();
  const CellValue method_value = method % 3 == 0   ? CellValue(std::string("band"))
                                 : method % 3 == 1 ? CellValue(std::string("radial"))
                                                   : ColumnValue(in, 0, 1);
  Insert(db, "insert into millplan_runs values (1, ?, ?, ?, ?, ?, ?, ?, ?)",
         {method_value, ColumnValue(in, 0, 1), ColumnValue(in, 0, 5), ColumnValue(in, 1, 5),
          ColumnValue(in, 0, 1), ColumnValue(in, 0, 10), ColumnValue(in, 10, 20),
          ColumnValue(in, 0, 10)});
  const int rows = in.Byte() % 8;
  for (int i = 0; i < rows; ++i) {
    Insert(db, "insert into moving (nn, nn_task, nn_mov, d_main) values (?, 1, 1, 400)",
           {ColumnValue(in, 1, 30)});
  }
}

void JudgeRunRecord(const std::string& path) {
  SQLite::Database db(path, SQLite::OPEN_READWRITE);
  const RowsSource source = ReadRowsSource(db, 1);
  for (const Method method : {Method::kBand, Method::kRadial}) {
    const SourceVerdict verdict = JudgeRowsSource(source, 1, method);
    if (verdict.refusal) RequireShortPrintable(*verdict.refusal);
    if (verdict.note) RequireShortPrintable(*verdict.note);
  }
}

}  // namespace
}  // namespace millplan::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace millplan::fuzz;
  ByteReader in(data, size);
  const std::string path = FreshDatabasePath();
  WriteTask(in, path);
  LoadAndRunBounded(path, 1);
  try {
    WriteRunRecord(in, path);
  } catch (const SQLite::Exception&) {
    return 0;  // rows the table refuses (a repeated nn): nothing to judge
  }
  JudgeRunRecord(path);
  return 0;
}
