#include "text/excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace millplan::text {
namespace {

TEST(ExcerptTest, QuotesShortPrintableAndEscapesEverythingElse) {
  static const struct {
    std::string bytes;
    const char* quoted;
  } cases[] = {
      {"d_main", "\"d_main\""},
      {"", "\"\""},
      {std::string("a\0b", 3), "\"a\\x00b\""},
      {"\xFF\xFE", "\"\\xFF\\xFE\""},  // no UTF-8
      {"\x1B[2J", "\"\\x1B[2J\""},     // a terminal's escape sequence
      {"say \"hi\"\\", "\"say \\\"hi\\\"\\\\\""},
      {"line\r\n", "\"line\\x0D\\x0A\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Excerpt(c.bytes), c.quoted) << c.quoted;
}

TEST(ExcerptTest, CutsALongValueAndSaysHowLongItWas) {
  const std::string megabyte(1 << 20, 'x');
  const std::string quoted = Excerpt(megabyte);
  EXPECT_EQ(quoted, "\"" + std::string(kExcerptBytes, 'x') + "\"... (1048576 bytes)");
  EXPECT_EQ(Excerpt("abcdef", 3), "\"abc\"... (6 bytes)");
}

}  // namespace
}  // namespace millplan::text
