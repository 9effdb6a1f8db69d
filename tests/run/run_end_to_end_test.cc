// Whole runs on temporary databases: the window's Run button and `millplan run`
// must give the same rows, each diameter's rows contiguous in `nn`.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "build_settings.h"
#include "engine/optimiser_runners.h"
#include "launch/instance_guard.h"
#include "launch/task_loader.h"
#include "report/geometry_check.h"
#include "tests/support/command_runner.h"
#include "tests/support/temp_database.h"
#include "tests/window/recording_desktop.h"
#include "ui/plan_form.h"
#include "ui/window_run.h"

namespace millplan {
namespace {

using testing::TempDatabase;

// One board row without its number: what must agree between two runs.
using Board = std::tuple<int, int, int, int, int>;  // nn_mov, topx, leftx, turn, vers
using RowsByDiameter = std::map<int, std::vector<Board>>;

// The task's rows grouped by diameter in `nn` order; fails the test when a
// diameter's rows are not consecutive numbers.
RowsByDiameter ReadRows(SQLite::Database& db, int nn_task) {
  SQLite::Statement query(db,
                          "select nn, d_main, nn_mov, topx, leftx, turn, vers from moving where "
                          "nn_task = ? order by nn");
  query.bind(1, nn_task);
  RowsByDiameter rows;
  std::map<int, int> last_nn;
  while (query.executeStep()) {
    const int nn = query.getColumn(0).getInt();
    const int d_main = query.getColumn(1).getInt() / 2;
    if (last_nn.count(d_main) != 0) {
      EXPECT_EQ(nn, last_nn[d_main] + 1) << "rows of diameter " << d_main << " are not contiguous";
    }
    last_nn[d_main] = nn;
    rows[d_main].emplace_back(query.getColumn(2).getInt(), query.getColumn(3).getInt(),
                              query.getColumn(4).getInt(), query.getColumn(5).getInt(),
                              query.getColumn(6).getInt());
  }
  return rows;
}

std::vector<int> Diameters(const RowsByDiameter& rows) {
  std::vector<int> diameters;
  for (const auto& [d, boards] : rows) diameters.push_back(d);
  return diameters;
}

struct CommandResult {
  int exit_code = -1;
  std::string output;  // stdout and stderr
};

// A shell command, standard output and error together.
CommandResult RunPlain(const std::string& shell_command) {
  const std::string command = shell_command + " 2>&1";
  CommandResult result;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  std::array<char, 512> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe) != nullptr) result.output += buffer.data();
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// `millplan` with its single-instance guard in this test process's own folder.
CommandResult RunMillplan(const std::string& arguments,
                          const std::string& guard_folder = testing::OwnGuardFolder()) {
  return RunPlain("MILLPLAN_GUARD_FOLDER=" + guard_folder + " " + std::string(MILLPLAN_BIN_DIR) +
                  "/millplan " + arguments);
}

const char* MethodName(const ProgramVariant& variant) {
  return variant.method == Method::kBand ? "band" : "radial";
}

// Presses Run in the program's window and waits until the window closes.
RowsByDiameter RunInWindow(const ProgramVariant& variant, TempDatabase& database, int nn,
                           testing::RecordingDesktop& desktop, bool expect_close = true) {
  TaskContext context = LoadTaskContext(variant, 0, nn, database.path(), 2);
  {
    PlanForm window(variant, context, desktop);
    new WindowRun(window, RunnerFor(variant.method));
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    window.Button1Click();
    if (expect_close) {
      EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.isVisible(); }, 120000))
          << "the window did not close after the last diameter";
    } else {
      QTest::qWait(200);
      EXPECT_TRUE(window.isVisible());
    }
  }
  return ReadRows(database.db(), nn);
}

const ProgramVariant* const kVariants[] = {&BandVariant(), &RadialVariant()};

TEST(RunEndToEndTest, WindowAndCommandLineWriteTheSameRows) {
  for (const ProgramVariant* variant : kVariants) {
    TempDatabase in_window;
    TempDatabase on_command_line;
    const int nn = in_window.ImportTask(testing::SmallTaskJson(4));
    on_command_line.ImportTask(testing::SmallTaskJson(4));

    testing::RecordingDesktop desktop;
    const RowsByDiameter window_rows = RunInWindow(*variant, in_window, nn, desktop);
    EXPECT_TRUE(desktop.boxes.empty()) << MethodName(*variant);
    EXPECT_GE(window_rows.size(), 4u) << MethodName(*variant);

    const CommandResult result = RunMillplan(std::string("run ") + MethodName(*variant) + " " +
                                             on_command_line.path() + " 4 --threads 2");
    EXPECT_EQ(result.exit_code, 0) << result.output;
    EXPECT_EQ(ReadRows(on_command_line.db(), nn), window_rows) << MethodName(*variant);
  }
}

