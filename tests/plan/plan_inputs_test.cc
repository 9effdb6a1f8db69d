// Reading LOGS.csv and ORDER.csv: what is accepted, and each refused line
// named by its file, line and field.
#include "plan/plan_inputs.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace millplan::plan {
namespace {

// The task's diameters 200 to 300; its rows hold options for 200 and 300.
const YardDiameters kDiameters{
    {200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300}, {200, 300}, "none was found"};

// Two `mov` rows of 25x100x3000 (two prices) and one of 50x200x4000.
std::vector<SizeItem> TaskSizes() {
  std::vector<SizeItem> sizes(3);
  sizes[0] = {25, 100, 3000, 11, false, 1, 0, 1.0};
  sizes[1] = {25, 100, 3000, 12, false, 1, 0, 1.1};
  sizes[2] = {50, 200, 4000, 13, false, 1, 0, 1.5};
  return sizes;
}

Yard ReadYardText(const std::string& text) {
  std::istringstream in(text);
  return ReadYard(in, "LOGS.csv", kDiameters);
}

std::map<int32_t, int32_t> YardCounts(const std::string& text) { return ReadYardText(text).counts; }

std::vector<OrderedSize> Order(const std::string& text) {
  std::istringstream in(text);
  return ReadOrder(in, "ORDER.csv", TaskSizes());
}

TEST(PlanInputsTest, ReadsTheYardWithOrWithoutHeader) {
  EXPECT_EQ(YardCounts("d_main,count\n200,12\n\n 300 , 0 \r\n"),
            (std::map<int32_t, int32_t>{{200, 12}, {300, 0}}));
  EXPECT_EQ(YardCounts("300,5\n"), (std::map<int32_t, int32_t>{{300, 5}}));
  EXPECT_TRUE(ReadYardText("200,12\n").costs.empty());
}

// As a spreadsheet saves a table: columns in its own order and case, quoted
// fields, its own line ends.
TEST(PlanInputsTest, ReadsColumnsByTheirHeaderNameAndQuotedFieldsWithAnyLineEnd) {
  static const struct {
    const char* name;
    const char* text;
  } cases[] = {
      {"reordered header", "count,cost,d_main\n12,1.5,200\n0,,300\n"},
      {"header in capitals", "D_Main , COUNT,Cost\n200,12,1.5\n300,0\n"},
      {"quoted fields", "\"d_main\",\"count\",\"cost\"\n\"200\",\"12\",\"1.5\"\n300,\"0\",\"\"\n"},
      {"CR line ends", "d_main,count,cost\r200,12,1.5\r300,0\r"},
      {"CRLF line ends", "d_main,count,cost\r\n200,12,1.5\r\n\r\n300,0\r\n"},
      {"no line end at the close", "200,12,1.5\n300,0"},
  };
  for (const auto& c : cases) {
    const Yard yard = ReadYardText(c.text);
    EXPECT_EQ(yard.counts, (std::map<int32_t, int32_t>{{200, 12}, {300, 0}})) << c.name;
    EXPECT_EQ(yard.costs, (std::map<int32_t, double>{{200, 1.5}})) << c.name;
  }
  const std::vector<OrderedSize> order = Order("min,l,w,h\r6,4000,200,50\r");
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0].size_nns, std::vector<int32_t>{13});
  EXPECT_EQ(order[0].min, 6);
}

TEST(PlanInputsTest, LineNumbersCountEveryKindOfLineEnd) {
  for (const char* text : {"200,1\n\n300,x\n", "200,1\r\r300,x\r", "200,1\r\n\r\n300,x\r\n",
                           "\"200\",\"1\n\"\n300,x\n"}) {
    try {
      ReadYardText(text);
      ADD_FAILURE() << "accepted";
    } catch (const InputError& e) {
      EXPECT_EQ(e.line(), 3) << e.what();
      EXPECT_EQ(e.field(), "count") << e.what();
    }
  }
}

