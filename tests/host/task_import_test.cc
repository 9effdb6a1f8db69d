#include "host/task_import.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/support/temp_database.h"

namespace millplan::host {
namespace {

int Count(SQLite::Database& db, const char* sql) {
  SQLite::Statement query(db, sql);
  query.executeStep();
  return query.getColumn(0).getInt();
}

TEST(TaskImportTest, WritesTaskSizesDiametersAndSettings) {
  testing::TempDatabase temp;
  const int nn = temp.ImportTask(R"({"l": 4000, "sizes": [{"h": 25, "w": 100, "l": 3000, "stoim": 1.5}],
      "diameters": [{"d_main": 200, "d_ext": 232}, {"d_main": 210, "d_ext": 242, "mm_nuclear": 40}],
      "settings": {"d_start": 200, "d_fin": 210, "lafet": true}})");
  EXPECT_EQ(nn, 1);
  EXPECT_EQ(Count(temp.db(), "select count(*) from mov where nn_task = 1"), 1);
  EXPECT_EQ(Count(temp.db(), "select count(*) from circ where nn_task = 1 and checked_nuclear = 1"), 1);
  EXPECT_EQ(Count(temp.db(), "select d_fin from parameters1"), 210);
  EXPECT_EQ(Count(temp.db(), "select lafet from parameters1"), 1);
  // the next task gets the next number
  EXPECT_EQ(temp.ImportTask(R"({"l": 1, "sizes": [], "diameters": []})"), 2);
}

TEST(TaskImportTest, BadInputNamesTheFieldAndWritesNothing) {
  static const struct {
    const char* json;
    const char* field;
  } cases[] = {
      {R"({"l": "long", "sizes": [], "diameters": []})", "task.l"},
      {R"({"l": 4000, "diameters": []})", "task.sizes"},
      {R"({"l": 4000, "sizes": [{"h": 25, "w": 100, "l": 3000}], "diameters": []})",
       "task.sizes[0].stoim"},
      {R"({"l": 4000, "sizes": [], "diameters": [{"d_main": 2.5, "d_ext": 3}]})",
       "task.diameters[0].d_main"},
      {R"({"nn": 0, "l": 4000, "sizes": [], "diameters": []})", "task.nn"},
      {R"({"l": 4000, "sizes": [], "diameters": [], "settings": {"lafet": "yes"}})",
       "task.settings.lafet"},
      // A misspelt key would leave its value unset without a word.
      {R"({"l": 4000, "percent_zabolonn": 30, "sizes": [], "diameters": []})",
       "task.percent_zabolonn: unknown key"},
      {R"({"l": 4000, "sizes": [{"h": 25, "w": 100, "l": 3000, "stoim": 1, "price": 2}],
           "diameters": []})", "task.sizes[0].price: unknown key"},
      {R"({"l": 4000, "sizes": [], "diameters": [{"d_main": 200, "d_ext": 200, "mm_zabolom": 1}]})",
       "task.diameters[0].mm_zabolom: unknown key"},
      {R"({"l": 4000, "sizes": [], "diameters": [], "settings": {"kerf": 3}})",
       "task.settings.kerf: unknown key"},
  };
  for (const auto& c : cases) {
    testing::TempDatabase temp;
    try {
      temp.ImportTask(c.json);
      ADD_FAILURE() << "accepted: " << c.json;
    } catch (const TaskFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.field), std::string::npos) << e.what();
    }
    EXPECT_EQ(Count(temp.db(), "select count(*) from tasks"), 0) << c.json;
    EXPECT_EQ(Count(temp.db(), "select d_start from parameters1"), 100) << c.json;
  }
}

TEST(TaskImportTest, SettingsLandInANewRowWhenTheTableHasNone) {
  testing::TempDatabase temp;
  temp.db().exec("delete from parameters1");
  temp.ImportTask(R"({"l": 4000, "sizes": [], "diameters": [],
      "settings": {"d_start": 200, "d_fin": 260, "board_center": true}})");
  EXPECT_EQ(Count(temp.db(), "select count(*) from parameters1"), 1);
  EXPECT_EQ(Count(temp.db(), "select d_start from parameters1"), 200);
  EXPECT_EQ(Count(temp.db(), "select d_fin from parameters1"), 260);
  EXPECT_EQ(Count(temp.db(), "select board_center from parameters1"), 1);
  EXPECT_EQ(Count(temp.db(), "select depth from parameters1"), 10);  // the default row's
}

TEST(TaskImportTest, CheckRunsOnTheWrittenRowsAndItsRefusalWritesNothing) {
  testing::TempDatabase temp;
  int checked = 0;
  EXPECT_THROW(ImportTask(temp.db(), nlohmann::json::parse(R"({"nn": 4, "l": 4000, "sizes": [],
                   "diameters": [{"d_main": 200, "d_ext": 200}]})"),
                          [&](int32_t nn) {
                            checked = Count(temp.db(),
                                            ("select count(*) from circ where nn_task = " +
                                             std::to_string(nn)).c_str());
                            throw std::runtime_error("refused");
                          }),
               std::runtime_error);
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(Count(temp.db(), "select count(*) from tasks"), 0);
  EXPECT_EQ(Count(temp.db(), "select count(*) from circ"), 0);
}

}  // namespace
}  // namespace millplan::host