TEST(RunEndToEndTest, CommandLineRunsTheDiametersTheSettingsName) {
  static const struct {
    const char* name;
    const char* options;
    int exit_code;
    std::vector<int> diameters;
    int stored_d_fin;
    const char* message;
  } cases[] = {
      {"one diameter", "--d-start 220 --d-fin 220", 0, {220}, 220, ""},
      {"finish between steps", "--d-start 200 --d-fin 225", 0, {200, 210, 220}, 225, ""},
      {"finish capped to the largest diameter",
       "--d-start 230 --d-fin 300",
       0,
       {230, 240},
       240,
       ""},
      {"start below the smallest diameter",
       "--d-start 190 --d-fin 240",
       1,
       {},
       240,
       "no single row for diameter 190"},
      {"start above finish",
       "--d-start 240 --d-fin 200",
       1,
       {},
       240,
       "start diameter 240 is above the finish diameter 200"},
      {"depth out of the window's range",
       "--depth 26",
       1,
       {},
       240,
       "--depth must lie between 1 and 25"},
  };
  for (const auto& c : cases) {
    TempDatabase database;
    const int nn = database.ImportTask(testing::SmallTaskJson(5));
    const CommandResult result =
        RunMillplan("run band " + database.path() + " 5 --threads 2 " + c.options);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.name << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.name << "\n" << result.output;
    EXPECT_EQ(Diameters(ReadRows(database.db(), nn)), c.diameters) << c.name;
    SQLite::Statement stored(database.db(), "select d_fin from parameters1");
    stored.executeStep();
    EXPECT_EQ(stored.getColumn(0).getInt(), c.stored_d_fin) << c.name;
  }
}

// `run` says first which settings it uses and where each came from, and that
// the options given stay stored: runs one after another on one database.
TEST(RunEndToEndTest, CommandLineSaysFirstWhichSettingsItUsesAndWhereEachCameFrom) {
  TempDatabase database;
  database.ImportTask(testing::SmallTaskJson(5));
  database.db().exec("update parameters1 set depth = 0");
  static const struct {
    const char* options;
    std::vector<std::string> said;  // lines, runs of spaces written as one
    bool says_stored;               // "The options given stay stored ..."
  } runs[] = {
      {"--d-start 220 --d-fin 230 --kerf 3",
       {"start diameter 220 mm given as --d-start, stored in parameters1 for the next run",
        "finish diameter 230 mm given as --d-fin, stored in parameters1 for the next run",
        "options per diameter 1 stored 0, outside the window's range: used at its end, as the "
        "window would",
        "saw kerf 3 mm given as --kerf, stored in parameters1 for the next run",
        "lafet off stored in parameters1"},
       true},
      // The next run starts from what the options of the last one stored.
      {"",
       {"start diameter 220 mm stored in parameters1",
        "finish diameter 230 mm stored in parameters1", "saw kerf 3 mm stored in parameters1"},
       false},
      {"--d-fin 300 --lafet",
       {"finish diameter 240 mm the task's largest diameter, stored so as the window does "
        "(--d-fin gave 300 mm)",
        "lafet on given as --lafet, stored in parameters1 for the next run"},
       true},
  };
  for (const auto& run : runs) {
    const CommandResult result =
        RunMillplan("run band " + database.path() + " 5 --threads 2 " + run.options);
    EXPECT_EQ(result.exit_code, 0) << run.options << "\n" << result.output;
    std::string squeezed;
    for (const char c : result.output) {
      if (c != ' ' || squeezed.empty() || squeezed.back() != ' ') squeezed += c;
    }
    EXPECT_EQ(squeezed.rfind("Settings (parameters1 row 1):\n", 0), 0u) << squeezed;
    for (const std::string& line : run.said) {
      EXPECT_NE(squeezed.find("\n " + line + "\n"), std::string::npos) << line << "\n" << squeezed;
    }
    EXPECT_EQ(squeezed.find("The options given stay stored") != std::string::npos, run.says_stored)
        << squeezed;
  }
}

