// Reading LOGS.csv and ORDER.csv: what is accepted, and each refused line
// named by its file, line and field.
#include "plan/plan_inputs.h"

#include <gtest/gtest.h>

#include <sstream>

namespace millplan::plan {
namespace {

const std::set<int32_t> kDiameters{200, 300};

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
  EXPECT_TRUE(YardCounts("").empty());
  EXPECT_TRUE(ReadYardText("200,12\n").costs.empty());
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
  const Yard yard = ReadYardText("\xEF\xBB\xBF" "d_main,count,cost\n200,12,35.5\n300,4,\n");
  EXPECT_EQ(yard.counts, (std::map<int32_t, int32_t>{{200, 12}, {300, 4}}));
  EXPECT_EQ(yard.costs, (std::map<int32_t, double>{{200, 35.5}}));
  EXPECT_EQ(ReadYardText("\xEF\xBB\xBF" "200,1,0\n").costs,
            (std::map<int32_t, double>{{200, 0.0}}));
  const std::vector<OrderedSize> order = Order("\xEF\xBB\xBF" "h,w,l,min\n50,200,4000,10\n");
  ASSERT_EQ(order.size(), 1u);
  EXPECT_EQ(order[0].min, 10);
}

struct RefusedLine {
  const char* name;
  const char* text;
  int line;
  const char* field;
};

TEST(PlanInputsTest, RefusesYardLinesNamingLineAndField) {
  static const RefusedLine cases[] = {
      {"diameter without options", "d_main,count\n200,3\n310,4\n", 3, "d_main"},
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
      {"cost with a unit", "200,3,12.5 EUR\n", 1, "cost"},
      {"diameter not a number", "2OO,3\n", 1, "d_main"},
      {"header after data", "200,3\nd_main,count\n", 2, "d_main"},
  };
  for (const RefusedLine& c : cases) {
    try {
      ReadYardText(c.text);
      ADD_FAILURE() << c.name << ": accepted";
    } catch (const InputError& e) {
      EXPECT_EQ(e.file(), "LOGS.csv") << c.name;
      EXPECT_EQ(e.line(), c.line) << c.name << ": " << e.what();
      EXPECT_EQ(e.field(), c.field) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find("LOGS.csv, line " + std::to_string(c.line)),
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

}  // namespace
}  // namespace millplan::plan