TEST(PlanInputsTest, ReadsTheOrderWithItsOptionalMaximum) {
  const std::vector<OrderedSize> order = Order("h,w,l,min,max\n50,200,4000,10\n25,100,3000,4,9\n");
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0].size_nns, std::vector<int32_t>{13});
  EXPECT_EQ(order[0].min, 10);
  EXPECT_FALSE(order[0].max);
  // Both `mov` rows of the size count toward it.
  EXPECT_EQ(order[1].size_nns, (std::vector<int32_t>{11, 12}));
  EXPECT_EQ(order[1].max, 9);
  EXPECT_FALSE(Order("50,200,4000,3,\n")[0].max);
}

// A spreadsheet saves UTF-8 with a byte-order mark before the header.
TEST(PlanInputsTest, ReadsLogPricesAndAByteOrderMark) {
  const Yard yard = ReadYardText(
      "\xEF\xBB\xBF"
      "d_main,count,cost\n200,12,35.5\n300,4,\n");
  EXPECT_EQ(yard.counts, (std::map<int32_t, int32_t>{{200, 12}, {300, 4}}));
  EXPECT_EQ(yard.costs, (std::map<int32_t, double>{{200, 35.5}}));
  EXPECT_EQ(ReadYardText("\xEF\xBB\xBF"
                         "200,1,0\n")
                .costs,
            (std::map<int32_t, double>{{200, 0.0}}));
  const std::vector<OrderedSize> order = Order(
      "\xEF\xBB\xBF"
      "h,w,l,min\n50,200,4000,10\n");
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0].min, 10);
}

// The rule is the class at or below, as logs are scaled: lines of one class
// add up, their prices weighted by their logs; logs of a class without options
// stay in the yard, outside the plan, and are said.
TEST(PlanInputsTest, PutsMeasuredDiametersIntoTheClassAtOrBelow) {
  const Yard yard = ReadYardText(
      "d_main,count,cost\n235,30,18.5\n230,10,20.5\n300,2,40\n512,1\n218,4\n200,5,7.25\n");
  EXPECT_EQ(yard.counts, (std::map<int32_t, int32_t>{{200, 5}, {300, 3}}));
  // 300: two logs at 40 and one above the largest class without a price.
  EXPECT_EQ(yard.costs, (std::map<int32_t, double>{{200, 7.25}, {300, 80.0 / 3}}));
  EXPECT_EQ(yard.unsawable, (std::map<int32_t, int32_t>{{210, 4}, {230, 40}}));
  ASSERT_EQ(yard.classed.size(), 3u);  // 235, 512 and 218; 230, 300 and 200 are classes
  EXPECT_EQ(yard.classed[0].line, 2);
  EXPECT_EQ(yard.classed[0].d_class, 230);
  EXPECT_EQ(yard.classed[1].d_class, 300);
  EXPECT_EQ(yard.classed[2].d_class, 210);
  EXPECT_EQ(YardClassingText(yard),
            (std::vector<std::string>{
                "Measured diameters into the class at or below each: 210 mm: 4 logs (218 mm, "
                "line 6, no options); 230 mm: 30 logs (235 mm, line 2, no options); 300 mm: 1 "
                "log (512 mm, line 5).",
                "Kept in the yard, no options to saw: 44 logs (210 mm: 4, 230 mm: 40); none was "
                "found"}));
  EXPECT_TRUE(YardClassingText(ReadYardText("200,3\n300,1\n")).empty());

  std::set<int32_t> classes;
  for (int32_t d = 140; d <= 460; d += 20) classes.insert(d);
  EXPECT_EQ(ClassListText(classes), "140, 160, 180, 200, 220, ... 460 mm (17 classes)");
  EXPECT_EQ(ClassListText({140}), "140 mm (1 class)");
}

