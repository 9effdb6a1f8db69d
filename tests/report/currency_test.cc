// The currency of the prices (--currency): every header of value names it in
// place of the unit "price × m³", and nothing else changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "report/report_workbook.h"
#include "report/text_format.h"
#include "tests/report/scheme_fixture.h"
#include "tests/support/command_runner.h"

namespace millplan {
namespace {

using testing::CommandResult;
using testing::ReadText;
using testing::RunMillplan;

TEST(CurrencyTest, TheCurrencyTakesTheUnitsPlaceAndATerminalTableKeepsItsColumns) {
  static const struct {
    const char* name;
    std::string text;
    std::string currency;
    bool keep_width;
    std::string written;
  } cases[] = {
      {"no currency", "value, price × m³", "", true, "value, price × m³"},
      {"no unit", "boards  logs\n", "EUR", true, "boards  logs\n"},
      {"a page", "<th>value, price × m³</th><th>bound, price × m³</th>", "EUR", false,
       "<th>value, EUR</th><th>bound, EUR</th>"},
      // "price × m³" is 10 characters: "EUR" leaves 7 to put before each header.
      {"a terminal's header row",
       "Ø, mm  boards  value, price × m³  value per saw-hour, price × m³ / h\n"
       "  140       4             0.0615                               1.664\n",
       "EUR", true,
       "Ø, mm  boards         value, EUR         value per saw-hour, EUR / h\n"
       "  140       4             0.0615                               1.664\n"},
      {"a header at a line's start", "x\nvalue, price × m³  logs", "руб.", true,
       "x\n      value, руб.  logs"},
      {"a currency as long as the unit", "  value, price × m³", "1234567890", true,
       "  value, 1234567890"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(report::InCurrency(c.text, c.currency, c.keep_width), c.written) << c.name;
  }
}

TEST(CurrencyTest, ASheetNamesTheCurrencyInItsHeadersAndTexts) {
  workbook::Table table;
  table.sheet = "What-if";
  table.columns = {{"figure", "figure"}, {"now", "now, price × m³", 3}};
  table.rows = {{std::string("value, price × m³"), 1.5}, {std::string("logs sawn"), 7.0}};
  const workbook::Table named = report::TableInCurrency(table, "EUR");
  EXPECT_EQ(named.columns[0].header, "figure");
  EXPECT_EQ(named.columns[1].header, "now, EUR");
  EXPECT_EQ(named.rows[0][0], workbook::Cell{std::string("value, EUR")});
  EXPECT_EQ(named.rows[0][1], workbook::Cell{1.5});
  EXPECT_EQ(named.rows[1][0], workbook::Cell{std::string("logs sawn")});
  EXPECT_EQ(report::TableInCurrency(table, "").columns[1].header, "now, price × m³");
}

TEST(CurrencyTest, RenderWithACurrencyDiffersOnlyInTheUnitOfValue) {
  testing::SchemeFixture fixture;
  const std::filesystem::path folder = fixture.database().folder();
  for (const char* out : {"plain", "euro"}) {
    const std::string currency = std::string(out) == "euro" ? " --currency EUR" : "";
    const CommandResult result = RunMillplan("render band " + fixture.path() + " 1 --out " +
                                             (folder / out).string() + currency);
    ASSERT_EQ(result.exit_code, 0) << result.printed();
  }
  const std::string plain = ReadText((folder / "plain" / "index.html").string());
  const std::string euro = ReadText((folder / "euro" / "index.html").string());
  EXPECT_NE(plain.find("value, price × m³"), std::string::npos);
  EXPECT_NE(euro.find("value, EUR"), std::string::npos);
  EXPECT_EQ(euro, report::InCurrency(plain, "EUR"));
  EXPECT_EQ(ReadText((folder / "euro" / "d200_v0.svg").string()),
            ReadText((folder / "plain" / "d200_v0.svg").string()));
}

TEST(CurrencyTest, ACurrencyThatCannotBeShownIsAUsageError) {
  testing::SchemeFixture fixture;
  const std::string task = " " + fixture.path() + " 1";
  static const struct {
    const char* value;  // as the shell gets it
    const char* said;
  } cases[] = {
      {"''", "is empty"},
      {"' EUR'", "begins or ends with a space"},
      {"EURO-DOLLAR", "is longer than 10 characters"},
      {"'<b>'", "holds one of"},
      {"'EUR,USD'", "holds one of"},
      {"\"$(printf 'E\\001')\"", "holds a control character"},
      {"\"$(printf 'E\\302\\205')\"", "holds a control character"},  // U+0085
      {"\"$(printf 'E\\377')\"", "is not UTF-8"},
      {"\"$(printf 'E\\303')\"", "is not UTF-8"},
  };
  const std::string render_out = " --out " + (fixture.database().folder() / "refused").string();
  for (const std::string& command : {"render band" + task + render_out, "run band" + task}) {
    for (const auto& c : cases) {
      const std::string arguments = command + " --currency " + c.value;
      const CommandResult result = RunMillplan(arguments);
      EXPECT_EQ(result.exit_code, 2) << arguments << "\n" << result.printed();
      EXPECT_NE(result.err.find(c.said), std::string::npos) << arguments << "\n" << result.err;
      EXPECT_NE(result.err.find("--currency"), std::string::npos) << result.err;
      EXPECT_EQ(result.out, "") << arguments;
    }
  }
  // Nothing was drawn or run.
  EXPECT_FALSE(std::filesystem::exists(fixture.database().folder() / "refused"));
  EXPECT_EQ(fixture.CountRows(1), 8);
}

}  // namespace
}  // namespace millplan
