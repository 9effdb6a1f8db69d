// `millplan yard` on a production file written for the test, against the
// report's fixture task, as a script calls it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/harvest/production_file_fixture.h"
#include "tests/report/scheme_fixture.h"
#include "tests/support/command_runner.h"

namespace millplan {
namespace {

using harvest::fixture::FileSpec;
using harvest::fixture::LinearProfile;
using harvest::fixture::LogSpec;
using harvest::fixture::StemSpec;
using testing::CommandResult;
using testing::ReadText;
using testing::RunMillplan;
using testing::SchemeFixture;

// Task 1 of the fixture: diameters 200 and 300, 4 m logs. A saw log of class
// 200 and pulpwood above it; a bundle's log of class 300 without a profile;
// a saw log too short, and one between the task's diameters (250).
FileSpec Yard() {
  FileSpec spec;
  StemSpec spruce;
  spruce.profile = LinearProfile(800, 250, 10);
  spruce.logs.push_back(
      {"1", "1", 410, {{"Butt ub", 240}, {"Top ub", 205}}, std::nullopt, std::nullopt});
  spruce.logs.push_back({"2", "2", 300, {{"Top ub", 150}}, std::nullopt, std::nullopt});
  spec.stems.push_back(spruce);
  StemSpec bundle;
  bundle.key = "2";
  bundle.processing = "MultiTreeProcessedStem";
  bundle.logs.push_back(
      {"1", "1", 420, {{"Mid ub", 315}, {"Top ub", 305}}, std::nullopt, std::nullopt});
  bundle.logs.push_back({"2", "1", 350, {{"Top ub", 210}}, std::nullopt, std::nullopt});
  bundle.logs.push_back({"3", "1", 410, {{"Top ub", 250}}, std::nullopt, std::nullopt});
  spec.stems.push_back(bundle);
  return spec;
}

class YardCommandTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = fixture_.database().folder() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::filesystem::path Out() { return fixture_.database().folder() / "yard"; }

