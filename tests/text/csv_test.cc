// Splitting CSV as spreadsheets save it, in both dialects.
#include "text/csv.h"

#include <gtest/gtest.h>

namespace millplan::text {
namespace {

using Fields = std::vector<std::vector<std::string>>;

Fields FieldsOf(const CsvTable& table) {
  Fields fields;
  for (const CsvRecord& record : table.records) fields.push_back(record.fields);
  return fields;
}

TEST(CsvTest, SplitsEitherDialectToldByItsFirstLine) {
  static const struct {
    const char* text;
    CsvDialect dialect;
    Fields fields;
    std::vector<int> lines;
  } cases[] = {
      {"a,b\n1, 2 \n", CsvDialect::kComma, {{"a", "b"}, {"1", "2"}}, {1, 2}},
      {"\xEF\xBB\xBF"
       "a;b\r\n1,5;\" x;y \"\r\n",
       CsvDialect::kSemicolon,
       {{"a", "b"}, {"1,5", " x;y "}},
       {1, 2}},
      {"\n\n  \n1;2\r3;4", CsvDialect::kSemicolon, {{"1", "2"}, {"3", "4"}}, {4, 5}},
      {"\"a;b\",c\n", CsvDialect::kComma, {{"a;b", "c"}}, {1}},
      {"\"x\ny\";1\n2;3\n", CsvDialect::kSemicolon, {{"x\ny", "1"}, {"2", "3"}}, {1, 3}},
      {"\"say \"\"hi\"\"\",1\r\n", CsvDialect::kComma, {{"say \"hi\"", "1"}}, {1}},
      {",\n", CsvDialect::kComma, {{"", ""}}, {1}},
      {"", CsvDialect::kComma, {}, {}},
  };
  for (const auto& c : cases) {
    const CsvTable table = SplitCsv(c.text);
    EXPECT_EQ(table.dialect, c.dialect) << c.text;
    EXPECT_EQ(FieldsOf(table), c.fields) << c.text;
    std::vector<int> lines;
    for (const CsvRecord& record : table.records) lines.push_back(record.line);
    EXPECT_EQ(lines, c.lines) << c.text;
  }
}

TEST(CsvTest, RefusesWhatCannotBeSplitAtItsLine) {
  static const struct {
    const char* text;
    int line;
    const char* said;
  } cases[] = {
      {"1,2\n3;4\n", 2, "a semicolon, in a file whose first line separates its fields by commas"},
      {"1,2\n\"3,4\n", 2, "a quote that is never closed"},
      {"1;2\n3;\"4\"x\n", 2, "text after a closing quote: \"x\\x0A\""},
  };
  for (const auto& c : cases) {
    try {
      SplitCsv(c.text);
      ADD_FAILURE() << c.text << ": split";
    } catch (const CsvError& e) {
      EXPECT_EQ(e.line(), c.line) << c.text;
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos) << e.what();
    }
  }
}

TEST(CsvTest, NumbersTakeTheirDialectsDecimalSignAndAHintForTheOther) {
  EXPECT_EQ(DecimalPointText("7.98", CsvDialect::kComma), "7.98");
  EXPECT_EQ(DecimalPointText("7,98", CsvDialect::kSemicolon), "7.98");
  EXPECT_EQ(DecimalPointText("-1,5e3", CsvDialect::kSemicolon), "-1.5e3");
  EXPECT_EQ(DecimalPointText("1.234", CsvDialect::kSemicolon), std::nullopt);
  EXPECT_EQ(DecimalPointText("1.234,5", CsvDialect::kSemicolon), std::nullopt);
  EXPECT_NE(CsvNumberHint("7,98", CsvDialect::kComma)
                .find("a decimal comma in a file separated by commas"),
            std::string::npos);
  EXPECT_NE(CsvNumberHint("1.234", CsvDialect::kSemicolon)
                .find("a point in a file separated by semicolons"),
            std::string::npos);
  for (const char* no_hint : {"many", "7", "1,2,3"}) {
    EXPECT_EQ(CsvNumberHint(no_hint, CsvDialect::kComma), "") << no_hint;
    EXPECT_EQ(CsvNumberHint(no_hint, CsvDialect::kSemicolon), "") << no_hint;
  }
}

}  // namespace
}  // namespace millplan::text
