// `millplan`'s own command line: the version, the help with its exit codes, and
// usage errors that exit 2 and name what was wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/command_runner.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

using testing::CommandResult;
using testing::RunMillplan;

TEST(CommandLineTest, UsageErrorsExitTwoAndNameWhatWasWrong) {
  testing::TempDatabase database;
  const int nn = database.ImportTask(testing::SmallTaskJson());
  const std::string task = database.path() + " " + std::to_string(nn);
  static const struct {
    std::string arguments;
    const char* named;  // in the message on standard error
  } cases[] = {
      {"", "a subcommand is required"},
      {"bogus", "unknown subcommand \"bogus\""},
      {"--bogus", "unknown option \"--bogus\""},
      {"init", "DB is required"},
      {"run sideways " + task, "sideways"},
      {"run band " + task + " --bogus", "--bogus"},
      {"run band " + task + " --kerf thin", "--kerf"},
      {"run band " + database.path() + " first", "TASK"},
      {"check band " + task + " extra", "extra"},
  };
  for (const auto& c : cases) {
    const CommandResult result = RunMillplan(c.arguments);
    EXPECT_EQ(result.exit_code, 2) << c.arguments << "\n" << result.printed();
    EXPECT_NE(result.err.find(c.named), std::string::npos) << c.arguments << "\n" << result.err;
    EXPECT_EQ(result.out, "") << c.arguments;
  }
  // None of them ran: the task has no rows.
  EXPECT_EQ(database.db().execAndGet("SELECT count(*) FROM moving").getInt(), 0);
}

// A file named on the command line that cannot be read is a usage error for
// every subcommand alike.
TEST(CommandLineTest, AnInputFileThatCannotBeReadExitsTwoEverywhere) {
  testing::TempDatabase database;
  const int nn = database.ImportTask(testing::SmallTaskJson());
  const std::string db = database.path();
  const std::string folder = database.folder().string();
  const std::string missing = folder + "/missing.csv";
  const std::string unreadable = folder + "/unreadable.csv";
  std::ofstream(unreadable) << "200,1\n";
  std::filesystem::permissions(unreadable, std::filesystem::perms::none);
  const bool can_refuse_reading = std::ifstream(unreadable).fail();  // not as root
  const std::string task = std::to_string(nn);
  static const char* const kLines = " --order ";
  struct Case {
    std::string arguments;
    std::string named;
    bool needs_permissions;
  };
  const std::vector<Case> cases = {
      {"import " + db + " " + missing, missing, false},
      {"import " + db + " " + folder, folder, false},
      {"import " + db + " " + unreadable, "cannot read " + unreadable, true},
      {"import " + missing + " " + db, missing, false},
      {"plan " + db + " " + task + " --logs " + missing + kLines + db, missing, false},
      {"plan " + db + " " + task + " --logs " + folder + kLines + db, folder, false},
      {"plan " + db + " " + task + " --logs " + unreadable + kLines + unreadable,
       "cannot read " + unreadable, true},
      {"plan " + missing + " " + task + " --logs " + db + kLines + db, missing, false},
      {"run band " + missing + " " + task, missing, false},
      {"render band " + folder + " " + task + " --out " + folder, folder, false},
      {"check band " + missing + " " + task, missing, false},
      {"compare " + missing + " " + task + " --out " + folder, missing, false},
  };
  for (const Case& c : cases) {
    if (c.needs_permissions && !can_refuse_reading) continue;
    const CommandResult result = RunMillplan(c.arguments);
    EXPECT_EQ(result.exit_code, 2) << c.arguments << "\n" << result.printed();
    EXPECT_NE(result.err.find(c.named), std::string::npos) << c.arguments << "\n" << result.err;
  }
  EXPECT_EQ(database.db().execAndGet("SELECT count(*) FROM tasks").getInt(), 1);
}

TEST(CommandLineTest, ImportOfAnExistingTaskSaysHowManyOfItsRowsItDeleted) {
  testing::TempDatabase database;
  const std::string task_path = (database.folder() / "task.json").string();
  std::ofstream(task_path) << testing::SmallTaskJson(7);
  ASSERT_EQ(RunMillplan("import " + database.path() + " " + task_path).exit_code, 0);
  database.db().exec(
      "insert into moving (nn_task, nn_mov, d_main) values (7, 1, 400), (7, 1, 400)");
  const CommandResult result = RunMillplan("import " + database.path() + " " + task_path);
  EXPECT_EQ(result.exit_code, 0) << result.printed();
  EXPECT_EQ(result.out, "7\n");
  EXPECT_NE(result.err.find("task 7 replaced; its 2 rows in moving (results of the old task) "
                            "were deleted: run it again"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(database.db().execAndGet("SELECT count(*) FROM moving").getInt(), 0);
}

TEST(CommandLineTest, VersionIsTheProjectsAndExitsZero) {
  const CommandResult result = RunMillplan("--version");
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, "millplan " MILLPLAN_VERSION "\n");
}

TEST(CommandLineTest, HelpListsEveryExitCode) {
  const CommandResult result = RunMillplan("--help");
  EXPECT_EQ(result.exit_code, 0);
  const size_t table = result.out.find("Exit codes:");
  ASSERT_NE(table, std::string::npos) << result.out;
  for (const char* code : {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  ", "\n  4  "}) {
    EXPECT_NE(result.out.find(code, table), std::string::npos) << code;
  }
}

}  // namespace
}  // namespace millplan