// Every refusal comes before anything is stored in parameters1 or deleted
// from moving: the settings row and the task's earlier rows stay as they were.
TEST(RunEndToEndTest, CommandLineRefusalsStoreAndDeleteNothing) {
  static const struct {
    const char* name;
    const char* setup;         // SQL run before, or ""
    const char* guard_folder;  // or "" for the test's own
    const char* options;
    bool hold_guard;
    int exit_code;
    const char* message;
  } cases[] = {
      {"option of the other method", "", "", "radial %DB% 5 --d-start 300 --depth 7 --lafet", false,
       1, "--lafet belongs to the band-saw method"},
      {"option out of range after valid ones", "", "", "band %DB% 5 --d-start 300 --depth 26",
       false, 1, "--depth must lie between 1 and 25"},
      {"row numbers would pass 2147483647",
       "insert into moving values (2147483640, 9, 1, 1, 0, 0, 0, 0)", "",
       "band %DB% 5 --d-start 200 --depth 7", false, 1, "numbers would pass 2147483647"},
      {"another optimiser runs", "", "", "band %DB% 5 --d-start 200 --depth 7", true, 4,
       "another optimiser (bandplan, spokeplan or millplan run) of this user is running"},
      {"guard cannot be made", "", "/nonexistent/millplan-guard",
       "band %DB% 5 --d-start 200 --depth 7", false, 1,
       "the single-instance guard cannot be made: cannot create the guard folder"},
      {"task that does not exist", "", "", "band %DB% 99 --d-start 200", false, 1,
       "task 99 does not exist: table tasks has no row nn 99"},
      {"negative stored kerf", "update parameters1 set w_cutt = -2", "",
       "band %DB% 5 --d-start 200", false, 1, "column w_cutt: value -2 lies outside 0 ... 100"},
      // Table moving without a column the run reads or writes, or with a rule
      // of the host's that refuses its rows: refused before a row is deleted.
      {"moving without vers", "alter table moving drop column vers", "", "band %DB% 5 --depth 7",
       false, 1, "table moving has no column named vers; nothing was deleted or written"},
      {"moving without turn", "alter table moving drop column turn", "", "radial %DB% 5", false, 1,
       "table moving has no column named turn"},
      {"moving without topx", "alter table moving drop column topx", "", "band %DB% 5 --best",
       false, 1, "table moving has no column named topx"},
      {"moving without leftx", "alter table moving drop column leftx", "", "band %DB% 5", false, 1,
       "table moving has no column named leftx"},
      {"moving without nn_mov", "alter table moving drop column nn_mov", "", "band %DB% 5", false,
       1, "table moving has no column named nn_mov"},
      {"moving without d_main", "alter table moving drop column d_main", "", "band %DB% 5", false,
       1, "table moving has no column named d_main"},
      {"moving without nn_task", "drop index moving_task; alter table moving drop column nn_task",
       "", "band %DB% 5", false, 1, "table moving has no column named nn_task"},
      {"moving without nn", "alter table moving rename column nn to nr", "", "band %DB% 5", false,
       1, "table moving cannot be used: no such column: nn"},
      {"a column of the host's the run leaves empty",
       "create table m2 as select *, 'host' as drawn_by from moving; "
       "drop table moving; create table moving (nn integer, nn_task integer, nn_mov integer, "
       "d_main integer, topx integer, leftx integer, turn integer, vers integer, "
       "drawn_by text not null); insert into moving select * from m2; drop table m2",
       "", "band %DB% 5", false, 1,
       "table moving refuses the run's rows: NOT NULL constraint failed: moving.drawn_by"},
      {"a trigger of the host's",
       "create trigger no_rows before insert on moving begin select raise(abort, 'locked by "
       "the planner'); end",
       "", "radial %DB% 5", false, 1, "table moving refuses the run's rows: locked by the planner"},
  };
  for (const auto& c : cases) {
    TempDatabase database;
    database.ImportTask(testing::SmallTaskJson(5));
    database.db().exec("insert into moving values (10, 5, 1, 400, 0, 0, 0, 0)");
    if (*c.setup) database.db().exec(c.setup);
    const auto snapshot = [&database] {
      std::string text;
      for (const char* sql : {"select * from parameters1", "select * from moving order by rowid"}) {
        SQLite::Statement query(database.db(), sql);
        while (query.executeStep()) {
          for (int i = 0; i < query.getColumnCount(); ++i)
            text += query.getColumn(i).getString() + ",";
          text += ";";
        }
      }
      return text;
    };
    const std::string before = snapshot();
    std::optional<InstanceGuard> held;
    if (c.hold_guard)
      held = InstanceGuard::Acquire(build_settings::kGuardName, testing::OwnGuardFolder());
    std::string arguments = std::string("run ") + c.options;
    arguments.replace(arguments.find("%DB%"), 4, database.path());
    const CommandResult refused =
        *c.guard_folder ? RunMillplan(arguments, c.guard_folder) : RunMillplan(arguments);
    EXPECT_EQ(refused.exit_code, c.exit_code) << c.name << "\n" << refused.output;
    EXPECT_NE(refused.output.find(c.message), std::string::npos) << c.name << "\n"
                                                                 << refused.output;
    EXPECT_EQ(snapshot(), before) << c.name;
  }
}

