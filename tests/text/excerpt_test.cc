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

TEST(ExcerptTest, APrintableMessageEscapesAndCutsWhatALibraryQuotedRaw) {
  const std::string digits(100000, '7');
  EXPECT_EQ(PrintableMessage("METHOD: b\x1B]0;x\x07 not in {band,radial}"),
            "METHOD: b\\x1B]0;x\\x07 not in {band,radial}");
  EXPECT_EQ(PrintableMessage("METHOD: " + digits + " not in {band}"),
            "METHOD: " + std::string(kExcerptBytes, '7') + "... (100000 bytes) not in {band}");
  EXPECT_EQ(PrintableMessage(std::string("a\0b", 3)), "a\\x00b");
  // Its own excerpts, however many bytes they escape, pass unchanged.
  const std::string quoted = "--saw: " + Excerpt(std::string(100, '\x1B')) + " is no number";
  EXPECT_EQ(PrintableMessage(quoted), quoted);
}

}  // namespace
}  // namespace millplan::text
