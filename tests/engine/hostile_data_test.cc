// Hostile values in the host's tables: each is refused when the task is read,
// with a message naming the table, the row and the column, before anything is
// written; values the tables give a meaning to still load.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "engine/optimiser_runners.h"
#include "job/diameter_job.h"
#include "launch/cutting_database.h"
#include "launch/task_loader.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

using testing::TempDatabase;

using MovingRows = std::vector<std::tuple<int, int, int, int>>;

MovingRows Moving(SQLite::Database& db) {
  MovingRows rows;
  SQLite::Statement query(db, "select nn, nn_task, d_main, vers from moving order by nn");
  while (query.executeStep()) {
    rows.emplace_back(query.getColumn(0).getInt(), query.getColumn(1).getInt(),
                      query.getColumn(2).getInt(), query.getColumn(3).getInt());
  }
  return rows;
}

// Tasks 1 and 2 with earlier results of both.
struct TwoTasks {
  TwoTasks() {
    temp.ImportTask(testing::SmallTaskJson(1));
    temp.ImportTask(testing::SmallTaskJson(2));
    temp.db().exec("insert into moving values (1, 1, 1, 400, 0, 0, 0, 0)");
    temp.db().exec("insert into moving values (2, 2, 3, 400, 0, 0, 0, 0)");
    first_size = temp.db().execAndGet("select min(nn) from mov where nn_task = 1").getInt();
  }
  TempDatabase temp;
  int first_size = 0;
};

struct HostileCase {
  const char* table;
  const char* column;
  const char* value;  // SQL literal
  const char* flag;   // set on the same row so that the value is read, or null
  const char* place;  // what the message must name
};

// The row of each table the cases change.
std::string RowOf(const std::string& table, int first_size) {
  if (table == "tasks") return "nn = 1";
  if (table == "mov") return "nn = " + std::to_string(first_size);
  if (table == "circ") return "nn_task = 1 and d_main = 210";
  return "rowid = 1";
}