// As a spreadsheet in a European locale saves the file: semicolons between
// fields, decimal commas; told from the first line, header or data.
TEST(PlanInputsTest, ReadsSemicolonFilesWithDecimalCommasAsTheirCommaTwins) {
  static const char* const yards[] = {
      "d_main;count;cost\n200;12;1,5\n300;0\n",
      "\xEF\xBB\xBF"
      "D_MAIN ; COUNT ; COST\r\n\"200\";12;\"1,5\"\r\n300;0;\r\n",
      "\n200;12;1,5\n300;0\n",
      "200;12;1,50e0\n300;0\n",
  };
  for (const char* text : yards) {
    const Yard yard = ReadYardText(text);
    EXPECT_EQ(yard.counts, (std::map<int32_t, int32_t>{{200, 12}, {300, 0}})) << text;
    EXPECT_EQ(yard.costs, (std::map<int32_t, double>{{200, 1.5}})) << text;
  }
  const std::vector<OrderedSize> order = Order("h;w;l;min;max\n50;200;4000;6;9\n");
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0].size_nns, std::vector<int32_t>{13});
  EXPECT_EQ(order[0].min, 6);
  EXPECT_EQ(order[0].max, 9);
}

// Where the separators are mixed the refusal says how to save the file.
TEST(PlanInputsTest, MixedSeparatorsAreRefusedWithHowToSaveTheFile) {
  for (const char* text :
       {"200,3,\"7,98\"\n", "d_main;count;cost\n200;3;7.98\n", "200,3\n300;1\n"}) {
    try {
      ReadYardText(text);
      ADD_FAILURE() << text << ": accepted";
    } catch (const InputError& e) {
      EXPECT_NE(
          std::string(e.what()).find("save the file as CSV with one separator throughout: "
                                     "commas between fields and a point in numbers (7.98), "
                                     "or semicolons between fields and a decimal comma (7,98)"),
          std::string::npos)
          << e.what();
    }
  }
}

// An order line asks in boards, packs or m³; the plan gets boards. 25x100x3000
// is 0.0075 m³ a board, 50x200x4000 0.04 m³.
TEST(PlanInputsTest, OrdersInCubicMetresAndPacksBecomeBoards) {
  static const struct {
    const char* text;
    int32_t min;
    std::optional<int32_t> max;
  } cases[] = {
      {"h,w,l,min_m3\n25,100,3000,0.045\n", 6, std::nullopt},       // exactly six boards
      {"h,w,l,min_m3,max_m3\n25,100,3000,0.0451,0.0899\n", 7, 11},  // up for min, down for max
      {"h,w,l,min_m3,max_m3\n25,100,3000,0.3,0.3\n", 40, 40},       // 0.3 is not exact in binary
      {"h,w,l,min_m3,max_m3\n25,100,3000,0,0.007\n", 0, 0},
      {"h;w;l;min_m3\n50;200;4000;0,4\n", 10, std::nullopt},
      {"h,w,l,pack,min,max\n25,100,3000,6,1,2\n", 6, 12},
      {"pack,h,w,l,min\n20,25,100,3000,0\n", 0, std::nullopt},
      {"h,w,l,min,max,min_m3,max_m3,pack\n25,100,3000,3,4,,,\n", 3, 4},  // boards, the rest empty
  };
  for (const auto& c : cases) {
    const std::vector<OrderedSize> order = Order(c.text);
    ASSERT_EQ(order.size(), 1u) << c.text;
    EXPECT_EQ(order[0].min, c.min) << c.text;
    EXPECT_EQ(order[0].max, c.max) << c.text;
    EXPECT_EQ(order[0].surplus_price, std::nullopt) << c.text;
  }
  const std::vector<OrderedSize> priced =
      Order("h,w,l,min,surplus_price\n25,100,3000,3,0.4\n50,200,4000,1,\n");
  ASSERT_EQ(priced.size(), 2u);
  EXPECT_EQ(priced[0].surplus_price, 0.4);
  EXPECT_EQ(priced[1].surplus_price, std::nullopt);
}

struct RefusedLine {
  const char* name;
  const char* text;
  int line;
  const char* field;
};