// What import accepts, run accepts: the same checks, on the rows as written.
TEST(RunEndToEndTest, ImportRefusesWhatRunWouldRefuseAndWritesNothing) {
  static const struct {
    const char* change;  // JSON members replacing the small task's
    const char* message;
  } cases[] = {
      {R"("sizes": [{"h": 25, "w": 100, "l": -5, "stoim": 1}])",
       "column l: value -5 lies outside 1 ... 20000"},
      {R"("sizes": [{"h": 25, "w": 100, "l": 3000, "stoim": -1}])",
       "column stoim: value -1 lies outside"},
      {R"("diameters": [{"d_main": 99999, "d_ext": 200}])",
       "table circ, row d_main 99999, column d_main"},
      {R"("checked_zabolon": true, "percent_zabolon": 101)",
       "table tasks, row nn 5, column percent_zabolon"},
      {R"("settings": {"w_cutt": -1})", "table parameters1, row 1, column w_cutt: value -1"},
      // A stored kerf runs as stored up to 100 mm, as run --kerf takes it.
      {R"("settings": {"w_cutt": 101})", "column w_cutt: value 101 lies outside 0 ... 100"},
      // Run ends at once for these: nothing to saw, nothing to saw from, no single row.
      {R"("sizes": [])", "task 5 has no board sizes in table mov"},
      {R"("sizes": [{"h": 0, "w": 100, "l": 3000, "stoim": 1}])", "task 5 has no board sizes"},
      {R"("diameters": [])", "task 5 has no diameters in table circ"},
      {R"("diameters": [{"d_main": 200, "d_ext": 230}, {"d_main": 200, "d_ext": 240}])",
       "row d_main 200: task 5 lists the diameter twice"},
      // Read as signed 64 bits these would wrap to -1 and -140.
      {R"("nn": 18446744073709551615)", "task.nn: 18446744073709551615 is beyond 32 bits"},
      {R"("diameters": [{"d_main": 18446744073709551476, "d_ext": 200}])",
       "task.diameters[0].d_main: 18446744073709551476 is beyond 32 bits"},
  };
  for (const auto& c : cases) {
    TempDatabase database;
    nlohmann::json task = nlohmann::json::parse(testing::SmallTaskJson(5));
    task.update(nlohmann::json::parse(std::string("{") + c.change + "}"));
    const std::string task_path = (database.folder() / "task.json").string();
    std::ofstream(task_path) << task.dump();
    const CommandResult result = RunMillplan("import " + database.path() + " " + task_path);
    EXPECT_EQ(result.exit_code, 1) << c.change << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.change << "\n"
                                                                << result.output;
    SQLite::Statement tasks(database.db(), "select count(*) from tasks");
    tasks.executeStep();
    EXPECT_EQ(tasks.getColumn(0).getInt(), 0) << c.change;
  }
}

TEST(RunEndToEndTest, WindowRefusesARunWhoseRowNumbersWouldRunOut) {
  TempDatabase database;
  const int nn = database.ImportTask(testing::SmallTaskJson(6));
  database.db().exec("insert into moving values (2147483640, 6, 1, 400, 0, 0, 0, 0)");
  testing::RecordingDesktop desktop;
  const RowsByDiameter rows = RunInWindow(BandVariant(), database, nn, desktop, false);
  ASSERT_EQ(rows.size(), 1u);  // the task's earlier row is still there
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_NE(desktop.boxes[0].message.text.find("the highest nn is 2147483640"), std::string::npos)
      << desktop.boxes[0].message.text;
}

// The programs' Run refuses what table moving would refuse as the command
// line does, in its "Ошибка базы данных" box, before the task's rows go.
TEST(RunEndToEndTest, WindowRefusesAMovingTableThatCannotTakeItsRowsAndDeletesNothing) {
  static const struct {
    const char* setup;
    const char* message;
  } cases[] = {
      {"alter table moving drop column vers", "table moving has no column named vers"},
      {"alter table moving drop column turn", "table moving has no column named turn"},
      {"alter table moving drop column topx", "table moving has no column named topx"},
      {"alter table moving drop column nn_mov", "table moving has no column named nn_mov"},
      {"create trigger no_rows before insert on moving begin select raise(abort, 'no'); end",
       "table moving refuses the run's rows: no"},
  };
  for (const auto& c : cases) {
    for (const ProgramVariant* variant : kVariants) {
      const std::string name = std::string(MethodName(*variant)) + ", " + c.setup;
      TempDatabase database;
      const int nn = database.ImportTask(testing::SmallTaskJson(6));
      database.db().exec("insert into moving (nn, nn_task, d_main) values (10, 6, 400)");
      database.db().exec(c.setup);
      testing::RecordingDesktop desktop;
      TaskContext context = LoadTaskContext(*variant, 0, nn, database.path(), 2);
      {
        PlanForm window(*variant, context, desktop);
        new WindowRun(window, RunnerFor(variant->method));
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        window.Button1Click();
        QTest::qWait(100);
      }
      EXPECT_EQ(database.db().execAndGet("select count(*) from moving").getInt(), 1) << name;
      ASSERT_EQ(desktop.boxes.size(), 1u) << name;
      const std::string& text = desktop.boxes[0].message.text;
      EXPECT_EQ(text.rfind("Ошибка базы данных: ", 0), 0u) << name << ": " << text;
      EXPECT_NE(text.find(c.message), std::string::npos) << name << ": " << text;
      EXPECT_NE(text.find("nothing was deleted or written"), std::string::npos) << name;
    }
  }
}