TEST(HostileDataTest, EachValueIsRefusedNamingItsPlaceAndNothingIsWritten) {
  const HostileCase cases[] = {
      {"tasks", "l", "-1", nullptr, "table tasks, row nn 1, column l"},
      {"tasks", "l", "NULL", nullptr, "table tasks, row nn 1, column l"},
      {"tasks", "l", "20001", nullptr, "table tasks, row nn 1, column l"},
      {"tasks", "l", "'abc'", nullptr, "table tasks, row nn 1, column l"},
      {"tasks", "percent_zabolon", "101", "checked_zabolon", "row nn 1, column percent_zabolon"},
      {"tasks", "percent_nuclear", "-2147483648", "checked_nuclear",
       "row nn 1, column percent_nuclear"},
      {"tasks", "checked_nuclear", "2", nullptr, "table tasks, row nn 1, column checked_nuclear"},
      {"tasks", "dh", "-100", nullptr, "table tasks, row nn 1, column dh"},
      {"tasks", "dw", "0.5", nullptr, "table tasks, row nn 1, column dw"},
      {"tasks", "dl", "1e308", nullptr, "table tasks, row nn 1, column dl"},
      {"mov", "h", "-100", nullptr, "column h"},
      {"mov", "h", "''", nullptr, "column h"},
      {"mov", "w", "1001", nullptr, "column w"},
      {"mov", "w", "2147483648", nullptr, "column w"},
      {"mov", "l", "-2147483648", nullptr, "column l"},
      {"mov", "stoim", "1e12", nullptr, "column stoim"},
      {"mov", "stoim", "-1", nullptr, "column stoim"},
      {"mov", "stoim", "-1e308", nullptr, "column stoim"},
      {"mov", "q", "0.5", nullptr, "column q"},
      {"circ", "d_main", "-1", nullptr, "table circ, row d_main -1, column d_main"},
      {"circ", "d_main", "3001", nullptr, "table circ, row d_main 3001, column d_main"},
      {"circ", "d_ext", "2147483647", nullptr, "table circ, row d_main 210, column d_ext"},
      {"circ", "d_ext", "0", nullptr, "table circ, row d_main 210, column d_ext"},
      {"circ", "v", "'abc'", nullptr, "table circ, row d_main 210, column v"},
      {"circ", "mm_zabolon", "2147483647", "checked_zabolon",
       "table circ, row d_main 210, column mm_zabolon"},
      {"tasks", "nn", "3", nullptr, "task 1 does not exist: table tasks has no row nn 1"},
      {"circ", "mm_zabolon", "0", "checked_zabolon", "row d_main 210, column mm_zabolon"},
      {"circ", "mm_nuclear", "-1", "checked_nuclear", "row d_main 210, column mm_nuclear"},
      {"circ", "checked_zabolon", "-1", nullptr, "row d_main 210, column checked_zabolon"},
      {"circ", "mm_zabolon", "3001", "checked_zabolon", "row d_main 210, column mm_zabolon"},
      {"circ", "mm_nuclear", "3001", "checked_nuclear", "row d_main 210, column mm_nuclear"},
      {"parameters1", "d_start", "'abc'", nullptr, "table parameters1, row 1, column d_start"},
      {"parameters1", "d_fin", "1000000000000", nullptr, "table parameters1, row 1, column d_fin"},
      {"parameters1", "depth", "0.5", nullptr, "table parameters1, row 1, column depth"},
      {"parameters1", "w_cutt", "-1", nullptr, "table parameters1, row 1, column w_cutt"},
      {"parameters1", "w_cutt", "101", nullptr, "table parameters1, row 1, column w_cutt"},
      {"parameters1", "lafet", "2", nullptr, "table parameters1, row 1, column lafet"},
      {"parameters1", "board_center", "'yes'", nullptr,
       "table parameters1, row 1, column board_center"},
  };
  for (const HostileCase& c : cases) {
    TwoTasks tasks;
    TempDatabase& temp_ = tasks.temp;
    const int first_size_ = tasks.first_size;
    const MovingRows before = Moving(temp_.db());
    const std::string row = RowOf(c.table, first_size_);
    SCOPED_TRACE(std::string(c.table) + "." + c.column + " = " + c.value);
    temp_.db().exec("update " + std::string(c.table) + " set " + c.column + " = " + c.value +
                    " where " + row);
    if (c.flag)
      temp_.db().exec("update " + std::string(c.table) + " set " + c.flag + " = 1 where " + row);
    // Only the flag of the method that reads it matters.
    const ProgramVariant& variant =
        std::string(c.column) == "board_center" ? RadialVariant() : BandVariant();
    try {
      LoadTaskContext(variant, 0, 1, temp_.path(), 1);
      ADD_FAILURE() << "accepted";
    } catch (const DataError& error) {
      EXPECT_NE(std::string(error.what()).find(c.place), std::string::npos) << error.what();
      if (std::string(c.table) == "mov") {
        EXPECT_NE(std::string(error.what()).find("row nn " + std::to_string(first_size_)),
                  std::string::npos)
            << error.what();
      }
    }
    EXPECT_EQ(Moving(temp_.db()), before);
  }
}

// Text the host's tables hold reaches a message short and escaped: an escape
// sequence would set the terminal's colours, a long value flood it.
TEST(HostileDataTest, TheHostsTextIsQuotedShortAndEscaped) {
  static const struct {
    const char* table;
    const char* column;
    const char* value;  // SQL
    const char* quoted;
  } cases[] = {
      {"tasks", "l", "char(27) || '[31m'", "value \"\\x1B[31m\" is not"},
      {"tasks", "l", "replace(hex(zeroblob(2000)), '00', 'ab')", "... (4000 bytes)"},
      {"circ", "v", "'a' || char(0) || 'b'", "value \"a\\x00b\" is not"},
  };
  for (const auto& c : cases) {
    TwoTasks tasks;
    SCOPED_TRACE(std::string(c.table) + "." + c.column + " = " + c.value);
    tasks.temp.db().exec("update " + std::string(c.table) + " set " + c.column + " = " + c.value +
                         " where " + RowOf(c.table, tasks.first_size));
    try {
      LoadTaskContext(BandVariant(), 0, 1, tasks.temp.path(), 1);
      ADD_FAILURE() << "accepted";
    } catch (const DataError& error) {
      const std::string message = error.what();
      EXPECT_NE(message.find(c.quoted), std::string::npos) << message;
      EXPECT_LT(message.size(), 300u);
      for (const char ch : message) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << message;
    }
  }
}

