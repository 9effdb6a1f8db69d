// `millplan render` and `millplan check` as a script calls them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/report/scheme_fixture.h"
#include "tests/support/command_runner.h"

namespace millplan {
namespace {

using testing::CommandResult;
using testing::RunMillplan;
using testing::SchemeFixture;

TEST(ReportCommandsTest, CheckListsFindingsAndFailsWhenThereAreAnyOrNoRows) {
  SchemeFixture fixture;
  static const struct {
    const char* arguments;  // after "check"
    int exit_code;
    int lines;         // the findings, then what was checked
    const char* said;  // the last line: what was checked and what it came to
  } cases[] = {
      {"band DB 1", 0, 1,
       "millplan check: task 1, checked 8 boards in 3 options of 2 diameters (200–300 mm) with "
       "the band saw's rules, lafet off, kerf 3 mm (the settings in parameters1): no findings\n"},
      // The hand-written radial rows ignore the core of diameter 300 (60 mm):
      // the full check finds the four copies of the A board reaching into it.
      {"radial DB 3", 1, 5, "with the radial method's rules, centre board off"},
      {"band DB 2", 1, 3, ": 2 findings\n"},
      {"radial DB 42", 1, 0, ""},  // no rows: nothing was checked, said on the error stream
  };
  for (const auto& c : cases) {
    std::string arguments = c.arguments;
    arguments.replace(arguments.find("DB"), 2, fixture.path());
    const CommandResult result = RunMillplan("check " + arguments);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.arguments;
    EXPECT_EQ(std::count(result.out.begin(), result.out.end(), '\n'), c.lines)
        << c.arguments << "\n"
        << result.out;
    EXPECT_NE(result.out.find(c.said), std::string::npos) << c.arguments << "\n" << result.out;
  }
}

TEST(ReportCommandsTest, CheckFailsDistinctlyWhenTheRowsCannotBeRead) {
  SchemeFixture fixture;
  fixture.AddRow(SchemeFixture::kCleanBand, 9999, 200, 0, 0, false, 0);
  EXPECT_EQ(RunMillplan("check band " + fixture.path() + " 1").exit_code, 2);
  // A method that is neither is a usage error, not a clean check.
  EXPECT_EQ(RunMillplan("check sideways " + fixture.path() + " 3").exit_code, 2);
}

TEST(ReportCommandsTest, RenderOfATaskWithoutRowsFailsAndSaysSo) {
  SchemeFixture fixture;
  const std::filesystem::path out = fixture.database().folder() / "pictures";
  const CommandResult result =
      RunMillplan("render band " + fixture.path() + " 42 --out " + out.string());
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("task 42 has no rows in moving"), std::string::npos) << result.err;
  const CommandResult check = RunMillplan("check band " + fixture.path() + " 42");
  EXPECT_NE(check.err.find("task 42 has no rows in moving"), std::string::npos) << check.err;
}

TEST(ReportCommandsTest, RenderPrintsWhereTheIndexIs) {
  SchemeFixture fixture;
  const std::filesystem::path out = fixture.database().folder() / "pictures";
  const CommandResult result =
      RunMillplan("render radial " + fixture.path() + " 3 --out " + out.string());
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(result.out, (out / "index.html").string() + "\n");
  EXPECT_TRUE(std::filesystem::exists(out / "index.html"));
  EXPECT_TRUE(std::filesystem::exists(out / "d300_v0.svg"));
}

}  // namespace
}  // namespace millplan
