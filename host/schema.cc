#include "host/schema.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

namespace millplan::host {

void CreateTables(SQLite::Database& db) {
  SQLite::Transaction transaction(db);
  db.exec(
      "create table if not exists tasks ("
      " nn integer primary key, l integer default 0,"
      " checked_nuclear integer default 0, percent_nuclear integer default 0,"
      " checked_zabolon integer default 0, percent_zabolon integer default 0,"
      " dh integer default 0, dw integer default 0, dl integer default 0)");
  db.exec(
      "create table if not exists mov ("
      " nn integer primary key, nn_task integer, h integer, w integer,"
      " l integer, stoim real, q integer default 0)");
  db.exec(
      "create table if not exists circ ("
      " nn integer primary key, nn_task integer, d_main integer,"
      " d_ext integer, v real default 0,"
      " checked_zabolon integer default 0, mm_zabolon integer default 0,"
      " checked_nuclear integer default 0, mm_nuclear integer default 0)");
  db.exec(
      "create table if not exists parameters1 ("
      " d_start integer default 100, d_fin integer default 100,"
      " depth integer default 10, w_cutt integer default 0,"
      " lafet integer default 0, board_center integer default 0)");
  db.exec(
      "create table if not exists moving ("
      " nn integer primary key, nn_task integer, nn_mov integer,"
      " d_main integer, topx integer, leftx integer,"
      " turn integer, vers integer)");
  db.exec("create index if not exists moving_task on moving (nn_task)");
  EnsureSettingsRow(db);
  transaction.commit();
}

void EnsureSettingsRow(SQLite::Database& db) {
  SQLite::Statement count(db, "select count(*) from parameters1");
  count.executeStep();
  if (count.getColumn(0).getInt() == 0) {
    db.exec(
        "insert into parameters1 (d_start, d_fin, depth, w_cutt, lafet, board_center)"
        " values (100, 100, 10, 0, 0, 0)");
  }
}

}  // namespace millplan::host
