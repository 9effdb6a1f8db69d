// `millplan saw` against the report's fixture task (diameters 200 and 300,
// 4 m logs), as a script calls it: generated logs, a scan file, and scan
// files refused before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/report/scheme_fixture.h"
#include "tests/support/command_runner.h"

namespace millplan {
namespace {

using testing::CommandResult;
using testing::ReadText;
using testing::RunMillplan;
using testing::SchemeFixture;

class SawCommandTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = fixture_.database().folder() / name;
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  std::filesystem::path Out() { return fixture_.database().folder() / "saw"; }

  SchemeFixture fixture_;
};

TEST_F(SawCommandTest, SawsGeneratedLogsAndWritesTheirChoicesViewsAndWorkbook) {
  const CommandResult result =
      RunMillplan("saw " + fixture_.path() +
                  " 1 --generate 200:6,300:4 --method band --threads 2 --out " + Out().string());
  ASSERT_EQ(result.exit_code, 0) << result.printed();
  EXPECT_NE(result.out.find("Task 1: 10 logs sawn as they are (generated, seed 1)"),
            std::string::npos)
      << result.out;
  const std::string logs = ReadText((Out() / "saw_logs.csv").string());
  EXPECT_EQ(std::count(logs.begin(), logs.end(), '\n'), 11) << logs;
  EXPECT_NE(logs.find("\nG300-4,300,"), std::string::npos) << logs;
  for (const char* view : {"saw_200_1.svg", "saw_200_3.svg", "saw_300_7.svg", "saw.xlsx"}) {
    EXPECT_TRUE(std::filesystem::exists(Out() / view)) << view;
  }
  EXPECT_FALSE(std::filesystem::exists(Out() / "saw_200_4.svg"));
  // An end view: both panels, each with every section (five of a 4 m log
  // and the dashed usable one) and its option's boards.
  const std::string view = ReadText((Out() / "saw_200_1.svg").string());
  size_t ellipses = 0;
  for (size_t at = view.find("<ellipse"); at != std::string::npos;
       at = view.find("<ellipse", at + 1)) {
    ++ellipses;
  }
  EXPECT_EQ(ellipses, 2u * (5 + 1)) << view;
  EXPECT_NE(view.find("default: Ø 200 vers"), std::string::npos);
  EXPECT_NE(view.find("optimised: Ø "), std::string::npos);
  EXPECT_NE(view.find("<rect x="), std::string::npos);
  // The same seed, the same choices; on one thread as on two.
  const CommandResult again =
      RunMillplan("saw " + fixture_.path() + " 1 --generate 200:6,300:4 --method band --threads 1");
  EXPECT_EQ(again.out.substr(0, again.out.find("Logs:")),
            result.out.substr(0, result.out.find("Logs:")));
}

TEST_F(SawCommandTest, SawsAScanFileAndKeepsApartLogsOfNoClass) {
  const std::string scans =
      Write("scan.csv",
            "log,A,4100\nellipse,0,240,226,0,0,0\nellipse,2000,225,215,20,0,12\n"
            "ellipse,4100,212,204,40,0,0\n"
            "log,B,4100\nellipse,0,280,270,0,0,0\nellipse,4100,260,250,0,0,0\n");
  const CommandResult result =
      RunMillplan("saw " + fixture_.path() + " 1 --scans " + scans + " --method band");
  ASSERT_EQ(result.exit_code, 0) << result.printed();
  EXPECT_NE(result.out.find("1 logs sawn as they are (" + scans + "), 1 kept apart"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("\n 200      1 "), std::string::npos) << result.out;
}

TEST_F(SawCommandTest, RefusesBeforeAnythingIsWritten) {
  const std::string bad =
      Write("bad.csv", "log,A,4100\nellipse,0,240,226,0,0,0\nellipse,4100,212,204,x,0,0\n");
  const struct {
    std::string arguments;
    std::string message;
  } cases[] = {
      {"--scans " + bad, "bad.csv: line 3, field 5: the angle is no number: \"x\""},
      {"--generate 250:10", "--generate 250:10: task 1 has no class 250 with options"},
      {"--generate 200:0", "--generate: the count of 200:0 is no whole number from 1 to 1000000"},
      {"--generate 200", "--generate: 200 is no CLASS:COUNT"},
      {"--generate 200:5,", "--generate: an empty item between commas"},
      {"", "give --scans FILE or --generate CLASS:COUNT"},
  };
  for (const auto& c : cases) {
    const CommandResult result = RunMillplan("saw " + fixture_.path() + " 1 " + c.arguments +
                                             " --method band --out " + Out().string());
    EXPECT_EQ(result.exit_code, 2) << c.arguments << "\n" << result.printed();
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.printed();
    EXPECT_FALSE(std::filesystem::exists(Out())) << c.arguments;
  }
}

}  // namespace
}  // namespace millplan
