#include "launch/cutting_database.h"

#include <gtest/gtest.h>

#include "tests/support/temp_database.h"

namespace millplan {
namespace {

using testing::TempDatabase;

TEST(CuttingDatabaseTest, MissingFileIsAnErrorAndIsNotCreated) {
  TempDatabase temp;
  const std::string missing = (temp.folder() / "absent.db").string();
  EXPECT_THROW(CuttingDatabase{missing}, SQLite::Exception);
  EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST(CuttingDatabaseTest, SizesLeaveOutZeroDimensionsAndPricesInLaunchOrder) {
  TempDatabase temp;
  temp.ImportTask(R"({"nn": 4, "l": 4000, "diameters": [], "sizes": [
      {"h": 32, "w": 100, "l": 3000, "stoim": 1},
      {"h": 25, "w": 150, "l": 3000, "stoim": 1},
      {"h": 25, "w": 100, "l": 4000, "stoim": 1},
      {"h": 25, "w": 100, "l": 3000, "stoim": 2, "q": true},
      {"h": 0, "w": 100, "l": 3000, "stoim": 1},
      {"h": 25, "w": 0, "l": 3000, "stoim": 1},
      {"h": 25, "w": 100, "l": 0, "stoim": 1},
      {"h": 25, "w": 100, "l": 3000, "stoim": 0}]})");
  CuttingDatabase db(temp.path());
  const std::vector<SizeItem> sizes = db.ReadSizes(4);
  ASSERT_EQ(sizes.size(), 4u);
  // thickness, then length, then width
  EXPECT_EQ(sizes[0].h, 25);
  EXPECT_EQ(sizes[0].l, 3000);
  EXPECT_EQ(sizes[0].w, 100);
  EXPECT_TRUE(sizes[0].q);
  EXPECT_EQ(sizes[1].w, 150);
  EXPECT_EQ(sizes[2].l, 4000);
  EXPECT_EQ(sizes[3].h, 32);
  EXPECT_EQ(sizes[3].nn_task, 4);

  // The lafet reload: only unflagged sizes, by width then thickness.
  const std::vector<SizeItem> lafet = db.ReadLafetSizes(4);
  ASSERT_EQ(lafet.size(), 3u);
  EXPECT_EQ(lafet[0].w, 100);
  EXPECT_EQ(lafet[0].h, 25);
  EXPECT_EQ(lafet[1].w, 100);
  EXPECT_EQ(lafet[1].h, 32);
  EXPECT_EQ(lafet[2].w, 150);
  for (const SizeItem& item : lafet) EXPECT_FALSE(item.q);
}

TEST(CuttingDatabaseTest, SizeGroupsHoldWidestAndNarrowestWidth) {
  TempDatabase temp;
  temp.ImportTask(R"({"nn": 2, "l": 4000, "diameters": [], "sizes": [
      {"h": 40, "w": 100, "l": 3000, "stoim": 1},
      {"h": 25, "w": 100, "l": 3000, "stoim": 1},
      {"h": 25, "w": 150, "l": 3000, "stoim": 1}]})");
  CuttingDatabase db(temp.path());
  const std::vector<SizeGroup> groups = db.ReadSizeGroups(2);
  ASSERT_EQ(groups.size(), 2u);
  // ordered by widest width x thickness: 25 x 150 = 3750 before 40 x 100 = 4000
  EXPECT_EQ(groups[0].h, 25);
  EXPECT_EQ(groups[0].w, 150);
  EXPECT_EQ(groups[0].w1, 100);
  EXPECT_EQ(groups[1].h, 40);
  EXPECT_EQ(groups[1].w, 100);
  EXPECT_EQ(groups[1].w1, 100);
}

TEST(CuttingDatabaseTest, MissingTaskRowIsNoRowNotARowOfZeros) {
  TempDatabase temp;
  CuttingDatabase db(temp.path());
  EXPECT_FALSE(db.ReadTaskRow(77).has_value());
}

// Columns the statements only read; one a statement filters on fails when
// it is prepared, with SQLite's own "no such column" message.
TEST(CuttingDatabaseTest, MissingColumnIsNamedWithItsTable) {
  static const struct {
    const char* table;
    const char* column;
  } cases[] = {{"tasks", "dl"},
               {"mov", "q"},
               {"circ", "v"},
               {"circ", "mm_nuclear"},
               {"parameters1", "w_cutt"}};
  for (const auto& c : cases) {
    TempDatabase temp;
    temp.ImportTask(testing::SmallTaskJson(5));
    temp.db().exec(std::string("alter table ") + c.table + " drop column " + c.column);
    CuttingDatabase db(temp.path());
    try {
      db.ReadTaskRow(5);
      db.ReadSizes(5);
      db.ReadCircRows(5);
      db.ReadSettings(true, true);
      ADD_FAILURE() << c.table << "." << c.column << ": accepted";
    } catch (const DataError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("table ") + c.table + " has no column " + c.column);
    }
  }
}

