// `millplan plan` on hand-written rows of `moving`, as a script calls it, and
// the options it reads from them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "plan/task_options.h"
#include "report/option_measures.h"
#include "report/task_schemes.h"
#include "tests/report/scheme_fixture.h"
#include "tests/support/command_runner.h"

namespace millplan {
namespace {

using testing::CommandResult;
using testing::ReadText;
using testing::RunMillplan;
using testing::SchemeFixture;

// The fixture's band task: diameter 200 has option 0 (six 25x100x3000 boards)
// and option 1 (one 32x150x4000), diameter 300 option 0 (one 50x200x4000).
class PlanCommandTest : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = fixture_.database().folder() / name;
    std::ofstream(path) << text;
    return path.string();
  }
  CommandResult Plan(const std::string& logs, const std::string& order,
                     const std::string& more = "") {
    return RunMillplan("plan " + fixture_.path() + " 1 --logs " + Write("logs.csv", logs) +
                       " --order " + Write("order.csv", order) + " " + more);
  }
  std::filesystem::path Out() { return fixture_.database().folder() / "report"; }

  SchemeFixture fixture_;
};

TEST_F(PlanCommandTest, ReadsEachOptionsBoardsBySizeAndTheReportsValue) {
  const plan::TaskOptions options = plan::LoadTaskOptions(fixture_.path(), 1);
  const report::TaskSchemes schemes = report::LoadTaskSchemes(fixture_.path(), 1, Method::kBand);
  ASSERT_EQ(options.diameters.size(), 2u);
  ASSERT_EQ(options.diameters[0].options.size(), 2u);
  EXPECT_EQ(options.sizes.size(), 3u);
  const plan::PlanOption& six = options.diameters[0].options[0];
  EXPECT_EQ(six.board_count, 6);
  EXPECT_EQ(six.boards_by_size,
            (std::map<int32_t, int32_t>{{fixture_.SizeNn(1, 25, 100, 3000), 6}}));
  const report::DiameterSchemes& d200 = schemes.diameters[0];
  EXPECT_EQ(six.value, report::MeasureOption(d200.options[0], d200.job, schemes.task).value);
  EXPECT_EQ(options.DiametersWithOptions(), (std::set<int32_t>{200, 300}));
}

