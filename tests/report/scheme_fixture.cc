#include "tests/report/scheme_fixture.h"

#include <SQLiteCpp/Statement.h>

namespace millplan::testing {
namespace {

std::string FixtureTaskJson(int nn) {
  return R"({"nn": )" + std::to_string(nn) + R"(, "l": 4000,
    "sizes": [ {"h": 25, "w": 100, "l": 3000, "stoim": 1.0},
               {"h": 32, "w": 150, "l": 4000, "stoim": 1.2},
               {"h": 50, "w": 200, "l": 4000, "stoim": 1.5} ],
    "diameters": [ {"d_main": 200, "d_ext": 232},
                   {"d_main": 300, "d_ext": 340, "mm_zabolon": 280, "mm_nuclear": 60} ],
    "settings": {"d_start": 200, "d_fin": 300, "depth": 3, "w_cutt": 3}})";
}

}  // namespace

SchemeFixture::SchemeFixture() {
  for (int nn : {kCleanBand, kFaultyBand, kCleanRadial}) database_.ImportTask(FixtureTaskJson(nn));

  // A band-saw scheme with kerf 3 as the writers place it. vers 0: a block of
  // two 25x100 boards (width extent 100, thickness extent 53), one side-0
  // board above and below it and one side-1 board right and left of it.
  const int32_t b25 = SizeNn(kCleanBand, 25, 100, 3000);
  AddRow(kCleanBand, b25, 200, 100, -53, true, 0);     // x -26.5..-1.5, y -50..50
  AddRow(kCleanBand, b25, 200, 100, 3, true, 0);       // x 1.5..26.5
  AddRow(kCleanBand, b25, 200, 156, -100, false, 0);   // x -50..50, y 53..78
  AddRow(kCleanBand, b25, 200, -106, -100, false, 0);  // y -78..-53
  AddRow(kCleanBand, b25, 200, 100, 59, true, 0);      // x 29.5..54.5, y -50..50
  AddRow(kCleanBand, b25, 200, 100, -109, true, 0);    // x -54.5..-29.5
  // vers 1: one 32x150 block board; diameter 300: one 50x200 block board.
  AddRow(kCleanBand, SizeNn(kCleanBand, 32, 150, 4000), 200, 150, -32, true, 1);
  AddRow(kCleanBand, SizeNn(kCleanBand, 50, 200, 4000), 300, 200, -50, true, 0);

  // Two 50x200 block boards 5 mm into each other, and a 25x100 side-0 board
  // whose upper edge lies on the 170 mm large-end radius, so its corners stick out.
  const int32_t f50 = SizeNn(kFaultyBand, 50, 200, 4000);
  AddRow(kFaultyBand, f50, 300, 200, -50, true, 0);  // x -25..25, y -100..100
  AddRow(kFaultyBand, f50, 300, 200, 40, true, 0);   // x 20..70
  AddRow(kFaultyBand, SizeNn(kFaultyBand, 25, 100, 3000), 300, 340, -100, false, 0);

  // A radial scheme with kerf 3 and board_center off: one A layer of one
  // 25x100 board at yA = yB = 1.5, then one B layer of the same size at
  // yB = 1.5 starting at x = yA = 29.5, each in the four quadrants.
  const int32_t r25 = SizeNn(kCleanRadial, 25, 100, 3000);
  AddRow(kCleanRadial, r25, 300, 203, 3, true, 0);
  AddRow(kCleanRadial, r25, 300, -3, 3, true, 0);
  AddRow(kCleanRadial, r25, 300, -3, -53, true, 0);
  AddRow(kCleanRadial, r25, 300, 203, -53, true, 0);
  AddRow(kCleanRadial, r25, 300, 53, 59, false, 0);
  AddRow(kCleanRadial, r25, 300, 53, -259, false, 0);
  AddRow(kCleanRadial, r25, 300, -3, 59, false, 0);
  AddRow(kCleanRadial, r25, 300, -3, -259, false, 0);
}

int32_t SchemeFixture::SizeNn(int nn_task, int h, int w, int l) {
  SQLite::Statement query(database_.db(),
                          "select nn from mov where nn_task = ? and h = ? and w = ? and l = ?");
  query.bind(1, nn_task);
  query.bind(2, h);
  query.bind(3, w);
  query.bind(4, l);
  if (!query.executeStep()) throw std::runtime_error("no such size in the fixture");
  return query.getColumn(0).getInt();
}

int32_t SchemeFixture::AddRow(int nn_task, int32_t nn_mov, int d_main, int topx, int leftx,
                              bool turn, int vers) {
  SQLite::Statement insert(
      database_.db(),
      "insert into moving (nn, nn_task, nn_mov, d_main, topx, leftx, turn, vers)"
      " values ((select coalesce(max(nn), 0) + 1 from moving), ?, ?, ?, ?, ?, ?, ?)");
  insert.bind(1, nn_task);
  insert.bind(2, nn_mov);
  insert.bind(3, 2 * d_main);
  insert.bind(4, topx);
  insert.bind(5, leftx);
  insert.bind(6, turn ? 1 : 0);
  insert.bind(7, vers);
  insert.exec();
  return static_cast<int32_t>(database_.db().getLastInsertRowid());
}

int SchemeFixture::CountRows(int nn_task) {
  SQLite::Statement query(database_.db(), "select count(*) from moving where nn_task = ?");
  query.bind(1, nn_task);
  query.executeStep();
  return query.getColumn(0).getInt();
}

}  // namespace millplan::testing
