#include "launch/launch_arguments.h"

#include <gtest/gtest.h>

namespace millplan {
namespace {

TEST(LaunchArgumentsTest, TokenMustMatchExactly) {
  static const struct {
    const char* given;
    bool matches;
  } cases[] = {
      {"Secret-Token", true},
      {"secret-token", false},
      {"Secret-Toke", false},
      {"Secret-Token ", false},
      {"", false},
      {"Secret-TokenX", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TokenMatches(c.given, "Secret-Token"), c.matches) << "'" << c.given << "'";
  }
}

TEST(LaunchArgumentsTest, IntegersAreWholeDecimalTexts) {
  static const struct {
    const char* text;
    std::optional<int32_t> value;
  } cases[] = {
      {"15", 15},
      {"0", 0},
      {"-2", -2},
      {"+3", 3},
      {"", std::nullopt},
      {"1.5", std::nullopt},
      {"12a", std::nullopt},
      {" 5", std::nullopt},
      {"99999999999", std::nullopt},
      // One sign at most.
      {"+-1", std::nullopt},
      {"-+1", std::nullopt},
      {"++1", std::nullopt},
      {"--1", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseInteger(c.text), c.value) << "'" << c.text << "'";
}

}  // namespace
}  // namespace millplan
