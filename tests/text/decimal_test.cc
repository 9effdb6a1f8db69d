#include "text/decimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace millplan::text {
namespace {

TEST(DecimalTest, ReadsDecimalsAndNothingElse) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  static const struct {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"30", 30.0},
      {"-2.5", -2.5},
      {"+8", 8.0},
      {".5", 0.5},
      {"5.", 5.0},
      {"1e3", 1000.0},
      {"1E-3", 0.001},
      {"007", 7.0},
      {"1e400", kInf},
      {"-1e400", -kInf},
      {"1e-400", 0.0},
      {"0.00001e-330", 0.0},
      {"1e99999999999999999999", kInf},
      // What strtod would read and a planner did not mean.
      {"0x10", std::nullopt},
      {"0x1p3", std::nullopt},
      {"inf", std::nullopt},
      {"nan", std::nullopt},
      {"-infinity", std::nullopt},
      {" 8", std::nullopt},
      {"8 ", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {".", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"1.2.3", std::nullopt},
      {"--1", std::nullopt},
      {"1,5", std::nullopt},
      {"8h", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(DecimalNumber(c.text), c.value) << c.text;
  // The nearest double, as from_chars reads it; a subnormal stays a number.
  EXPECT_EQ(DecimalNumber("0.1"), 0.1);
  EXPECT_GT(*DecimalNumber("1e-320"), 0.0);
  EXPECT_EQ(*DecimalNumber("1" + std::string(400, '0')), kInf);
}

TEST(DecimalTest, ReadsWholeNumbersWithoutOctalOrHexadecimal) {
  static const struct {
    const char* text;
    std::optional<int64_t> value;
  } cases[] = {
      {"10", 10},
      {"010", 10},
      {"-7", -7},
      {"+7", 7},
      {"-0", 0},
      {"9223372036854775807", std::numeric_limits<int64_t>::max()},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"99999999999999999999", std::numeric_limits<int64_t>::max()},
      {"-99999999999999999999", std::numeric_limits<int64_t>::min()},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
      {"1.0", std::nullopt},
      {"", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(WholeDecimal(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace millplan::text
