#include "host/task_import.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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
  const int nn =
      temp.ImportTask(R"({"l": 4000, "sizes": [{"h": 25, "w": 100, "l": 3000, "stoim": 1.5}],
      "diameters": [{"d_main": 200, "d_ext": 232}, {"d_main": 210, "d_ext": 242, "mm_nuclear": 40}],
      "settings": {"d_start": 200, "d_fin": 210, "lafet": true}})");
  EXPECT_EQ(nn, 1);
  EXPECT_EQ(Count(temp.db(), "select count(*) from mov where nn_task = 1"), 1);
  EXPECT_EQ(Count(temp.db(), "select count(*) from circ where nn_task = 1 and checked_nuclear = 1"),
            1);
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
           "diameters": []})",
       "task.sizes[0].price: unknown key"},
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
  EXPECT_THROW(
      ImportTask(temp.db(), nlohmann::json::parse(R"({"nn": 4, "l": 4000, "sizes": [],
                   "diameters": [{"d_main": 200, "d_ext": 200}]})"),
                 [&](int32_t nn) {
                   checked = Count(
                       temp.db(),
                       ("select count(*) from circ where nn_task = " + std::to_string(nn)).c_str());
                   throw std::runtime_error("refused");
                 }),
      std::runtime_error);
  EXPECT_EQ(checked, 1);
  EXPECT_EQ(Count(temp.db(), "select count(*) from tasks"), 0);
  EXPECT_EQ(Count(temp.db(), "select count(*) from circ"), 0);
}

// Whatever the file holds, a refusal names the place and quotes at most a
// short printable excerpt: no NUL, no raw bytes, no megabyte.
void ExpectShortPrintable(const std::string& message) {
  EXPECT_LT(message.size(), 400u) << message.substr(0, 400);
  for (const char c : message) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 && byte < 0x7F) << "byte " << int(byte) << " in " << message;
  }
}

TEST(TaskImportTest, ParseRefusesWhatNoTaskHoldsNamingThePlace) {
  const std::string deep = std::string(50000, '[') + std::string(50000, ']');
  const struct {
    std::string text;
    const char* named;
  } cases[] = {
      // A parser would keep the last value without a word: 1 mm logs.
      {R"({"l": 4000, "sizes": [], "diameters": [], "l": 1})", "task.l: the key is given twice"},
      {R"({"l": 4000, "sizes": [{"h": 25, "h": 32}], "diameters": []})",
       "task.sizes[0].h: the key is given twice"},
      {R"({"l": 4000, "sizes": [], "diameters": [{"d_main": 200}, {"d_main": 1, "d_main": 2}]})",
       "task.diameters[1].d_main: the key is given twice"},
      {R"({"l": 4000, "sizes": [{"h": [)" + deep + "]}]}", "task.sizes[0].h[0]: nested deeper"},
      {deep, "task[0][0][0][0]: nested deeper than 4 levels"},
      {R"({"l": 4000, "sizes": [)", "not valid JSON"},
      {"{\"l\": \"" + std::string(1 << 20, 'x'), "not valid JSON"},
      {std::string("{\"l\": \"a\0b\"}", 12), "not valid JSON"},
      {"{\"l\": \"\xFF\xFE\"}", "not valid JSON"},
      {"", "not valid JSON"},
  };
  for (const auto& c : cases) {
    try {
      ParseTaskText(c.text);
      ADD_FAILURE() << "accepted: " << c.named;
    } catch (const TaskFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
      ExpectShortPrintable(e.what());
    }
  }
  EXPECT_EQ(ParseTaskText(R"({"a": {"l": 1}, "b": {"l": 2}})").size(), 2u);  // one key per object
}

TEST(TaskImportTest, ABadValueIsQuotedShortAndPrintable) {
  const struct {
    std::string text;
    const char* named;
  } cases[] = {
      {"{\"l\": \"" + std::string(1 << 20, 'x') + "\", \"sizes\": [], \"diameters\": []}",
       "task.l: expected a whole number, got the text \"xxxx"},
      {"{\"l\": \"a\\u0000\\u001b[2J\", \"sizes\": [], \"diameters\": []}",
       "task.l: expected a whole number, got the text \"a\\x00\\x1B[2J\""},
      {R"({"l": [[[1]]], "sizes": [], "diameters": []})",
       "task.l: expected a whole number, got a list of 1 items"},
      {R"({"l": 4000, "sizes": [{"h": 25, "w": 100, "l": 3000, "stoim": {"a": 1}}], "diameters": []})",
       "task.sizes[0].stoim: expected a number, got an object"},
      {"{\"l\": 4000, \"\\u0007bell" + std::string(100, 'k') +
           "\": 1, \"sizes\": [], \"diameters\": []}",
       "task.\"\\x07bellkkk"},
      // 2^63 ... 2^64 - 1 would wrap to negative numbers read as signed.
      {R"({"nn": 18446744073709551615, "l": 4000, "sizes": [], "diameters": []})",
       "task.nn: 18446744073709551615 is beyond 32 bits"},
      {R"({"nn": 9223372036854775808, "l": 4000, "sizes": [], "diameters": []})",
       "task.nn: 9223372036854775808 is beyond 32 bits"},
      {R"({"l": 18446744073709545616, "sizes": [], "diameters": []})",
       "task.l: 18446744073709545616 is beyond 32 bits"},
      {R"({"l": 2147483648, "sizes": [], "diameters": []})",
       "task.l: 2147483648 is beyond 32 bits"},
  };
  for (const auto& c : cases) {
    testing::TempDatabase temp;
    try {
      ImportTask(temp.db(), ParseTaskText(c.text));
      ADD_FAILURE() << "accepted: " << c.named;
    } catch (const TaskFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
      ExpectShortPrintable(e.what());
    }
    EXPECT_EQ(Count(temp.db(), "select count(*) from tasks"), 0) << c.named;
  }
}