TEST(RunEndToEndTest, WindowReportsBadDiametersAndStaysOpen) {
  TempDatabase database;
  const int nn = database.ImportTask(testing::SmallTaskJson(6));
  database.db().exec("update parameters1 set d_start = 190");
  testing::RecordingDesktop desktop;
  const RowsByDiameter rows = RunInWindow(BandVariant(), database, nn, desktop, false);
  EXPECT_TRUE(rows.empty());
  ASSERT_EQ(desktop.boxes.size(), 1u);
  EXPECT_EQ(desktop.boxes[0].message.text, "Ошибка в данных описания задачи, диаметр 190");
  EXPECT_EQ(desktop.boxes[0].message.icon, BoxIcon::kInformation);

  database.db().exec("update parameters1 set d_start = 240, d_fin = 200");
  testing::RecordingDesktop second;
  RunInWindow(RadialVariant(), database, nn, second, false);
  ASSERT_EQ(second.boxes.size(), 1u);
  EXPECT_EQ(second.boxes[0].message.text, "Начальный диаметр  больше конечного");
  EXPECT_EQ(second.boxes[0].message.icon, BoxIcon::kError);

  // A negative kerf in the stored settings is refused when the task is read.
  database.db().exec("update parameters1 set d_start = 200, d_fin = 240, w_cutt = -2");
  EXPECT_THROW(LoadTaskContext(BandVariant(), 0, nn, database.path(), 2), DataError);

  // Stored after the task was read, Run still refuses it.
  database.db().exec("update parameters1 set w_cutt = 3");
  TaskContext context = LoadTaskContext(BandVariant(), 0, nn, database.path(), 2);
  database.db().exec("update parameters1 set w_cutt = -2");
  testing::RecordingDesktop third;
  {
    PlanForm window(BandVariant(), context, third);
    new WindowRun(window, RunnerFor(Method::kBand));
    window.show();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    window.Button1Click();
    QTest::qWait(200);
  }
  EXPECT_TRUE(ReadRows(database.db(), nn).empty());
  ASSERT_EQ(third.boxes.size(), 1u);
  EXPECT_EQ(third.boxes[0].message.text, "Отрицательная толщина пропила в настройках задачи");
}

// The locks another program may hold on the file, each of which makes a run wait.
enum class LockKind {
  kReserved,   // a write transaction: readers go on, writers wait
  kPending,    // a writer waiting to commit for a reader to finish: new readers wait too
  kExclusive,  // a commit in progress: every statement waits
};

const char* LockName(LockKind kind) {
  return kind == LockKind::kReserved  ? "RESERVED"
         : kind == LockKind::kPending ? "PENDING"
                                      : "EXCLUSIVE";
}