TEST(PlanInputsTest, RefusesYardLinesNamingLineAndField) {
  static const RefusedLine cases[] = {
      {"diameter below the smallest class", "d_main,count\n200,3\n190,4\n", 3, "d_main"},
      {"diameter twice", "200,3\n\n200,4\n", 3, "d_main"},
      {"negative count", "200,-1\n", 1, "count"},
      {"fractional count", "200,2.5\n", 1, "count"},
      {"count not a number", "200,many\n", 1, "count"},
      {"count too large", "200,99999999999\n", 1, "count"},
      {"empty count", "200,\n", 1, "count"},
      {"count missing", "200\n", 1, "count"},
      {"extra field", "200,3,4,5\n", 1, "field 4"},
      {"negative cost", "200,3,-0.5\n", 1, "cost"},
      {"cost not a number", "200,3,cheap\n", 1, "cost"},
      {"cost not finite", "200,3,inf\n", 1, "cost"},
      {"cost in hexadecimal", "200,3,0x1p3\n", 1, "cost"},
      {"count in hexadecimal", "200,0x10\n", 1, "count"},
      {"cost beyond a double", "200,3,1e999\n", 1, "cost"},
      {"cost with a unit", "200,3,12.5 EUR\n", 1, "cost"},
      {"diameter not a number", "2OO,3\n", 1, "d_main"},
      {"header after data", "200,3\nd_main,count\n", 2, "d_main"},
      {"a class above the bound", "d_main,count\n200,60000\n205,50000\n", 3, "count"},
      {"unknown column", "d_main,count,price\n200,3,1\n", 1, "header"},
      {"column twice", "d_main,count,COUNT\n200,3,1\n", 1, "header"},
      {"column missing", "d_main,cost\n200,1\n", 1, "header"},
      {"more fields than the header", "d_main,count\n200,3,1\n", 2, "field 3"},
      {"semicolon in a comma file", "d_main,count\n200,3\n300;1\n", 3, "line"},
      {"decimal comma in a comma file", "200,3,\"7,98\"\n", 1, "cost"},
      {"point in a semicolon file", "d_main;count;cost\n200;3;7.98\n", 2, "cost"},
      {"comma in a semicolon header", "d_main;count,cost\n200;3\n", 1, "header"},
      {"quote never closed", "200,3\n\"300,1\n", 2, "line"},
      {"text after a quote", "\"200\"x,3\n", 1, "line"},
      {"count above the bound", "200,100001\n", 1, "count"},
      {"cost above the bound", "200,3,1e24\n", 1, "cost"},
      {"cost beyond a double", "200,3,1e999\n", 1, "cost"},
      {"empty file", "", 0, ""},
      {"blank lines only", "\n\r\n  \n", 0, ""},
      {"header only", "d_main,count,cost\n", 0, ""},
      {"every log without options", "210,3\n225,1\n", 0, ""},
  };
  for (const RefusedLine& c : cases) {
    try {
      ReadYardText(c.text);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "LOGS.csv") << c.name;
      EXPECT_EQ(e.line(), c.line) << c.name << ": " << e.what();
      EXPECT_EQ(e.field(), c.field) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(
                    c.line == 0 ? "LOGS.csv: no " : "LOGS.csv, line " + std::to_string(c.line)),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(PlanInputsTest, RefusesOrderLinesNamingLineAndField) {
  static const RefusedLine cases[] = {
      {"unknown size", "h,w,l,min\n25,100,4000,5\n", 2, "h,w,l"},
      {"size twice", "25,100,3000,5\n50,200,4000,1\n25,100,3000,2\n", 3, "h,w,l"},
      {"negative min", "25,100,3000,-5\n", 1, "min"},
      {"fractional min", "25,100,3000,1.5\n", 1, "min"},
      {"negative max", "25,100,3000,0,-1\n", 1, "max"},
      {"max below min", "25,100,3000,6,5\n", 1, "max"},
      {"fractional max", "25,100,3000,5,7.5\n", 1, "max"},
      {"zero thickness", "0,100,3000,5\n", 1, "h"},
      {"width not a number", "25,wide,3000,5\n", 1, "w"},
      {"min missing", "25,100,3000\n", 1, "min"},
      {"extra field", "25,100,3000,1,2,3\n", 1, "field 6"},
      {"unknown column", "h,w,l,min,most\n25,100,3000,1,2\n", 1, "header"},
      {"min above the bound", "25,100,3000,10000001\n", 1, "min"},
      {"max above the bound", "25,100,3000,1,99999999999\n", 1, "max"},
      {"comma-separated after a semicolon line", "25;100;3000;1\n50,200,4000,1\n", 2, "w"},
      {"boards and m³ on one line", "h,w,l,min,max_m3\n25,100,3000,1,2\n", 2, "min"},
      {"packs and m³ on one line", "h,w,l,pack,min_m3\n25,100,3000,6,2\n", 2, "pack"},
      {"max_m3 without min_m3", "h,w,l,max_m3\n25,100,3000,2\n", 2, "min_m3"},
      {"neither min nor min_m3", "h,w,l,max\n25,100,3000,2\n", 2, "min"},
      {"max_m3 below a whole board", "h,w,l,min_m3,max_m3\n25,100,3000,0.001,0.007\n", 2, "max_m3"},
      {"m³ above the bound", "h,w,l,min_m3\n25,100,3000,1000001\n", 2, "min_m3"},
      {"m³ of more boards than the bound", "h,w,l,min_m3\n25,100,3000,75001\n", 2, "min_m3"},
      {"m³ not a number", "h,w,l,min_m3\n25,100,3000,lots\n", 2, "min_m3"},
      {"zero boards a pack", "h,w,l,pack,min\n25,100,3000,0,1\n", 2, "pack"},
      {"fractional pack", "h,w,l,pack,min\n25,100,3000,2.5,1\n", 2, "pack"},
      {"packs of more boards than the bound", "h,w,l,pack,min\n25,100,3000,1000,10001\n", 2, "min"},
      {"max packs below min packs", "h,w,l,pack,min,max\n25,100,3000,6,2,1\n", 2, "max"},
      {"m³ without a header", "25,100,3000,1,2,0.5\n", 1, "field 6"},
      {"surplus price above list", "h,w,l,min,surplus_price\n25,100,3000,1,1.5\n", 2,
       "surplus_price"},
      {"negative surplus price", "h,w,l,min,surplus_price\n25,100,3000,1,-0.1\n", 2,
       "surplus_price"},
      {"empty file", "", 0, ""},
      {"header only", "h,w,l,min,max\r\n", 0, ""},
  };
  for (const RefusedLine& c : cases) {
    try {
      Order(c.text);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "ORDER.csv") << c.name;
      EXPECT_EQ(e.line(), c.line) << c.name << ": " << e.what();
      EXPECT_EQ(e.field(), c.field) << c.name << ": " << e.what();
    }
  }
}

TEST(PlanInputsTest, MessagesSayWhatIsTrueAndQuoteShortPrintableExcerpts) {
  static const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"210,3\n",
       "LOGS.csv: no log of the yard lies in a class with options to saw: no options "
       "to saw: 3 logs (210 mm: 3); none was found"},
      {"190,3\n",
       "LOGS.csv, line 1, d_main: diameter 190 is below the task's smallest class; its "
       "classes (table circ) are 200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300 "
       "mm (11 classes)"},
      {"d_main,count,price\n", "unknown column \"price\"; the columns are d_main, count, cost"},
      {"200," + std::string(1 << 20, '7') + "\n", "count: \"7777"},
      {std::string("200,1\0x\n", 8), "count: \"1\\x00x\" is not a whole decimal number"},
      {"200,\xFF\xFE\n", "count: \"\\xFF\\xFE\" is not a whole decimal number"},
      {"200,1,1e24\n", "cost: \"1e24\" is above 10000000"},
      {"", "LOGS.csv: no lines of logs: the yard is empty"},
  };
  for (const auto& c : cases) {
    try {
      ReadYardText(c.text);
      ADD_FAILURE() << c.message << ": accepted";
    } catch (const InputError& e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.message), std::string::npos) << message.substr(0, 300);
      EXPECT_LT(message.size(), 200u);
      for (const char ch : message) {
        EXPECT_TRUE(ch >= 0x20 && ch < 0x7F) << message.substr(0, 300);
      }
    }
  }
}

}  // namespace
}  // namespace millplan::plan
