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

}  // namespace
}  // namespace millplan::host