TEST(CuttingDatabaseTest, NullReadsAsZeroAndTextWhereANumberBelongsNamesTheColumn) {
  TempDatabase temp;
  temp.db().exec("insert into tasks (nn, l) values (5, 4000)");
  temp.db().exec("update tasks set dh = NULL where nn = 5");
  CuttingDatabase db(temp.path());
  EXPECT_EQ(db.ReadTaskRow(5)->dh, 0);

  temp.db().exec("update tasks set l = '4000' where nn = 5");
  EXPECT_EQ(db.ReadTaskRow(5)->l, 4000);  // numeric text is a number

  temp.db().exec("update tasks set l = 'long' where nn = 5");
  try {
    db.ReadTaskRow(5);
    FAIL() << "text in an integer column was accepted";
  } catch (const DataError& e) {
    EXPECT_NE(std::string(e.what()).find("tasks"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("column l"), std::string::npos) << e.what();
  }
}

TEST(CuttingDatabaseTest, SettingsEditsChangeOnlyTheFirstRow) {
  TempDatabase temp;
  temp.db().exec("insert into parameters1 (d_start, d_fin, depth, w_cutt) values (300, 300, 3, 1)");
  CuttingDatabase db(temp.path());
  std::optional<SettingsRow> first = db.ReadSettings(true, false);
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->d_start, 100);
  db.UpdateSetting(first->rowid, SettingsField::kDStart, 700);
  db.UpdateSetting(first->rowid, SettingsField::kLafet, 1);

  SQLite::Statement rows(temp.db(), "select d_start, lafet from parameters1 order by rowid");
  ASSERT_TRUE(rows.executeStep());
  EXPECT_EQ(rows.getColumn(0).getInt(), 700);
  EXPECT_EQ(rows.getColumn(1).getInt(), 1);
  ASSERT_TRUE(rows.executeStep());
  EXPECT_EQ(rows.getColumn(0).getInt(), 300);
  EXPECT_EQ(rows.getColumn(1).getInt(), 0);
}

TEST(CuttingDatabaseTest, EmptySettingsTableGivesNoRow) {
  TempDatabase temp;
  temp.db().exec("delete from parameters1");
  CuttingDatabase db(temp.path());
  EXPECT_FALSE(db.ReadSettings(true, true).has_value());
}

TEST(CuttingDatabaseTest, MissingTableIsAnError) {
  TempDatabase temp;
  temp.db().exec("drop table circ");
  CuttingDatabase db(temp.path());
  EXPECT_THROW(db.ReadCircRows(1), SQLite::Exception);
}

TEST(CuttingDatabaseTest, BestOptionSummaryValuesBoardsWithTheTaskAllowances) {
  TempDatabase temp;
  temp.db().exec("insert into tasks (nn, l, dh, dw, dl) values (1, 4000, 2, 4, 10)");
  temp.db().exec(
      "insert into mov (nn, nn_task, h, w, l, stoim, q) values (7, 1, 20, 100, 3000, 2, 0)");
  // Two boards in the best option of 200 mm, one in its second option.
  temp.db().exec(
      "insert into moving (nn, nn_task, nn_mov, d_main, topx, leftx, turn, vers) values "
      "(1, 1, 7, 400, 0, 0, 0, 0), (2, 1, 7, 400, 0, 0, 0, 0), (3, 1, 7, 400, 0, 0, 0, 1)");
  CuttingDatabase db(temp.path());
  const std::vector<BestOptionSummary> best = db.ReadBestOptionSummaries(1);
  ASSERT_EQ(best.size(), 1u);
  EXPECT_EQ(best[0].d_main, 200);
  EXPECT_EQ(best[0].boards, 2);
  EXPECT_DOUBLE_EQ(best[0].volume, 2 * 20.0 * 100 * 3000 / 1e9);
  EXPECT_DOUBLE_EQ(best[0].value, 2 * 22.0 * 104 * 3010 * 2 / 1e9);
  EXPECT_EQ(db.CountTaskMoving(1), 3);
}

}  // namespace
}  // namespace millplan
