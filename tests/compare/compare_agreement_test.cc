// The comparison against what it replaces: separate `millplan run`s of each
// variant, each on its own copy of the database.
#include <gtest/gtest.h>

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "compare/comparison_run.h"
#include "compare/comparison_table.h"
#include "launch/cutting_database.h"
#include "tests/support/command_runner.h"
#include "tests/support/temp_database.h"

namespace millplan::compare {
namespace {

using millplan::testing::ReadText;
using millplan::testing::RunMillplan;
using millplan::testing::TempDatabase;

std::string SmallBenchTask() {
  return ReadText(std::string(MILLPLAN_SOURCE_DIR) + "/bench/tasks/small_task.json");
}

// `millplan run` options that select the column's variant and kerf.
std::string RunArguments(const Column& column) {
  const bool band = MethodOf(column.variant) == Method::kBand;
  std::string arguments = band ? "band" : "radial";
  arguments += " DB 1 --kerf " + std::to_string(column.kerf);
  if (band) {
    arguments += VariantFlag(column.variant) ? " --lafet" : " --no-lafet";
  } else {
    arguments += VariantFlag(column.variant) ? " --board-center" : " --no-board-center";
  }
  return arguments;
}

// A copy of the database file on which `millplan run` has run the column.
std::string SeparateRun(const TempDatabase& database, const Column& column,
                        const std::string& range) {
  const std::filesystem::path copy = database.folder() / ("run-" + ColumnSlug(column) + ".db");
  std::filesystem::copy_file(database.path(), copy,
                             std::filesystem::copy_options::overwrite_existing);
  std::string arguments = RunArguments(column) + " " + range;
  arguments.replace(arguments.find("DB"), 2, copy.string());
  const testing::CommandResult result = RunMillplan("run " + arguments);
  EXPECT_EQ(result.exit_code, 0) << arguments << "\n" << result.err;
  return copy.string();
}

// The rows without their running numbers, which depend on the order of completion.
std::vector<MovingRow> Unnumbered(std::vector<MovingRow> rows) {
  for (MovingRow& row : rows) row.nn = 0;
  return rows;
}

struct CountingProgress : CompareProgress {
  void Begin(int32_t units, int32_t threads) override {
    begun = units;
    workers = threads;
  }
  void UnitFinished(const Column&, int32_t) override { ++finished; }
  void UnitFailed(const Column&, int32_t, const std::string&) override { ++failed; }
  int32_t begun = -1, workers = 0, finished = 0, failed = 0;
};

TEST(CompareAgreementTest, EveryColumnHasTheRowsOfItsOwnRun) {
  TempDatabase database;
  ASSERT_EQ(database.ImportTask(SmallBenchTask()), 1);
  CompareOptions options;
  options.d_start = 200;
  options.d_fin = 260;
  options.kerfs = {2, 4, 2};  // a kerf given twice is compared once
  options.threads = 2;
  CountingProgress progress;
  const ComparisonRun run = RunComparison(database.path(), 1, options, progress);

  ASSERT_EQ(run.columns.size(), 8u);
  EXPECT_EQ(run.diameters, (std::vector<int32_t>{200, 210, 220, 230, 240, 250, 260}));
  EXPECT_EQ(progress.begun, 56);
  EXPECT_EQ(progress.workers, 2);
  EXPECT_EQ(progress.finished, 56);
  EXPECT_EQ(progress.failed, 0);
  for (const ColumnRows& column : run.columns) {
    const std::string copy = SeparateRun(database, column.column, "--d-start 200 --d-fin 260");
    CuttingDatabase separate(copy);
    const std::vector<MovingRow> expected = Unnumbered(separate.ReadTaskMoving(1));
    EXPECT_FALSE(expected.empty()) << ColumnSlug(column.column);
    EXPECT_EQ(Unnumbered(column.rows), expected) << ColumnSlug(column.column);
  }
}

// The rows of `moving` and the settings row, as text.
std::string StoredResults(const std::string& db_path) {
  SQLite::Database db(db_path);
  std::ostringstream text;
  for (const char* sql : {"select * from moving order by nn", "select * from parameters1"}) {
    SQLite::Statement query(db, sql);
    while (query.executeStep()) {
      for (int i = 0; i < query.getColumnCount(); ++i) text << query.getColumn(i).getText() << "|";
      text << "\n";
    }
  }
  return text.str();
}

// compare.csv's winner per diameter (its first kerf).
std::map<int32_t, std::string> CsvWinners(const std::string& csv) {
  std::map<int32_t, std::string> winners;
  std::istringstream lines(csv);
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    const size_t open = line.find('"');
    const int32_t d_main = std::stoi(line.substr(0, line.find(',')));
    winners[d_main] =
        open == std::string::npos ? "" : line.substr(open + 1, line.find('"', open + 1) - open - 1);
  }
  return winners;
}

TEST(CompareAgreementTest, CommandLeavesTheStoredResultsAndPicksTheWinnersOfTheRuns) {
  TempDatabase database;
  ASSERT_EQ(database.ImportTask(SmallBenchTask()), 1);
  // The host's results of an earlier run, which the comparison must leave alone.
  ASSERT_EQ(RunMillplan("run radial " + database.path() + " 1 --d-start 250 --d-fin 270").exit_code,
            0);
  const std::string before = StoredResults(database.path());
  const std::filesystem::path out = database.folder() / "comparison";
  const testing::CommandResult result = RunMillplan("compare " + database.path() + " 1 --out " +
                                                    out.string() + " --d-start 200 --d-fin 300");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(StoredResults(database.path()), before);
  EXPECT_NE(result.out.find(" wins "), std::string::npos) << result.out;
  EXPECT_NE(result.out.find((out / "compare.html").string()), std::string::npos);

  // Each variant run separately, its summary's best value per diameter.
  std::map<int32_t, std::vector<std::optional<double>>> values;
  for (const Column& column : ComparisonColumns({3})) {
    CuttingDatabase separate(SeparateRun(database, column, "--d-start 200 --d-fin 300"));
    for (const BestOptionSummary& best : separate.ReadBestOptionSummaries(1)) {
      values[best.d_main].resize(4);
      values[best.d_main][static_cast<size_t>(column.variant)] = best.value;
    }
  }
  const std::map<int32_t, std::string> winners =
      CsvWinners(ReadText((out / "compare.csv").string()));
  ASSERT_EQ(winners.size(), 11u);
  for (const auto& [d_main, winner] : winners) {
    const std::optional<size_t> expected = RankValues(values[d_main]).winner;
    ASSERT_TRUE(expected.has_value()) << d_main;
    EXPECT_EQ(winner, VariantName(kVariants[*expected])) << "diameter " << d_main;
  }
}

TEST(CompareAgreementTest, RefusesWhatARunRefuses) {
  TempDatabase database;
  ASSERT_EQ(database.ImportTask(SmallBenchTask()), 1);
  const std::string out = (database.folder() / "comparison").string();
  static const struct {
    const char* options;
    const char* message;
  } cases[] = {
      {"--d-start 300 --d-fin 200", "the start diameter 300 is above the finish diameter 200"},
      {"--kerf 2,101", "--kerf must lie between 0 and 100, not 101"},
      {"--depth 26", "--depth must lie between 1 and 25, not 26"},
      {"--d-start 205 --d-fin 215", "no single row for diameter 205"},
  };
  for (const auto& c : cases) {
    const testing::CommandResult result =
        RunMillplan("compare " + database.path() + " 1 --out " + out + " " + c.options);
    EXPECT_EQ(result.exit_code, 1) << c.options;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.options << "\n" << result.err;
  }
  EXPECT_FALSE(std::filesystem::exists(out));
}

}  // namespace
}  // namespace millplan::compare
