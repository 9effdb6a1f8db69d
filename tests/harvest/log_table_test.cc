#include "harvest/log_table.h"

#include <gtest/gtest.h>

#include <string>

#include "harvest/log_files.h"

namespace millplan::harvest {
namespace {

TEST(LogTableTest, ReadsLogsWithAndWithoutHeaderAndProfile) {
  const std::string with_header =
      "\xEF\xBB\xBFID,Length,top_ub,butt_ub,profile,species\r\n"
      "A-1,5100,231,266,\"0:266 2500:250 5100:231\",Gran\r\n"
      "\r\n"
      "A-2,4900,180,,,\n";
  const std::vector<YardLog> logs = ReadLogTable(with_header, "scan.csv");
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0].id, "A-1");
  EXPECT_EQ(logs[0].source, "scan.csv:2");
  EXPECT_EQ(logs[0].species, "Gran");
  EXPECT_DOUBLE_EQ(logs[0].length_mm, 5100);
  EXPECT_EQ(logs[0].diameters.top_ub, 231);
  EXPECT_EQ(logs[0].diameters.butt_ub, 266);
  EXPECT_EQ(logs[0].profile, (std::vector<ProfilePoint>{{0, 266}, {2500, 250}, {5100, 231}}));
  EXPECT_TRUE(logs[0].lacks.empty());
  EXPECT_EQ(logs[1].source, "scan.csv:4");
  EXPECT_FALSE(logs[1].diameters.butt_ub);
  EXPECT_EQ(logs[1].lacks, (std::vector<std::string>{"Butt ub", "a species", "a profile"}));

  const std::vector<YardLog> plain =
      ReadLogTable("7,4000,201.5,230\n8,4000,190,215,0:215 4000:190\n", "plain.csv");
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_EQ(plain[0].diameters.top_ub, 201.5);
  EXPECT_EQ(plain[1].profile.size(), 2u);

  // As a spreadsheet in a European locale saves it: semicolons, decimal commas.
  const std::vector<YardLog> semicolons = ReadLogTable(
      "id;length;top_ub;butt_ub;profile\n7;4000;201,5;230;\"0:230 4000:201,5\"\n"
      "\"8;b\";4000;190\n",
      "semicolons.csv");
  ASSERT_EQ(semicolons.size(), 2u);
  EXPECT_EQ(semicolons[0].diameters.top_ub, 201.5);
  EXPECT_EQ(semicolons[0].profile, (std::vector<ProfilePoint>{{0, 230}, {4000, 201.5}}));
  EXPECT_EQ(semicolons[1].id, "8;b");
}

TEST(LogTableTest, RefusesWhatItCannotUseNamingTheLineAndColumn) {
  static const struct {
    const char* text;
    const char* said;
  } cases[] = {
      {"", "holds no logs"},
      {"id,length,top_ub\n", "only a header"},
      {"id,length,top_ub,price\n", "\"price\" is not one of"},
      {"id,length,length,top_ub\n", "\"length\" is given twice"},
      {"id,top_ub\n1,200\n", "no column length"},
      {"1,-4900,200,230\n", "line 1, column length: \"-4900\" must lie above 0"},
      {"1,4900,0x1p8,230\n", "column top_ub: \"0x1p8\" is no number"},
      {"1,4900,200,230\n1,4900,200,230\n", "line 2, column id: the id \"1\" is already on line 1"},
      {"1,4900,200,230\n2;4900;200;230\n", "line 2: a semicolon, in a file whose first line"},
      {"1,4900,\"200,5\",230\n", "no number (a plain decimal in mm) (a decimal comma"},
      {"1;4900;200.5;230\n", "(a point in a file separated by semicolons"},
      {"1,4900,\"200,230\n", "a quote that is never closed"},
      {"1,4900\n", "has 2 fields"},
      {"1,4900,200,230,0:230 6000:190\n", "column profile: the position in \"6000:190\""},
      {"1,4900,200,230,0:230 0:229\n", "does not follow"},
      {"1,4900,200,230,0-230\n", "is no z:d pair"},
      {"1,4900,200,230,0:-5\n", "column profile: \"-5\" must lie above 0"},
      {"1,4900,99999,230\n", "at most 3000 mm"},
  };
  for (const auto& c : cases) {
    try {
      ReadLogTable(c.text, "scan.csv");
      ADD_FAILURE() << c.text << ": read";
    } catch (const LogFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.said), std::string::npos)
          << c.text << ": " << e.what();
      EXPECT_TRUE(std::string(e.what()).starts_with("scan.csv")) << e.what();
    }
  }
}

TEST(LogTableTest, TellsProductionFilesFromTablesByTheirFirstCharacter) {
  EXPECT_TRUE(LooksLikeXml("\xEF\xBB\xBF \r\n<?xml"));
  EXPECT_TRUE(LooksLikeXml("<HarvestedProduction/>"));
  EXPECT_FALSE(LooksLikeXml("id,length\n"));
  EXPECT_FALSE(LooksLikeXml(""));
}

}  // namespace
}  // namespace millplan::harvest