// Another program's lock on the file, taken in the constructor and let go
// `hold` later; the destructor waits until it is.
class HostLock {
 public:
  HostLock(const std::string& path, LockKind kind, std::chrono::milliseconds hold) {
    std::atomic<int> ready{0};
    const auto connect = [path] {
      return std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE, 60000);
    };
    if (kind == LockKind::kPending) {
      // A reader keeps its SHARED lock; a writer's commit then waits for it holding PENDING.
      threads_.emplace_back([connect, hold, &ready] {
        auto reader = connect();
        reader->exec("begin");
        reader->execAndGet("select count(*) from tasks");
        ++ready;
        std::this_thread::sleep_for(hold);
        reader->exec("commit");
      });
      while (ready < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      threads_.emplace_back([connect, &ready] {
        auto writer = connect();
        writer->exec("begin immediate");
        writer->exec("update tasks set dh = dh");
        ++ready;
        writer->exec("commit");  // waits for the reader
      });
      while (ready < 2) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the commit is waiting
      return;
    }
    threads_.emplace_back([connect, kind, hold, &ready] {
      auto host = connect();
      host->exec(kind == LockKind::kReserved ? "begin immediate" : "begin exclusive");
      host->exec("update tasks set dh = dh");
      ++ready;
      std::this_thread::sleep_for(hold);
      host->exec("commit");
    });
    while (ready < 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~HostLock() {
    for (std::thread& thread : threads_) thread.join();
  }

 private:
  std::vector<std::thread> threads_;
};

constexpr LockKind kLockKinds[] = {LockKind::kReserved, LockKind::kPending, LockKind::kExclusive};

TEST(RunEndToEndTest, ARunWaitsForEveryKindOfLockSaysSoAndKeepsEveryDiameter) {
  for (const LockKind kind : kLockKinds) {
    TempDatabase database;
    const int nn = database.ImportTask(testing::SmallTaskJson(6));
    CommandResult result;
    {
      const HostLock lock(database.path(), kind, std::chrono::milliseconds(1500));
      result = RunMillplan("run band " + database.path() + " " + std::to_string(nn) +
                           " --busy-timeout 60");
    }
    EXPECT_EQ(result.exit_code, 0) << LockName(kind) << "\n" << result.output;
    EXPECT_NE(result.output.find("waiting for the database, another program holds its lock"),
              std::string::npos)
        << LockName(kind) << "\n"
        << result.output;
    EXPECT_EQ(ReadRows(database.db(), nn).size(), 5u)
        << LockName(kind);  // every diameter 200 ... 240
  }
}

// The window's front end, counting the waits it is told of.
class CountingWindowRun : public WindowRun {
 public:
  using WindowRun::WindowRun;
  void WaitingForDatabase(double timeout_seconds) override {
    ++waits;
    WindowRun::WaitingForDatabase(timeout_seconds);
  }
  std::atomic<int> waits{0};
};

TEST(RunEndToEndTest, WindowTellsThatTheRunWaitsForEveryKindOfLock) {
  for (const LockKind kind : kLockKinds) {
    TempDatabase database;
    const int nn = database.ImportTask(testing::SmallTaskJson(6));
    TaskContext context = LoadTaskContext(BandVariant(), 0, nn, database.path(), 2);
    testing::RecordingDesktop desktop;
    {
      PlanForm window(BandVariant(), context, desktop);
      auto* run = new CountingWindowRun(window, RunnerFor(Method::kBand));
      window.show();
      EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
      {
        const HostLock lock(database.path(), kind, std::chrono::milliseconds(1500));
        window.Button1Click();  // its first statement waits on this thread
      }
      EXPECT_TRUE(QTest::qWaitFor([&window] { return !window.isVisible(); }, 120000))
          << LockName(kind);
      EXPECT_GE(run->waits.load(), 1) << LockName(kind);
    }
    EXPECT_TRUE(desktop.boxes.empty()) << LockName(kind);
    EXPECT_EQ(ReadRows(database.db(), nn).size(), 5u) << LockName(kind);
  }
}

TEST(RunEndToEndTest, WindowShowsTheWaitInItsNote) {
  TempDatabase database;
  const int nn = database.ImportTask(testing::SmallTaskJson(6));
  TaskContext context = LoadTaskContext(BandVariant(), 0, nn, database.path(), 2);
  testing::RecordingDesktop desktop;
  PlanForm window(BandVariant(), context, desktop);
  auto* run = new WindowRun(window, RunnerFor(Method::kBand));
  window.show();
  std::thread worker([run] { run->WaitingForDatabase(120); });  // as a waiting worker does
  worker.join();
  EXPECT_TRUE(QTest::qWaitFor(
      [&window] { return window.label6().text().startsWith("Waiting for the database"); }, 5000));
  EXPECT_TRUE(window.label6().isVisible());
}

// Which run wrote the rows is kept beside them: a command that reads them as
// the other method's is refused, the kerf they were cut with is the one used,
// and rows a program rewrote since are read with a note.
TEST(RunEndToEndTest, RowsOfOneMethodAreNeverReadAsTheOthers) {
  TempDatabase database;
  const int nn = database.ImportTask(testing::SmallTaskJson(6));
  const std::string db = database.path();
  const std::string folder = database.folder().string();
  std::ofstream(folder + "/logs.csv") << "240,4\n";
  std::ofstream(folder + "/order.csv") << "25,100,3000,0\n";
  const std::string plan = "plan " + db + " 6 --logs " + folder + "/logs.csv --order " + folder +
                           "/order.csv --out " + folder + "/plan";
  ASSERT_EQ(RunMillplan("run radial " + db + " 6").exit_code, 0);
  database.db().exec("update parameters1 set w_cutt = 9");  // changed since the run
  const char* const refused =
      "task 6's rows in moving were written by millplan run radial "
      "(centre board off, kerf 3 mm, 3 options): they are not band rows";
  static const struct {
    std::string arguments;
    int exit_code;
    std::string message;
  } cases[] = {
      {"check band " + db + " 6", 2, refused},
      {"render band " + db + " 6 --out " + folder + "/render", 2, refused},
      {plan + " --method band", 2, refused},
      {"check radial " + db + " 6", 0, "kerf 3 mm (the settings of the run that wrote the rows)"},
      {plan, 0, "Plan: "},
  };
  for (const auto& c : cases) {
    const CommandResult result = RunMillplan(c.arguments);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.arguments << "\n" << result.output;
    EXPECT_NE(result.output.find(c.message), std::string::npos) << c.arguments << "\n"
                                                                << result.output;
    EXPECT_LT(result.output.size(), 1000u) << c.arguments;
  }
  // The plan drew the options it saws as the radial method's, from the record.
  EXPECT_TRUE(std::filesystem::exists(folder + "/plan/plan_radial_d240_v0.svg"));
  EXPECT_FALSE(std::filesystem::exists(folder + "/render"));

  // bandplan runs the task: its rows carry no record, and the old one no
  // longer describes them; either method reads them, with a note.
  database.db().exec("update parameters1 set w_cutt = 3");
  testing::RecordingDesktop desktop;
  const RowsByDiameter rows = RunInWindow(BandVariant(), database, nn, desktop);
  ASSERT_EQ(rows.size(), 5u);
  const CommandResult band = RunMillplan("check band " + db + " 6");
  EXPECT_EQ(band.exit_code, 0) << band.output;
  EXPECT_NE(band.output.find("note: task 6's rows in moving changed after millplan run radial"),
            std::string::npos)
      << band.output;
  EXPECT_NE(band.output.find("kerf 3 mm (the settings in parameters1)"), std::string::npos);
  const CommandResult unknown = RunMillplan(plan);
  EXPECT_EQ(unknown.exit_code, 0) << unknown.output;
  EXPECT_NE(unknown.output.find("no drawings of the options"), std::string::npos) << unknown.output;
}

// A task of 20 mm classes: millplan runs, compares and plans its own
// diameters with both methods and says that it departs from the programs,
// which step by 10 mm and stop at the first gap, as the host expects them to.
TEST(RunEndToEndTest, ATaskOfDiameterClassesRunsComparesAndPlansOnItsOwnDiameters) {
  TempDatabase database;
  nlohmann::json task = nlohmann::json::parse(testing::SmallTaskJson(8));
  task["diameters"] = nlohmann::json::array();
  for (const int d : {200, 220, 240, 260}) {
    task["diameters"].push_back({{"d_main", d}, {"d_ext", d + 32}});
  }
  task["settings"]["d_fin"] = 260;
  const std::string folder = database.folder().string();
  const std::string db = database.path();
  std::ofstream(folder + "/task.json") << task.dump();
  const CommandResult imported = RunMillplan("import " + db + " " + folder + "/task.json");
  ASSERT_EQ(imported.exit_code, 0) << imported.output;
  for (const char* says :
       {"no diameter 210 between 200 and 220 (and 2 more gaps): bandplan and spokeplan go in "
        "steps of 10 mm",
        "the diameters are classes every 20 mm: millplan run, compare and plan (and their "
        "best-value mode) run them all, 200 to 260 mm"}) {
    EXPECT_NE(imported.output.find(says), std::string::npos) << imported.output;
  }

  const std::string departs =
      "Diameter classes: the task's diameters step by 20 mm: this run computes its 4 diameters "
      "from 200 to 260 mm, where bandplan and spokeplan step by 10 mm from the start diameter "
      "and stop at 210, which no row describes.";
  // Measured logs, put into the class at or below each.
  std::ofstream(folder + "/logs.csv") << "d_main,count\n205,3\n248,2\n260,1\n";
  std::ofstream(folder + "/order.csv") << "25,100,3000,4\n";
  const std::string plan =
      "plan " + db + " 8 --logs " + folder + "/logs.csv --order " + folder + "/order.csv ";
  // The radial method finds no option for 200 mm: those logs stay in the yard.
  static const struct {
    const char* method;
    const char* summary;
    std::vector<int> with_rows;
    std::string classed;
  } methods[] = {
      {"band",
       "4 diameters: 4 with options",
       {200, 220, 240, 260},
       "Measured diameters into the class at or below each: 200 mm: 3 logs (205 mm, line 2); "
       "240 mm: 2 logs (248 mm, line 3)."},
      {"radial",
       "4 diameters: 3 with options, 1 without an option",
       {220, 240, 260},
       "Measured diameters into the class at or below each: 200 mm: 3 logs (205 mm, line 2, no "
       "options); 240 mm: 2 logs (248 mm, line 3).\nKept in the yard, no options to saw: 3 logs "
       "(200 mm: 3); "},
  };
  for (const auto& [method, summary, with_rows, classed] : methods) {
    const CommandResult run = RunMillplan(std::string("run ") + method + " " + db + " 8");
    EXPECT_EQ(run.exit_code, 0) << method << "\n" << run.output;
    EXPECT_NE(run.output.find(departs), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(summary), std::string::npos) << run.output;
    EXPECT_EQ(Diameters(ReadRows(database.db(), 8)), with_rows);
    const CommandResult planned = RunMillplan(plan + "--method " + method);
    EXPECT_EQ(planned.exit_code, 0) << method << "\n" << planned.output;
    EXPECT_NE(planned.output.find(classed), std::string::npos) << planned.output;
    const CommandResult best = RunMillplan(plan + "--best " + method);
    EXPECT_EQ(best.exit_code, 0) << method << "\n" << best.output;
    for (const std::string& says : {departs, classed}) {
      EXPECT_NE(best.output.find(says), std::string::npos) << method << "\n" << best.output;
    }
  }
  const CommandResult best_run = RunMillplan("run band " + db + " 8 --best");
  EXPECT_EQ(best_run.exit_code, 0) << best_run.output;
  EXPECT_NE(best_run.output.find(departs), std::string::npos) << best_run.output;
  EXPECT_EQ(Diameters(ReadRows(database.db(), 8)), (std::vector<int>{200, 220, 240, 260}));
  const CommandResult compared = RunMillplan("compare " + db + " 8 --out " + folder + "/compare");
  EXPECT_EQ(compared.exit_code, 0) << compared.output;
  EXPECT_NE(compared.output.find(departs), std::string::npos) << compared.output;
  EXPECT_NE(compared.output.find("16 diameter runs"), std::string::npos) << compared.output;

  // bandplan steps by 10 mm as before: 200, then the data error box at 210.
  testing::RecordingDesktop desktop;
  const RowsByDiameter rows = RunInWindow(BandVariant(), database, 8, desktop, false);
  EXPECT_EQ(Diameters(rows), std::vector<int>{200});
  ASSERT_FALSE(desktop.boxes.empty());  // again at every later hand-over
  for (const auto& box : desktop.boxes) {
    EXPECT_EQ(box.message.text, "Ошибка в данных описания задачи, диаметр 210");
  }
}

TEST(RunEndToEndTest, CombinationLimitEndsTheCommandLineRun) {
  // A 140 mm diameter of a huge untapered log with thin boards: the radial
  // method's 20000 stacks for 140 mm fill up at once.
  TempDatabase database;
  const int nn = database.ImportTask(R"({"nn": 7, "l": 1000,
      "sizes": [{"h": 10, "w": 10, "l": 1000, "stoim": 1}, {"h": 12, "w": 10, "l": 1000, "stoim": 1},
                {"h": 14, "w": 10, "l": 1000, "stoim": 1}, {"h": 16, "w": 10, "l": 1000, "stoim": 1}],
      "diameters": [{"d_main": 140, "d_ext": 1000, "mm_zabolon": 1000}],
      "settings": {"d_start": 140, "d_fin": 140, "depth": 3, "w_cutt": 3}})");
  const CommandResult result = RunMillplan("run radial " + database.path() + " 7");
  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_NE(result.output.find("Оптимизация будет завершена на 140 диаметре"), std::string::npos)
      << result.output;
  EXPECT_TRUE(ReadRows(database.db(), nn).empty());
}

// A worker whose diameter cannot be written (here a trigger of the host
// refuses its rows) is told with its message; the other diameters keep their
// rows and the run ends with exit code 1, not with an abort.
TEST(RunEndToEndTest, AFailingWorkerIsToldAndTheCommandLineRunExitsOne) {
  TempDatabase database;
  const int nn = database.ImportTask(testing::SmallTaskJson(6));
  database.db().exec(
      "create trigger refuse before insert on moving when new.d_main = 440 "
      "begin select raise(abort, 'no room for diameter 220'); end");
  const CommandResult result = RunMillplan("run band " + database.path() + " 6 --threads 2");
  EXPECT_EQ(result.exit_code, 1) << result.output;
  EXPECT_NE(result.output.find("diameter 220 failed, its rows were not written: no room for "
                               "diameter 220"),
            std::string::npos)
      << result.output;
  const RowsByDiameter rows = ReadRows(database.db(), nn);
  EXPECT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows.count(220), 0u);
}

