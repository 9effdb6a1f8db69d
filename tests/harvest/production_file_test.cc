#include "harvest/production_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/harvest/production_file_fixture.h"

namespace millplan::harvest {
namespace {

using fixture::FileSpec;
using fixture::LinearProfile;
using fixture::LogSpec;
using fixture::StemSpec;

// A spruce of 10 mm/m over bark from 300 mm at the felling cut, cut into a
// saw log of 4.9 m, one of 4.3 m from 5.0 m (its StartPos: 10 cm of trim
// between them) and pulpwood above.
FileSpec SpruceFile() {
  FileSpec spec;
  StemSpec stem;
  stem.key = "1042";
  stem.profile = LinearProfile(1300, 300, 10);
  stem.logs.push_back({"1",
                       "1",
                       490,
                       {{"Butt ob", 300}, {"Butt ub", 280}, {"Top ob", 251}, {"Top ub", 235}},
                       std::nullopt,
                       0.291});
  stem.logs.push_back(
      {"2", "1", 430, {{"Mid ub", 210}, {"Top ob", 207}, {"Top ub", 196}}, 500.0, std::nullopt});
  stem.logs.push_back({"3", "2", 300, {{"Top ub", 150}}, std::nullopt, std::nullopt});
  spec.stems.push_back(stem);
  return spec;
}

TEST(ProductionFileTest, ReadsEveryLogWithItsOwnProfileUnderBark) {
  const ProductionFile read = ReadProductionFile(WriteProductionFile(SpruceFile()), "job.hpr");
  EXPECT_EQ(read.version, "3.4");
  EXPECT_EQ(read.stems, 1);
  ASSERT_EQ(read.logs.size(), 3u);

  const YardLog& butt = read.logs[0];
  EXPECT_EQ(butt.id, "stem 1042 log 1");
  EXPECT_EQ(butt.species, "Gran");
  EXPECT_EQ(butt.product, "Timmer");
  EXPECT_EQ(butt.kind, ProductKind::kSawLog);
  EXPECT_DOUBLE_EQ(butt.length_mm, 4900);
  EXPECT_EQ(butt.diameters.butt_ob, 300);
  EXPECT_EQ(butt.diameters.butt_ub, 280);
  EXPECT_EQ(butt.diameters.top_ob, 251);
  EXPECT_EQ(butt.diameters.top_ub, 235);
  EXPECT_FALSE(butt.diameters.mid_ob || butt.diameters.mid_ub);
  EXPECT_EQ(butt.volume_sub_m3, 0.291);
  EXPECT_EQ(butt.lacks, (std::vector<std::string>{"Mid ob", "Mid ub"}));
  // The stem's diameters at 0, 10, ..., 490 cm; the bark off by ub/ob at the
  // butt (280/300) and the top (235/251), interpolated between.
  ASSERT_EQ(butt.profile.size(), 50u);
  EXPECT_FALSE(butt.profile_over_bark);
  EXPECT_DOUBLE_EQ(butt.profile.front().z_mm, 0);
  EXPECT_NEAR(butt.profile.front().d_mm, 280, 1e-9);
  EXPECT_DOUBLE_EQ(butt.profile.back().z_mm, 4900);
  EXPECT_NEAR(butt.profile.back().d_mm, 235, 1e-9);
  EXPECT_NEAR(butt.profile[25].z_mm, 2500, 1e-9);
  EXPECT_NEAR(butt.profile[25].d_mm,
              (300 - 25) * (280.0 / 300 + (235.0 / 251 - 280.0 / 300) * 2500 / 4900), 1e-9);

  // From its StartPos of 500 cm: the stem's diameters from 250 mm (at 5.0 m)
  // to 207 mm (at 9.3 m), the bark off by the mid ub against the profile
  // (210 / 228.5) and the top's 196/207.
  const YardLog& second = read.logs[1];
  EXPECT_EQ(second.id, "stem 1042 log 2");
  ASSERT_EQ(second.profile.size(), 44u);
  EXPECT_NEAR(second.profile.front().d_mm, 250 * 210 / 228.5, 1e-9);
  EXPECT_NEAR(second.profile.back().d_mm, 196, 1e-9);
  const double mid = 210 / 228.5;
  const double top = 196.0 / 207;
  EXPECT_NEAR(second.profile[22].d_mm, 228 * (mid + (top - mid) * 50 / 2150), 1e-9);
  EXPECT_EQ(SmallEndUnderBark(second), 196);

  // Pulpwood, after the second log without a StartPos: from 930 cm.
  const YardLog& pulp = read.logs[2];
  EXPECT_EQ(pulp.kind, ProductKind::kOther);
  EXPECT_EQ(pulp.product, "Massaved");
  EXPECT_NEAR(pulp.profile.front().d_mm, 0.0 + (300 - 93) * 150.0 / (300 - 123), 1e-9);
}

TEST(ProductionFileTest, ReadsVersionTwoWithAByteOrderMarkAPrefixAndUnknownElements) {
  FileSpec spec = SpruceFile();
  spec.version = "2.0";
  spec.byte_order_mark = true;
  spec.prefix = "sf";
  std::string file = WriteProductionFile(spec);
  // Elements of other messages and machines' own extensions are passed over.
  const std::string machine = "<sf:Machine>";
  file.insert(file.find(machine) + machine.size(),
              "<sf:OperatorDefinition><sf:OperatorKey>7</sf:OperatorKey></sf:OperatorDefinition>"
              "<Vendor><Anything deep=\"1\"><More/></Anything></Vendor>");
  const ProductionFile read = ReadProductionFile(file, "old.hpr");
  EXPECT_EQ(read.version, "2.0");
  ASSERT_EQ(read.logs.size(), 3u);
  EXPECT_EQ(read.logs[0].species, "Gran");
  EXPECT_EQ(read.logs[0].profile.size(), 50u);
}

TEST(ProductionFileTest, ReadsMultiTreeStemsWithoutProfilesAndLogsWithOnlyTopAndMid) {
  FileSpec spec;
  StemSpec bundle;
  bundle.processing = "MultiTreeProcessedStem";
  bundle.species_key = "2";
  bundle.logs.push_back(
      {"1", "1", 370, {{"Top ub", 182}, {"Mid ub", 196}}, std::nullopt, std::nullopt});
  bundle.logs.push_back(
      {"2", "1", 340, {{"Top ob", 171}, {"Mid ob", 185}}, std::nullopt, std::nullopt});
  spec.stems.push_back(bundle);
  StemSpec felled;
  felled.key = "2";
  felled.processing = "SingleTreeFelledStem";
  spec.stems.push_back(felled);
  const ProductionFile read = ReadProductionFile(WriteProductionFile(spec), "bundle.hpr");
  EXPECT_EQ(read.stems, 2);
  EXPECT_EQ(read.felled_without_logs, 1);
  ASSERT_EQ(read.logs.size(), 2u);
  EXPECT_EQ(read.logs[0].species, "Tall");
  EXPECT_TRUE(read.logs[0].profile.empty());
  EXPECT_EQ(read.logs[0].lacks,
            (std::vector<std::string>{"Butt ob", "Butt ub", "Mid ob", "Top ob", "a profile"}));
  EXPECT_EQ(SmallEndUnderBark(read.logs[0]), 182);
  EXPECT_EQ(read.logs[0].diameters.mid_ub, 196);
  // Over bark only: no small end under bark to class it by.
  EXPECT_FALSE(SmallEndUnderBark(read.logs[1]));
}

TEST(ProductionFileTest, TakesAnUnderBarkProfileAsItIsAndConvertsUnits) {
  FileSpec spec;
  spec.units = R"( diameterUnit="cm" lengthUnit="m" volumeUnit="m3")";
  StemSpec stem;
  stem.profile_category = "Under bark";
  stem.profile = {{0, 30.0}, {2.5, 28.0}, {5, 27.5}};
  stem.logs.push_back({"1", "1", 5, {}, std::nullopt, std::nullopt});
  spec.stems.push_back(stem);
  const ProductionFile read = ReadProductionFile(WriteProductionFile(spec), "units.hpr");
  ASSERT_EQ(read.logs.size(), 1u);
  EXPECT_DOUBLE_EQ(read.logs[0].length_mm, 5000);
  EXPECT_EQ(read.logs[0].profile, (std::vector<ProfilePoint>{{0, 300}, {2500, 280}, {5000, 275}}));
  EXPECT_EQ(SmallEndUnderBark(read.logs[0]), 275);
}

TEST(ProductionFileTest, ReadsLatinOneNamesAsUtf8) {
  FileSpec spec = SpruceFile();
  spec.species = {{"1", "Bj\xF6rk"}};
  std::string file = WriteProductionFile(spec);
  file.replace(file.find("UTF-8"), 5, "ISO-8859-1");
  const ProductionFile read = ReadProductionFile(file, "latin.hpr");
  EXPECT_EQ(read.logs[0].species, "Bj\xC3\xB6rk");
}

// The file with `from` replaced by `to` (the first time it occurs).
std::string Edited(std::string file, const std::string& from, const std::string& to) {
  const std::size_t at = file.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return file.replace(at, from.size(), to);
}

TEST(ProductionFileTest, RefusesHostileFilesNamingTheLineAndElement) {
  const std::string good = WriteProductionFile(SpruceFile());
  const std::string bomb =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [<!ENTITY lol \"lol\"><!ENTITY lol2 "
      "\"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">]>\n" +
      good.substr(good.find("<HarvestedProduction"));
  const std::string external =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n" +
      good.substr(good.find("<HarvestedProduction"));
  FileSpec without_logs = SpruceFile();
  without_logs.stems[0].logs.clear();
  std::string nested;
  for (int i = 0; i < 100; ++i) nested += "<x>";
  for (int i = 0; i < 100; ++i) nested += "</x>";
  std::string accented;
  for (int i = 0; i < 100; ++i) accented += "<\xC3\xA9>";
  for (int i = 0; i < 100; ++i) accented += "</\xC3\xA9>";
  static const struct {
    const char* name;
    std::string file;
    std::vector<std::string> said;
  } cases[] = {
      {"truncated", good.substr(0, good.size() / 2), {"line ", "the XML cannot be read"}},
      {"entity bomb", bomb, {"line 2", "DOCTYPE"}},
      {"external entity", external, {"DOCTYPE", "neither expanded nor fetched"}},
      {"undeclared entity",
       Edited(good, "<StemKey>1042", "<StemKey>&lol9;"),
       {"line 8, element StemKey", "the entity reference \"&lol9;\""}},
      {"deep", Edited(good, "<Machine>", "<Machine>" + nested), {"nested more than 64"}},
      {"deep, named in UTF-8",
       Edited(good, "<Machine>", "<Machine>" + accented),
       {"element \"\\xC3\\xA9\": nested more than 64"}},
      {"huge number", Edited(good, ">490<", ">1e400<"), {"LogLength", "\"1e400\" is no number"}},
      {"huge length", Edited(good, ">490<", ">99999999999<"), {"LogLength", "is no length"}},
      {"negative length",
       Edited(good, ">490<", ">-490<"),
       {"line 9, element LogLength", "\"-490\" is no length"}},
      {"no units",
       Edited(good, " lengthUnit=\"cm\"", ""),
       {"element DiameterValue", "no lengthUnit"}},
      {"unknown unit",
       Edited(good, "diameterUnit=\"mm\"", "diameterUnit=\"in\""),
       {"diameterUnit \"in\""}},
      {"zero diameter",
       Edited(good, "Top ub\">235<", "Top ub\">0<"),
       {"LogDiameter", "\"0\" is no diameter"}},
      {"stem without logs",
       WriteProductionFile(without_logs),
       {"line 8, element Stem", "stem \"1042\" is processed but holds no Log"}},
      {"no stems", WriteProductionFile(FileSpec()), {"holds no Stem"}},
      {"version 4",
       Edited(good, "version=\"3.4\"", "version=\"4.0\""),
       {"version \"4.0\" is not read"}},
      {"other namespace",
       Edited(good, "urn:skogforsk:stanford2010", "urn:other"),
       {"namespace is \"urn:other\""}},
      {"other root", "<Production/>", {"the root element is \"Production\""}},
      {"product never defined",
       Edited(good, "<ProductKey>1</ProductKey><LogMeasurement>",
              "<ProductKey>9</ProductKey><LogMeasurement>"),
       {"element Log", "names product \"9\""}},
      {"species never defined",
       Edited(good, "<SpeciesGroupKey>1</SpeciesGroupKey>\n",
              "<SpeciesGroupKey>5</SpeciesGroupKey>\n"),
       {"element Stem", "species group \"5\""}},
      {"positions falling",
       Edited(good, "diameterPosition=\"20\"", "diameterPosition=\"5\""),
       {"DiameterValue", "does not follow"}},
      {"two lengths",
       Edited(good, "<LogLength>490</LogLength>",
              "<LogLength>490</LogLength><LogLength>1</LogLength>"),
       {"LogLength", "given twice"}},
      {"text broken up", Edited(good, ">490<", ">4<![CDATA[9]]>0<"), {"LogLength", "broken up"}},
      {"empty", "", {"the XML cannot be read"}},
  };
  for (const auto& c : cases) {
    try {
      ReadProductionFile(c.file, "job.hpr");
      ADD_FAILURE() << c.name << ": read";
    } catch (const LogFileError& e) {
      const std::string message = e.what();
      EXPECT_TRUE(message.starts_with("job.hpr: ")) << c.name << ": " << message;
      for (const std::string& part : c.said) {
        EXPECT_NE(message.find(part), std::string::npos) << c.name << ": " << message;
      }
      EXPECT_LT(message.size(), 400u) << c.name;
      EXPECT_TRUE(std::all_of(message.begin(), message.end(),
                              [](char ch) { return ch >= 0x20 && ch < 0x7F; }))
          << c.name << ": " << message;
    }
  }
}

TEST(ProductionFileTest, RefusesAFilePastItsSizeBeforeParsingIt) {
  ReadLimits limits;
  limits.most_bytes = 1000;
  const std::string file = WriteProductionFile(SpruceFile());
  ASSERT_GT(file.size(), 1000u);
  EXPECT_THROW(ReadProductionFile(file, "big.hpr", limits), LogFileError);
  limits.most_bytes = file.size();
  EXPECT_EQ(ReadProductionFile(file, "big.hpr", limits).logs.size(), 3u);
}

}  // namespace
}  // namespace millplan::harvest