  SchemeFixture fixture_;
};

TEST_F(YardCommandTest, ClassesTheLogsWritesLogsCsvThatPlanReadsAndSaysWhatIsApart) {
  const std::string file = Write("job.hpr", WriteProductionFile(Yard()));
  const CommandResult result = RunMillplan("yard " + fixture_.path() + " 1 " + file +
                                           " --method band --out " + Out().string());
  ASSERT_EQ(result.exit_code, 0) << result.printed();
  EXPECT_NE(result.out.find("5 logs read from 1 file (2 stems): 2 classed into task 1's diameters, "
                            "3 kept apart"),
            std::string::npos)
      << result.out;
  for (const char* apart :
       {"another product (pulpwood, energy wood)", "shorter than the task's length",
        "small end between the task's diameters"}) {
    EXPECT_NE(result.out.find(apart), std::string::npos) << apart;
  }
  EXPECT_EQ(ReadText((Out() / "LOGS.csv").string()), "d_main,count\n200,1\n300,1\n");
  // Every log with its class or why it is apart; the class 200 log keeps all
  // of option 0's six 25x100x3000 boards (0.045 at a price of 1.0).
  const std::string logs = ReadText((Out() / "yard_logs.csv").string());
  EXPECT_NE(logs.find("stem 1 log 1," + file +
                      ":9,Gran,Timmer,4100,205.0,200,,0.045000,0.045000,"
                      "Butt ob; Mid ob; Mid ub; Top ob\n"),
            std::string::npos)
      << logs;
  EXPECT_NE(logs.find("stem 1 log 2," + file +
                      ":9,Gran,Massaved,3000,150.0,,"
                      "\"another product (pulpwood, energy wood)\",,,"),
            std::string::npos)
      << logs;
  EXPECT_EQ(std::count(logs.begin(), logs.end(), '\n'), 6);
  // The workbook as a spreadsheet reads it: its sheets, and the logs kept apart summed by a
  // formula.
  const CommandResult book = testing::RunCommand(
      std::string(MILLPLAN_PYTHON) + " -c \"import openpyxl; b = openpyxl.load_workbook('" +
      (Out() / "yard.xlsx").string() +
      "'); print(b.sheetnames, b['Classes']['A1'].value, b['Classes']['B3'].value, "
      "b['Apart']['B6'].value)\"");
  EXPECT_EQ(book.out,
            "['Classes', 'Recovered', 'Apart'] Task 1: the real yard — Classes 1 =SUM(B3:B5)\n")
      << book.printed();
  const std::string page = ReadText((Out() / "yard.html").string());
  for (const char* part : {"<h2>Logs per class</h2>", "<h2>Kept apart</h2>", "Gran 1",
                           "<h2>Value on the task's log and recovered on the yard's</h2>"}) {
    EXPECT_NE(page.find(part), std::string::npos) << part;
  }
  EXPECT_TRUE(std::filesystem::exists(Out() / "yard.xlsx"));

  const CommandResult plan =
      RunMillplan("plan " + fixture_.path() + " 1 --logs " + (Out() / "LOGS.csv").string() +
                  " --order " + Write("order.csv", "25,100,3000,6\n"));
  EXPECT_EQ(plan.exit_code, 0) << plan.printed();
}

TEST_F(YardCommandTest, RefusesAHostileFileBeforeWritingAnything) {
  const std::string good = WriteProductionFile(Yard());
  static const struct {
    const char* name;
    std::string text;
    const char* said;
  } cases[] = {
      {"truncated", good.substr(0, good.size() - 40), "the XML cannot be read"},
      {"entities", "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY b \"c\">]><a>&b;</a>", "DOCTYPE"},
      {"table", "id,length,top_ub\n1,-4000,200\n", "line 2, column length"},
  };
  for (const auto& c : cases) {
    const std::string file = Write(std::string(c.name) + ".hpr", c.text);
    const CommandResult result = RunMillplan("yard " + fixture_.path() + " 1 " + file +
                                             " --method band --out " + Out().string());
    EXPECT_EQ(result.exit_code, 2) << c.name << ": " << result.printed();
    EXPECT_NE(result.err.find(c.said), std::string::npos) << c.name << ": " << result.err;
    EXPECT_NE(result.err.find(file), std::string::npos) << c.name << ": " << result.err;
    EXPECT_FALSE(std::filesystem::exists(Out())) << c.name;
  }
  const CommandResult no_method =
      RunMillplan("yard " + fixture_.path() + " 1 " + Write("ok.hpr", good));
  EXPECT_EQ(no_method.exit_code, 2);
}

TEST_F(YardCommandTest, PlansTheRealYardAndSaysWhatItsLogsLoseAgainstIdealOnes) {
  // One log of class 200 narrowing to 176 mm at 1.5 m: the two 3 m boards
  // above and below option 0's block (corners 92.6 mm out) do not clear its
  // 88 mm radius and the list has no narrower 25 mm board: four of the six
  // 25x100x3000 boards come off, 0.030 of value against 0.045 on the task's log.
  const std::string table =
      Write("scan.csv",
            "id,length,top_ub,butt_ub,profile\nA,4100,205,240,\"0:240 1500:176 "
            "3000:215 4100:205\"\n");
  const std::string order = Write("order.csv", "25,100,3000,4\n");
  const CommandResult result =
      RunMillplan("plan " + fixture_.path() + " 1 --yard " + table + " --method band --order " +
                  order + " --out " + Out().string());
  ASSERT_EQ(result.exit_code, 0) << result.printed();
  EXPECT_NE(result.out.find("On the yard's real logs: value 0.030, 0 boards short; on the same "
                            "logs as the task's ideal logs: 0.045, 0 boards short. The real logs "
                            "lose 0.015 (33.3 %)"),
            std::string::npos)
      << result.out;
  EXPECT_NE(ReadText((Out() / "plan.html").string()).find("The real logs lose 0.015 (33.3 %)"),
            std::string::npos);

  // At most four of its boards: on the task's log option 0 gives six, so the
  // ideal plan saws option 1 (one 32x150x4000, 0.02304); the real log's
  // option 0 gives just four (0.030).
  const CommandResult capped =
      RunMillplan("plan " + fixture_.path() + " 1 --yard " + table + " --method band --order " +
                  Write("capped.csv", "25,100,3000,0,4\n"));
  ASSERT_EQ(capped.exit_code, 0) << capped.printed();
  EXPECT_NE(capped.out.find("on the same logs as the task's ideal logs: 0.023, 0 boards short. "
                            "The real logs give 0.007 (30.2 %) more: the boards they lose"),
            std::string::npos)
      << capped.out;

  for (const std::string& wrong :
       {"--yard " + table + " --order " + order,  // no --method
        "--yard " + table + " --logs " + table + " --method band --order " + order,
        "--method band --order " + order}) {
    const CommandResult refused = RunMillplan("plan " + fixture_.path() + " 1 " + wrong);
    EXPECT_EQ(refused.exit_code, 2) << wrong << ": " << refused.printed();
  }
  const CommandResult what_if =
      RunMillplan("plan " + fixture_.path() + " 1 --yard " + table + " --method band --order " +
                  order + " --what-if " + Write("new.csv", "32,150,4000,1\n"));
  ASSERT_EQ(what_if.exit_code, 3) << what_if.printed();  // one log cannot give both
  EXPECT_NE(what_if.out.find("the combined order cannot be filled: 1 boards short"),
            std::string::npos)
      << what_if.out;

  // The best-value options, searched now, sawn on the same log: a task of
  // its own, whose diameters a search can step across.
  fixture_.database().ImportTask(R"({"nn": 4, "l": 4000,
      "sizes": [{"h": 25, "w": 100, "l": 3000, "stoim": 1.0}],
      "diameters": [{"d_main": 200, "d_ext": 232}, {"d_main": 210, "d_ext": 242}],
      "settings": {"d_start": 200, "d_fin": 210, "depth": 3, "w_cutt": 3}})");
  const CommandResult best = RunMillplan("plan " + fixture_.path() + " 4 --yard " + table +
                                         " --best band --order " + order);
  ASSERT_EQ(best.exit_code, 0) << best.printed();
  EXPECT_NE(best.out.find("Planned from the best-value options"), std::string::npos) << best.out;
  EXPECT_NE(best.out.find("On the yard's real logs: value "), std::string::npos) << best.out;

  // Every log apart (a small end of 150 mm, below the task's diameters).
  const std::string small = Write("small.csv", "A,4100,150,180\n");
  const CommandResult nothing = RunMillplan("plan " + fixture_.path() + " 1 --yard " + small +
                                            " --method band --order " + order);
  EXPECT_EQ(nothing.exit_code, 2) << nothing.printed();
  EXPECT_NE(nothing.err.find("no log of the yard falls into a class with options"),
            std::string::npos)
      << nothing.err;
}

}  // namespace
}  // namespace millplan