// The words of each line of a run's output.
std::vector<std::vector<std::string>> Words(const std::string& output) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string>& split = lines.emplace_back();
    for (std::string word; words >> word;) split.push_back(word);
  }
  return lines;
}

// One figure, one rounding: the summary's value of each diameter's best
// option reads as the saw-time table's value of its option 0, though one
// sums the boards in SQL and the other in the report.
void ExpectTheSummaryReadsAsTheSawTimeTable(const std::string& output, const std::string& name) {
  std::map<std::string, std::string> summary;  // Ø -> value
  std::map<std::string, std::string> table;
  for (const std::vector<std::string>& words : Words(output)) {
    const bool number = !words.empty() && std::isdigit(static_cast<unsigned char>(words[0][0]));
    if (number && words.size() == 4) summary[words[0]] = words[3];
    if (number && words.size() == 8 && words[1] == "0") table[words[0]] = words[6];
  }
  EXPECT_GT(summary.size(), 20u) << name << "\n" << output;
  for (const auto& [d_main, value] : summary) {
    EXPECT_EQ(table[d_main], value) << name << ", Ø " << d_main;
  }
}

TEST(RunEndToEndTest, DemoTaskPassesTheGeometricCheck) {
  // No board of any option may leave the log over its own length, reach into
  // the core, overlap another or face one closer than the kerf, in any variant
  // of either method.
  static const struct {
    const char* method;
    const char* options;
    Method kind;
  } cases[] = {
      {"band", "--no-lafet", Method::kBand},
      {"band", "--lafet", Method::kBand},
      {"radial", "--no-board-center", Method::kRadial},
      {"radial", "--board-center", Method::kRadial},
  };
  for (const auto& c : cases) {
    TempDatabase database;
    const std::string task_path = std::string(MILLPLAN_SOURCE_DIR) + "/demo/demo_task.json";
    ASSERT_EQ(RunMillplan("import " + database.path() + " " + task_path).exit_code, 0);
    const int nn = 1;  // the demo task's number
    const CommandResult run = RunMillplan(std::string("run ") + c.method + " " + database.path() +
                                          " 1 --threads 2 " + c.options);
    ASSERT_EQ(run.exit_code, 0) << run.output;
    ExpectTheSummaryReadsAsTheSawTimeTable(run.output, std::string(c.method) + " " + c.options);
    const report::CheckResult result = report::CheckTaskFully(database.path(), nn, c.kind);
    EXPECT_GT(result.boards_checked, 100) << c.method << " " << c.options;
    for (const report::Finding& finding : result.findings) {
      ADD_FAILURE() << c.method << " " << c.options << ": " << report::DescribeFinding(finding);
    }
  }
}

}  // namespace
}  // namespace millplan