TEST_F(PlanCommandTest, AFilledOrderWritesThePlanWithDrawingsOfItsOwn) {
  // Another run's drawing of the same name is in the folder: never linked.
  std::filesystem::create_directories(Out());
  std::ofstream(Out() / "d200_v1.svg") << "<svg>Radial method, another run</svg>";
  const std::string logs = "d_main,count\n200,3\n300,1\n";
  const std::string order = "h,w,l,min,max\n25,100,3000,6\n32,150,4000,1,1\n";
  // The fixture's rows carry no record of their run: without --method the
  // plan cannot draw them, and says so.
  const CommandResult unknown = Plan(logs, order, "--out " + Out().string());
  EXPECT_EQ(unknown.exit_code, 0) << unknown.printed();
  EXPECT_NE(unknown.err.find("no drawings of the options: the method of task 1's rows"),
            std::string::npos)
      << unknown.err;
  EXPECT_EQ(ReadText(Out() / "plan.html").find(".svg"), std::string::npos);

  const CommandResult result = Plan(logs, order, "--method band --out " + Out().string());
  EXPECT_EQ(result.exit_code, 0) << result.printed();
  const std::string csv = ReadText(Out() / "plan.csv");
  // One log on option 0 for the six boards, one on option 1 for the 32x150;
  // the third log of 200 takes option 0 again (the more valuable), and the 300 is sawn.
  EXPECT_NE(csv.find("option,200,0,,,,2,12,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("option,200,1,,,,1,1,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("option,300,0,,,,1,1,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("size,,,32,150,4000,,,,1,1,1,0,,"), std::string::npos) << csv;
  EXPECT_NE(result.err.find("carry no record of the run that wrote them"), std::string::npos)
      << result.err;
  const std::string html = ReadText(Out() / "plan.html");
  EXPECT_NE(html.find("href=\"plan_band_d200_v1.svg\""), std::string::npos);
  EXPECT_NE(html.find("src=\"plan_band_d300_v0.svg\""), std::string::npos);
  EXPECT_EQ(html.find("\"d200_v1.svg\""), std::string::npos);
  EXPECT_NE(ReadText(Out() / "plan_band_d300_v0.svg").find("<svg"), std::string::npos);
}

TEST_F(PlanCommandTest, AnOrderTheYardCannotFillExitsThreeWithItsShortfall) {
  const CommandResult result = Plan("200,1\n300,1\n", "50,200,4000,3\n", "--objective logs");
  EXPECT_EQ(result.exit_code, 3) << result.printed();
  EXPECT_NE(result.printed().find("2 boards short"), std::string::npos) << result.printed();
  // Costed, its line costs boards short first, and the table says what that means.
  const CommandResult costed =
      Plan("200,1\n300,1\n", "50,200,4000,3\n", "--costing --out " + Out().string());
  EXPECT_EQ(costed.exit_code, 3) << costed.printed();
  for (const char* says :
       {"cost: boards short  then value, price × m³", "the plan falls short by because of it"}) {
    EXPECT_NE(costed.printed().find(says), std::string::npos) << says << "\n" << costed.printed();
  }
  EXPECT_NE(costed.err.find("cost 2 boards short, then "), std::string::npos) << costed.err;
  EXPECT_NE(ReadText(Out() / "plan.csv").find("\ncost,,,50,200,4000,"), std::string::npos);
}

TEST_F(PlanCommandTest, CostsTheOrderAndWeighsANewOneInTheTerminalAndTheFiles) {
  Write("new.csv", "h,w,l,min\n32,150,4000,2\n");
  // Four logs of 200: the 32x150 wanted once takes one off the six-board option.
  const CommandResult result =
      Plan("200,4\n300,1\n", "25,100,3000,6\n32,150,4000,1\n",
           "--costing --what-if " + (fixture_.database().folder() / "new.csv").string() +
               " --out " + Out().string());
  EXPECT_EQ(result.exit_code, 0) << result.printed();
  EXPECT_NE(result.printed().find("Cost of the order"), std::string::npos) << result.printed();
  // Off a terminal the costing says what it does, then a line per order line.
  EXPECT_EQ(result.err.rfind("Costing the order: 2 lines, up to 2 solves each", 0), 0u)
      << result.err;
  for (const char* line : {"\ncosting: line 1 of 2, ", "\ncosting: line 2 of 2, "}) {
    EXPECT_NE(result.err.find(line), std::string::npos) << result.err;
  }
  EXPECT_NE(result.printed().find("Net effect: taking it costs"), std::string::npos)
      << result.printed();
  const std::string csv = ReadText(Out() / "plan.csv");
  EXPECT_NE(csv.find("\ncost,,,32,150,4000,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\ncost,,,25,100,3000,"), std::string::npos) << csv;
  // With the new order three logs of 200 take option 1.
  EXPECT_NE(csv.find("option,200,1,,,,3,3,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",with-new-order,,,,,,,,,,\n"), std::string::npos) << csv;
  const std::string html = ReadText(Out() / "plan.html");
  EXPECT_NE(html.find("<h2>Cost of the order</h2>"), std::string::npos);
  EXPECT_NE(html.find("Net effect: taking it costs"), std::string::npos);
}

// As a spreadsheet in a European locale saves the two files.
TEST_F(PlanCommandTest, ASemicolonFileWithDecimalCommasPlansAsItsCommaTwin) {
  const CommandResult comma =
      Plan("d_main,count,cost\n200,4,1.5\n300,1,2.25\n", "h,w,l,min,max\n25,100,3000,6,12\n",
           "--costing --out " + (Out() / "comma").string());
  const CommandResult semicolon =
      Plan("d_main;count;cost\n200;4;1,5\n300;1;2,25\n", "h;w;l;min;max\n25;100;3000;6;12\n",
           "--costing --out " + (Out() / "semicolon").string());
  EXPECT_EQ(comma.exit_code, 0) << comma.printed();
  EXPECT_EQ(semicolon.exit_code, comma.exit_code) << semicolon.printed();
  std::string said = semicolon.out;
  said.replace(said.rfind("/semicolon/"), 11, "/comma/");  // the last line names its folder
  EXPECT_EQ(said, comma.out);
  EXPECT_EQ(ReadText(Out() / "semicolon" / "plan.csv"), ReadText(Out() / "comma" / "plan.csv"));
}

// Six boards of 25x100x3000 are 0.045 m³, or one pack of six.
TEST_F(PlanCommandTest, OrdersInCubicMetresAndPacksFillAsAsked) {
  static const struct {
    const char* order;
    const char* fill;
  } cases[] = {
      {"h,w,l,min_m3,max_m3\n25,100,3000,0.045,0.0675\n",
       "     25x100x3000       6    9        6      0\n"},
      {"h,w,l,pack,min,max\n25,100,3000,6,1,1\n",
       "     25x100x3000       6    6        6      0\n"},
      {"h,w,l,pack,min\n25,100,3000,6,3\n", "     25x100x3000      18    -       12      6\n"},
  };
  for (const auto& c : cases) {
    const CommandResult result = Plan("200,2\n300,1\n", c.order);
    EXPECT_NE(result.out.find(c.fill), std::string::npos) << c.order << "\n" << result.printed();
  }
}

// A log of 200 saws six 25x100x3000 (0.045, 0.0075 a board) or one
// 32x150x4000 (0.023); two 25x100x3000 are wanted. At list price both logs
// give six; with the boards beyond the two at nothing, one log gives the six
// (0.045 - 4 x 0.0075 = 0.015) and the other the 32x150x4000, whose size is
// not on the order and keeps its list price.
TEST_F(PlanCommandTest, SurplusAtAStockPriceIsNotSawnForStock) {
  const CommandResult list = Plan("200,2\n", "25,100,3000,2\n");
  EXPECT_NE(list.out.find("     25x100x3000       2    -       12      0\n"), std::string::npos)
      << list.printed();
  for (const auto& [order, more] :
       {std::pair<std::string, std::string>{"25,100,3000,2\n", "--surplus-price 0"},
        {"h,w,l,min,surplus_price\n25,100,3000,2,0\n",
         "--surplus-price 0.5 --out " + Out().string()}}) {
    const CommandResult stock = Plan("200,2\n", order, more);
    EXPECT_EQ(stock.exit_code, 0) << stock.printed();
    EXPECT_NE(stock.out.find("     25x100x3000       2    -        6      0\n"), std::string::npos)
        << stock.printed();
    EXPECT_NE(stock.out.find("; 4 boards beyond the order at stock price: -0.030, value 0.038"),
              std::string::npos)
        << stock.printed();
  }
  EXPECT_NE(ReadText(Out() / "plan.csv").find("\nsurplus,,,,,,,4,-0.030000,"), std::string::npos)
      << ReadText(Out() / "plan.csv");
  EXPECT_NE(ReadText(Out() / "plan.html").find("4 boards beyond the order at stock price"),
            std::string::npos);
  EXPECT_EQ(Plan("200,2\n", "25,100,3000,2\n", "--surplus-price 1.5").exit_code, 2);
}

TEST_F(PlanCommandTest, ANewOrderTheYardCannotFillExitsThree) {
  Write("new.csv", "50,200,4000,3\n");
  const CommandResult result =
      Plan("200,1\n300,1\n", "25,100,3000,1\n",
           "--what-if " + (fixture_.database().folder() / "new.csv").string());
  EXPECT_EQ(result.exit_code, 3) << result.printed();
  EXPECT_NE(result.printed().find("the combined order cannot be filled: 2 boards short"),
            std::string::npos)
      << result.printed();
}

TEST_F(PlanCommandTest, UnderProfitPricedLogsThatDoNotPayStayInTheYard) {
  // A byte-order mark, as a spreadsheet saves the file; the 300 costs more than its board.
  const CommandResult result = Plan(
      "\xEF\xBB\xBF"
      "d_main,count,cost\n200,1,0\n300,2,1000\n",
      "25,100,3000,6\n", "--objective profit");
  EXPECT_EQ(result.exit_code, 0) << result.printed();
  EXPECT_NE(result.printed().find("objective profit"), std::string::npos) << result.printed();
  EXPECT_NE(result.printed().find("Total: 1 logs"), std::string::npos) << result.printed();
  EXPECT_NE(result.printed().find("log cost 0.000"), std::string::npos) << result.printed();
}

TEST_F(PlanCommandTest, RefusesABadLineNamingFileLineAndField) {
  static const struct {
    const char* logs;
    const char* order;
    const char* named;
  } cases[] = {
      {"200,1\n150,4\n", "50,200,4000,1\n", "logs.csv, line 2, d_main"},
      {"200,1\n", "50,200,4000,1\n40,100,3000,2\n", "order.csv, line 2, h,w,l"},
      {"200,-3\n", "50,200,4000,1\n", "logs.csv, line 1, count"},
      {"d_main,count,cost\n200,3,-1.5\n", "50,200,4000,1\n", "logs.csv, line 2, cost"},
  };
  for (const auto& c : cases) {
    const CommandResult result = Plan(c.logs, c.order);
    EXPECT_EQ(result.exit_code, 2) << c.named;
    EXPECT_NE(result.printed().find(c.named), std::string::npos) << result.printed();
  }
}

// The fixture's options on the band saw's defaults (kerf 3, 4 m logs: a pass
// 8 + 4 + 3 s, a turn 8 s, loading 20 s): 200 v0 has 9 passes and 3 turns
// (179 s), 200 v1 and 300 v0 each 2 passes and 1 turn (58 s).
TEST_F(PlanCommandTest, TheHoursOfTwoShiftsHoldThePlanToTheFasterOptions) {
  const CommandResult free = Plan("200,3\n300,1\n", "25,100,3000,0\n", "--method band");
  EXPECT_EQ(free.exit_code, 0) << free.printed();
  // Unbound: every 200 on its most valuable option, 595 s.
  EXPECT_NE(free.printed().find("Saw time: 0.17 h"), std::string::npos) << free.printed();
  // Two shifts of 180 s: the 300 (58 s), one 200 on option 0 (179 s) and two
  // on option 1 (116 s): 353 s.
  const CommandResult held = Plan(
      "200,3\n300,1\n", "25,100,3000,0\n",
      "--method band --saw band.setup=0 --shift-hours 0.05 --shifts 2 --out " + Out().string());
  EXPECT_EQ(held.exit_code, 0) << held.printed();
  EXPECT_NE(held.printed().find("Shift totals"), std::string::npos) << held.printed();
  const std::string csv = ReadText(Out() / "plan.csv");
  EXPECT_NE(csv.find("option,200,0,,,,1,6,"), std::string::npos) << csv;
  EXPECT_NE(csv.find("option,200,1,,,,2,2,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",,0.098056,"), std::string::npos) << csv;  // 353 s in the total row
  EXPECT_NE(csv.find("\nshift,,,,,,2.000,"), std::string::npos) << csv;
  EXPECT_NE(ReadText(Out() / "plan.html").find("<h2>Shift totals</h2>"), std::string::npos);
}

// With set-ups the plan hands the mill its order of work, in every output.
TEST_F(PlanCommandTest, TheShiftsGetARunSequenceWithASetUpPerPattern) {
  const CommandResult held =
      Plan("200,3\n300,1\n", "25,100,3000,0\n",
           "--method band --saw band.setup=20 --shift-hours 0.1 --out " + Out().string());
  EXPECT_EQ(held.exit_code, 0) << held.printed();
  EXPECT_NE(held.out.find("Run sequence: "), std::string::npos) << held.printed();
  EXPECT_NE(held.out.find(" set-ups of 20 s (one per pattern sawn), in shifts of 0.10 h\n"),
            std::string::npos)
      << held.printed();
  // 3 logs of 200 at 58 s after a set-up of 20 s, then the 300's set-up and log.
  EXPECT_NE(held.out.find("  1      0:00  0:03    200              1     3     yes\n"
                          "  1      0:03  0:05    300              0     1     yes\n"),
            std::string::npos)
      << held.printed();
  const std::string csv = ReadText(Out() / "plan.csv");
  EXPECT_NE(csv.find("\nrun,"), std::string::npos) << csv;
  EXPECT_NE(csv.find(",1,0.000000,"), std::string::npos) << csv;  // the first step from 0:00
  EXPECT_NE(ReadText(Out() / "plan.html").find("<h2>Run sequence</h2>"), std::string::npos);
}

TEST_F(PlanCommandTest, AnOrderShortWithinTheHoursExitsThreeWithTheHoursThatFillIt) {
  const struct {
    const char* order;
    const char* says;
  } cases[] = {
      // 180 s saw one 200 on option 0 (179 s): six boards; twelve take two, 358 s.
      {"25,100,3000,12\n",
       "The saw-hours are the limit: the order cannot be filled within 0.05 h (1 shift of 0.05 "
       "h): 6 boards short; the yard alone fills it in 0.10 saw-hours (2.0 shifts of 0.05 h)"},
      {"25,100,3000,30\n",
       "The yard is the limit: it cannot fill the order even without the hours (12 boards short"},
  };
  for (const auto& c : cases) {
    const CommandResult result =
        Plan("200,3\n300,1\n", c.order,
             "--method band --saw band.setup=0 --shift-hours 0.05 --time-limit 0");
    EXPECT_EQ(result.exit_code, 3) << result.printed();
    EXPECT_NE(result.printed().find(c.says), std::string::npos) << result.printed();
  }
}

TEST_F(PlanCommandTest, SawTimeOptionsAreRefusedWithExitTwo) {
  const struct {
    const char* options;
    const char* says;
  } cases[] = {
      {"--shift-hours 8", "--shift-hours needs the saw time"},
      {"--objective value-per-hour", "--objective value-per-hour needs the saw time"},
      {"--method band --shifts 2", "--shifts needs --shift-hours"},
      {"--method band --best radial", "name different methods"},
      {"--method band --saw band.feed=30m/s", "band.feed is in m/min"},
      {"--method band --saw band.feed=1e-320", "band.feed: \"1e-320\" m/min is no speed of a saw"},
      {"--method band --shift-hours 0x10", "--shift-hours: \"0x10\" is not a decimal number"},
      {"--method band --shift-hours 8 --shifts 0x2", "--shifts: \"0x2\" is not a whole decimal"},
  };
  for (const auto& c : cases) {
    const CommandResult result = Plan("200,1\n", "50,200,4000,0\n", c.options);
    EXPECT_EQ(result.exit_code, 2) << c.options;
    EXPECT_NE(result.err.find(c.says), std::string::npos) << result.err;
  }
}

// The fixture's diameters 200, 250 and 300 are classes 50 mm apart; the rows
// hold no option for 250, whose logs stay in the yard and are named.
TEST_F(PlanCommandTest, LogsWithoutOptionsStayInTheYardAndARefusalListsTheClasses) {
  fixture_.database().db().exec("insert into circ (nn_task, d_main, d_ext) values (1, 250, 280)");
  const std::string why =
      "the task's rows in moving hold none for it (its run found no board "
      "that fits, or no run reached it)";
  static const struct {
    const char* logs;
    int exit_code;
    std::string says;
  } cases[] = {
      {"200,2\n260,3\n250,1\n", 0,
       "Kept in the yard, no options to saw: 4 logs (250 mm: 4); " + why},
      {"200,2\n260,3\n", 0,
       "Measured diameters into the class at or below each: 250 mm: 3 logs (260 mm, line 2, no "
       "options)."},
      {"250,3\n", 2,
       "logs.csv: no log of the yard lies in a class with options to saw: no options to saw: 3 "
       "logs (250 mm: 3); " +
           why},
      {"200,1\n150,3\n", 2,
       "logs.csv, line 2, d_main: diameter 150 is below the task's smallest class; its classes "
       "(table circ) are 200, 250, 300 mm (3 classes)"},
  };
  for (const auto& c : cases) {
    const CommandResult result = Plan(c.logs, "25,100,3000,6\n", "--out " + Out().string());
    EXPECT_EQ(result.exit_code, c.exit_code) << result.printed();
    EXPECT_NE(result.printed().find(c.says), std::string::npos) << result.printed();
    // The plan saws the two logs of 200 only, and its page names the logs kept.
    if (c.exit_code == 0) {
      EXPECT_NE(result.printed().find("Total: 2 logs"), std::string::npos) << result.printed();
      EXPECT_NE(ReadText(Out() / "plan.html").find("Kept in the yard, no options to saw: "),
                std::string::npos);
    }
  }
}

// The yard's largest figures still give the solver a plan; beyond them the
// line is refused before it solves (1e24 aborted the LP solver, 1e17 lost the
// plan, 1e308 made an infinite log cost).
TEST_F(PlanCommandTest, CostsAndCountsUpToTheirBoundsPlanAndBeyondAreRefused) {
  static const struct {
    const char* logs;
    const char* order;
    const char* objective;
    int exit_code;
    const char* message;
  } cases[] = {
      {"200,100000,10000000\n300,100000,10000000\n", "50,200,4000,100001\n25,100,3000,10000000\n",
       "profit", 3, "boards short"},
      // The 200 that the order needs is sawn at its cost, every 300 (free) for its value.
      {"200,100000,10000000\n300,100000,0\n", "25,100,3000,6\n", "profit", 0,
       "Total: 100001 logs, 100006 boards, value 6000.045, log cost 10000000.000"},
      {"200,100000,10000000\n300,1,0\n", "32,150,4000,100000,100000\n", "value", 0, "Total:"},
      {"200,1,1e24\n", "25,100,3000,6\n", "profit", 2, "logs.csv, line 1, cost: \"1e24\" is above"},
      {"200,1,1e308\n", "25,100,3000,6\n", "value", 2, "logs.csv, line 1, cost"},
      {"200,1,1e17\n", "25,100,3000,6\n", "profit", 2, "logs.csv, line 1, cost"},
      {"200,100001\n", "25,100,3000,6\n", "value", 2,
       "logs.csv, line 1, count: \"100001\" is above 100000"},
      {"200,1\n", "25,100,3000,10000001\n", "value", 2, "order.csv, line 1, min"},
  };
  for (const auto& c : cases) {
    const CommandResult result = Plan(c.logs, c.order, std::string("--objective ") + c.objective);
    EXPECT_EQ(result.exit_code, c.exit_code) << c.logs << result.printed();
    EXPECT_NE(result.printed().find(c.message), std::string::npos) << c.logs << result.printed();
    EXPECT_EQ(result.printed().find("inf"), std::string::npos) << result.printed();
  }
}

TEST_F(PlanCommandTest, AnEmptyYardOrOrderIsRefusedNotPlanned) {
  static const struct {
    const char* logs;
    const char* order;
    const char* message;
  } cases[] = {
      {"", "25,100,3000,6\n", "logs.csv: no lines of logs: the yard is empty"},
      {"d_main,count\n", "25,100,3000,6\n", "logs.csv: no lines of logs"},
      {"200,1\n", "", "order.csv: no order lines: nothing is ordered"},
      {"200,1\n", "h,w,l,min,max\r\n", "order.csv: no order lines"},
  };
  for (const auto& c : cases) {
    const CommandResult result = Plan(c.logs, c.order);
    EXPECT_EQ(result.exit_code, 2) << result.printed();
    EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
    EXPECT_EQ(result.out, "") << result.out;
  }
}

// Rows written for sizes the task no longer has are never valued at the
// prices of others: plan, check and render say so.
TEST_F(PlanCommandTest, RowsOfSizesNoLongerTheTasksAreRefusedWithTheReason) {
  fixture_.database().db().exec("delete from mov where nn_task = 1 and h = 25");
  for (const std::string& command :
       {"plan " + fixture_.path() + " 1 --logs " + Write("logs.csv", "200,1\n") + " --order " +
            Write("order.csv", "50,200,4000,1\n"),
        "check band " + fixture_.path() + " 1",
        "render band " + fixture_.path() + " 1 --out " + Out().string()}) {
    const CommandResult result = RunMillplan(command);
    EXPECT_EQ(result.exit_code, 2) << command << "\n" << result.printed();
    EXPECT_NE(result.err.find("the task's sizes changed after the run that wrote its rows; run "
                              "the optimiser again"),
              std::string::npos)
        << command << "\n"
        << result.err;
  }
}

TEST_F(PlanCommandTest, NegativeTimeLimitIsRefusedInAFewWords) {
  const CommandResult result = Plan("200,1\n", "50,200,4000,1\n", "--time-limit -1");
  EXPECT_NE(result.exit_code, 0);
  EXPECT_NE(result.err.find("--time-limit: must be 0 or more seconds, not -1"), std::string::npos)
      << result.err;
  EXPECT_LT(result.err.size(), 200u) << result.err;
}

}  // namespace
}  // namespace millplan
