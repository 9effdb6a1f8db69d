#include "sawtime/machine_settings.h"

#include <gtest/gtest.h>

#include <sstream>

namespace millplan::sawtime {
namespace {

TEST(MachineSettingsTest, SettingsWithAndWithoutTheirUnits) {
  MachineSettings settings = DefaultMachineSettings();
  ApplySetting(settings, "band.feed=45", "--saw");
  ApplySetting(settings, " band.return = 90 m/min ", "--saw");
  ApplySetting(settings, "radial.turn=12.5s", "--saw");
  ApplySetting(settings, "radial.load=0", "--saw");
  ApplySetting(settings, "band.setup=600s", "--saw");
  EXPECT_EQ(settings.band, (SawSettings{45, 90, 3, 8, 20, 600}));
  EXPECT_EQ(settings.radial, (SawSettings{12, 40, 4, 12.5, 0, 60}));
}

// What a refusal must be whatever it quotes: short, printable, one line.
void ExpectShortPrintable(const std::string& message, const std::string& name) {
  EXPECT_LT(message.size(), 1000u) << name;
  for (const char c : message) {
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << name << ": byte " << int(c) << " in " << message;
  }
}

TEST(MachineSettingsTest, RefusalsNameTheSettingAndWhy) {
  const std::string digits(100000, '7');
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"band.feed", "is not KEY=VALUE"},
      {"saw.feed=3", "unknown key \"saw.feed\""},
      {"band.speed=3", "unknown key \"band.speed\""},
      {"band.feed=fast", "band.feed: \"fast\" is not a decimal number in m/min"},
      {"band.feed=nan", "band.feed: \"nan\" is not a decimal number"},
      {"band.feed=inf", "band.feed: \"inf\" is not a decimal number"},
      {"band.feed=0x10", "band.feed: \"0x10\" is not a decimal number"},
      {"band.turn=0x1p3", "band.turn: \"0x1p3\" is not a decimal number in s"},
      {"band.feed=30 m/s", "band.feed is in m/min, not \"m/s\""},
      {"band.feed=30 s", "band.feed is in m/min, not \"s\""},
      {"band.turn=8 min", "band.turn is in s, not \"min\""},
      {"band.turn=8 s2", "band.turn: \"8 s2\" is not a decimal number in s"},
      {"band.feed=0", "band.feed: \"0\" m/min is no speed of a saw: speeds lie in 1 ... 1000"},
      {"band.feed=1e-320", "band.feed: \"1e-320\" m/min is no speed"},
      {"band.feed=1e-300", "band.feed: \"1e-300\" m/min is no speed"},
      {"band.feed=0.5", "band.feed: \"0.5\" m/min is no speed"},
      {"band.feed=1e400", "band.feed: \"1e400\" m/min is no speed"},
      {"radial.return=1e6", "radial.return: \"1e6\" m/min is no speed of a saw"},
      {"band.load=-1", "band.load: \"-1\" s is no time of a saw: times lie in 0 ... 3600 s"},
      {"radial.setup=3601",
       "radial.setup: \"3601\" s is no time of a saw: times lie in 0 ... 3600 s"},
      {"band.setup=5 min", "band.setup is in s, not \"min\""},
      {"band.feed=" + digits, "band.feed: \"7777"},
      {"band.feed=30\x1b[31m", "band.feed: \"30\\x1B[31m\" is not a decimal number"},
      {std::string("band.feed=3\0"
                   "0",
                   13),
       "band.feed: \"3\\x000\""},
      {"\x1b]0;pwned\x07=3", "unknown key \"\\x1B]0;pwned\\x07\""},
  };
  for (const auto& [setting, message] : cases) {
    MachineSettings settings = DefaultMachineSettings();
    try {
      ApplySetting(settings, setting, "--saw");
      ADD_FAILURE() << setting.substr(0, 60) << " was taken";
    } catch (const SettingError& e) {
      const std::string said = e.what();
      EXPECT_TRUE(said.starts_with("--saw: ")) << said;
      EXPECT_NE(said.find(message), std::string::npos) << said;
      ExpectShortPrintable(said, setting.substr(0, 60));
    }
    EXPECT_EQ(settings.band, DefaultMachineSettings().band) << setting.substr(0, 60);
  }
}

TEST(MachineSettingsTest, FileLinesWithCommentsAndTheLineOfARefusal) {
  MachineSettings settings = DefaultMachineSettings();
  std::istringstream good(
      "\xEF\xBB\xBF# our headrig\r\nband.feed=40 m/min\r\n\nradial.set=2 s  # swing\n");
  ApplySettingsFile(settings, good, "mill.txt");
  EXPECT_EQ(settings.band.feed, 40.0);
  EXPECT_EQ(settings.radial.set_seconds, 2.0);
  std::istringstream marked(
      "\xEF\xBB\xBF"
      "band.feed=50\n");
  ApplySettingsFile(settings, marked, "mill.txt");
  EXPECT_EQ(settings.band.feed, 50.0);

  std::string binary;
  for (int i = 0; i < 256 * 16; ++i) binary += static_cast<char>(i % 256);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"band.feed=40\nband.turn=x\n", "mill.txt line 2: band.turn"},
      {"band.feed=40\nradial.set=1\n band.feed = 45\n",
       "mill.txt line 3: band.feed is given twice (also on line 1)"},
      {"band.feed=\x1b]0;pwned\x07\n", "mill.txt line 1: band.feed: \"\\x1B]0;pwned\\x07\""},
      {std::string(1 << 20, '7') + "\n", "mill.txt line 1: \"7777"},
      {"band.feed=4" + std::string(1 << 20, '0') + "\n", "mill.txt line 1: band.feed: \"4000"},
      {std::string("\xFF\xFE"
                   "b\0a\0n\0d\0\n",
                   11),
       "mill.txt line 1: \"\\xFF\\xFEb\\x00a"},
      {binary, "mill.txt line 1: \"\\x00\\x01"},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "band.feed=3\n",
       "unknown key \"\\xEF\\xBB\\xBFband.feed\""},
  };
  for (const auto& [text, message] : cases) {
    MachineSettings refused = DefaultMachineSettings();
    std::istringstream in(text);
    try {
      ApplySettingsFile(refused, in, "mill.txt");
      ADD_FAILURE() << message << ": taken";
    } catch (const SettingError& e) {
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
      ExpectShortPrintable(e.what(), message);
    }
  }
}

}  // namespace
}  // namespace millplan::sawtime
