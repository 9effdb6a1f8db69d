// A millstock.db with hand-written result rows, for the report's tests: task
// 1 holds a clean band-saw scheme, task 2 one with an overlapping pair and a
// board out of the log, task 3 a clean radial scheme. Every task has the sizes
// 25x100x3000 (price 1.0), 32x150x4000 (1.2), 50x200x4000 (1.5), log length
// 4000, and the diameters 200 (d_ext 232) and 300 (d_ext 340, sapwood 280,
// core 60).
#pragma once

#include <cstdint>
#include <string>

#include "tests/support/temp_database.h"

namespace millplan::testing {

class SchemeFixture {
 public:
  static constexpr int kCleanBand = 1;
  static constexpr int kFaultyBand = 2;
  static constexpr int kCleanRadial = 3;

  SchemeFixture();

  TempDatabase& database() { return database_; }
  std::string path() const { return database_.path(); }

  // `nn` of the task's `mov` row of this size.
  int32_t SizeNn(int nn_task, int h, int w, int l);
  // Appends a row to `moving`; d_main in mm (stored doubled); returns its `nn`.
  int32_t AddRow(int nn_task, int32_t nn_mov, int d_main, int topx, int leftx, bool turn, int vers);
  // Rows of `moving` of the task.
  int CountRows(int nn_task);

 private:
  TempDatabase database_;
};

}  // namespace millplan::testing