TEST(HostileDataTest, ValuesTheTablesGiveAMeaningStillLoad) {
  TwoTasks tasks;
  TempDatabase& temp_ = tasks.temp;
  const char* const sound[] = {
      "update mov set h = 0 where nn_task = 1 and h = 25",         // a zero size is skipped
      "update mov set stoim = NULL where nn_task = 1 and h = 25",  // so is a size without price
      "update circ set v = 1e308 where nn_task = 1",               // v is passed on, never used
      "update circ set mm_nuclear = -5 where nn_task = 1",         // not read without its flag
      "update tasks set percent_zabolon = 1000 where nn = 1",      // likewise
      "update tasks set dh = NULL where nn = 1",                   // NULL reads as 0
      "update parameters1 set depth = 0",                          // band saws: no options
      // The window's spin buttons hold any stored number within their ranges.
      "update parameters1 set d_start = -2147483648, d_fin = 5000, depth = 2147483647",
      "update parameters1 set d_start = NULL, depth = -1",
      // A row's own sapwood holds for any log of the task (280 mm at 210 mm).
      "update circ set checked_zabolon = 1, mm_zabolon = 280 where nn_task = 1",
      // A row without a diameter is one no run reaches, whatever else it holds.
      "insert into circ (nn_task, d_main, d_ext, mm_zabolon, checked_zabolon) values (1, NULL, "
      "'x', -5, 7)",
      "update mov set stoim = 1e-300 where nn_task = 1",
  };
  for (const char* sql : sound) {
    SCOPED_TRACE(sql);
    temp_.db().exec(sql);
    EXPECT_NO_THROW(LoadTaskContext(BandVariant(), 0, 1, temp_.path(), 1));
  }
}

// Behind the checks the optimisers stay sound on their own: values that once
// crashed them or kept them searching for ever now end the diameter.
TEST(HostileDataTest, OptimisersEndOnValuesTheChecksRefuse) {
  struct Case {
    const char* name;
    Method method;
    int32_t d_main;
    void (*spoil)(TaskContext&);
  };
  const Case cases[] = {
      // Values above 2^63 left the kept list's next entry past its end (SIGSEGV).
      {"band, price 1e12", Method::kBand, 260,
       [](TaskContext& c) {
         for (SizeItem& s : c.sizes) s.stoim = 1e12;
       }},
      {"band, price 1e308", Method::kBand, 300,
       [](TaskContext& c) {
         for (SizeItem& s : c.sizes) s.stoim = 1e308;
       }},
      // A board of negative thickness or width never used up the chord.
      {"band, thickness -100", Method::kBand, 260, [](TaskContext& c) { c.sizes[4].h = -100; }},
      {"band, width -1", Method::kBand, 260, [](TaskContext& c) { c.sizes[4].w = -1; }},
      {"band, width -100", Method::kBand, 260, [](TaskContext& c) { c.sizes[4].w = -100; }},
      // depth - 1 wrapped round, and depth + 1 again, to a ring of one slot (SIGSEGV).
      {"radial, depth -2^31", Method::kRadial, 200,
       [](TaskContext& c) { c.depth = ContextDepth(Method::kRadial, INT32_MIN); }},
      // A price code beyond 32 bits was an undefined conversion.
      {"radial, price 1e12", Method::kRadial, 260,
       [](TaskContext& c) {
         for (SizeItem& s : c.sizes) s.stoim = 1e12;
       }},
      // Layers of negative thickness were counted for ever.
      {"radial, thickness -100", Method::kRadial, 200, [](TaskContext& c) { c.sizes[4].h = -100; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramVariant& variant = c.method == Method::kBand ? BandVariant() : RadialVariant();
    testing::TaskFixture fixture(std::string(MILLPLAN_SOURCE_DIR) + "/demo/demo_task.json",
                                 variant);
    TaskContext& context = fixture.context();
    c.spoil(context);
    const std::optional<DiameterJob> job = MakeDiameterJob(context, c.d_main);
    ASSERT_TRUE(job.has_value());
    EXPECT_NO_THROW(RunnerFor(c.method)(MakeDiameterTask(context, *job)));
  }
}

}  // namespace
}  // namespace millplan