TEST(TaskImportTest, AReplacedTaskLosesItsOldResultsInTheSameTransaction) {
  testing::TempDatabase temp;
  const std::string task = R"({"nn": 3, "l": 4000, "sizes": [{"h": 25, "w": 100, "l": 3000,
      "stoim": 1.5}], "diameters": [{"d_main": 200, "d_ext": 232}]})";
  const ImportedTask first = ImportTask(temp.db(), ParseTaskText(task));
  EXPECT_FALSE(first.replaced);
  EXPECT_EQ(first.deleted_moving, 0);
  // Rows of the old sizes, and of another task that stay.
  temp.db().exec(
      "insert into moving (nn_task, nn_mov, d_main) values (3, 1, 400), (3, 1, 400),"
      " (4, 1, 400)");
  // A refused replacement keeps the old task and its rows.
  EXPECT_THROW(ImportTask(temp.db(), ParseTaskText(task),
                          [](int32_t) { throw std::runtime_error("refused"); }),
               std::runtime_error);
  EXPECT_EQ(Count(temp.db(), "select count(*) from moving where nn_task = 3"), 2);
  const ImportedTask second = ImportTask(temp.db(), ParseTaskText(task));
  EXPECT_TRUE(second.replaced);
  EXPECT_EQ(second.deleted_moving, 2);
  EXPECT_EQ(Count(temp.db(), "select count(*) from moving where nn_task = 3"), 0);
  EXPECT_EQ(Count(temp.db(), "select count(*) from moving where nn_task = 4"), 1);
  EXPECT_EQ(Count(temp.db(), "select count(*) from mov where nn_task = 3"), 1);
}

// parameters1 is shared: a task's settings block changes what every next run
// starts from, and the import names each stored value it changed.
TEST(TaskImportTest, SaysWhichStoredSettingsItsSettingsBlockChanged) {
  static const struct {
    const char* stored;    // parameters1 before the import ("" for no row)
    const char* settings;  // the task's block
    std::vector<std::string> changed;
    bool created;
  } cases[] = {
      {"update parameters1 set d_start = 200, d_fin = 300, depth = 25, w_cutt = 3, lafet = 0",
       R"({"depth": 5})",
       {"depth from 25 to 5"},
       false},
      {"update parameters1 set d_start = 200, d_fin = 300, depth = 5, w_cutt = 3, lafet = 0",
       R"({"d_start": 200, "d_fin": 300, "depth": 5, "w_cutt": 3, "lafet": false})",
       {},
       false},
      {"update parameters1 set w_cutt = 3, lafet = 0, board_center = 1",
       R"({"w_cutt": 4, "lafet": true, "board_center": false})",
       {"w_cutt from 3 to 4", "lafet from 0 to 1", "board_center from 1 to 0"},
       false},
      // The host's own text in a column is quoted short and printable.
      {"update parameters1 set depth = 'five\x1b', d_fin = NULL",
       R"({"depth": 5, "d_fin": 300})",
       {"d_fin from NULL to 300", "depth from \"five\\x1B\" to 5"},
       false},
      {"delete from parameters1", R"({"depth": 5})", {}, true},
  };
  for (const auto& c : cases) {
    testing::TempDatabase temp;
    temp.db().exec(c.stored);
    const ImportedTask imported = ImportTask(
        temp.db(), ParseTaskText(std::string(R"({"l": 4000, "sizes": [], "diameters": [], )") +
                                 R"("settings": )" + c.settings + "}"));
    EXPECT_EQ(imported.settings_changed, c.changed) << c.settings;
    EXPECT_EQ(imported.settings_row_created, c.created) << c.settings;
  }
}

TEST(TaskImportTest, WarnsOfDiametersARunCannotStepAcross) {
  static const struct {
    const char* diameters;
    const char* warning;  // empty: none
  } cases[] = {
      {R"([{"d_main": 100, "d_ext": 110}, {"d_main": 110, "d_ext": 120}])", ""},
      {R"([{"d_main": 110, "d_ext": 120}, {"d_main": 100, "d_ext": 110}])", ""},  // any order
      {R"([{"d_main": 100, "d_ext": 110}, {"d_main": 0, "d_ext": 0}])", ""},      // 0: no log
      {R"([{"d_main": 100, "d_ext": 110}, {"d_main": 130, "d_ext": 140}])",
       "task.diameters: no diameter 110 between 100 and 130"},
      {R"([{"d_main": 100, "d_ext": 110}, {"d_main": 105, "d_ext": 110}, {"d_main": 130, "d_ext": 140},
           {"d_main": 200, "d_ext": 210}])",
       "no diameter 110 between 100 and 105 (and 2 more gaps)"},
  };
  for (const auto& c : cases) {
    testing::TempDatabase temp;
    const ImportedTask imported = ImportTask(
        temp.db(), ParseTaskText(std::string(R"({"l": 4000, "sizes": [], "diameters": )") +
                                 c.diameters + "}"));
    if (*c.warning == '\0') {
      EXPECT_TRUE(imported.warnings.empty()) << c.diameters;
    } else {
      ASSERT_EQ(imported.warnings.size(), 1u) << c.diameters;
      EXPECT_NE(imported.warnings[0].find(c.warning), std::string::npos) << imported.warnings[0];
    }
  }
}

}  // namespace
}  // namespace millplan::host
