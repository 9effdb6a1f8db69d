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
  EXPECT_EQ(settings.band, (SawSettings{45, 90, 3, 8, 20}));
  EXPECT_EQ(settings.radial, (SawSettings{12, 40, 4, 12.5, 0}));
}

TEST(MachineSettingsTest, RefusalsNameTheSettingAndWhy) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"band.feed", "is not KEY=VALUE"},
      {"saw.feed=3", "unknown key \"saw.feed\""},
      {"band.speed=3", "unknown key \"band.speed\""},
      {"band.feed=fast", "band.feed needs a number"},
      {"band.feed=nan", "band.feed needs a number"},
      {"band.feed=30 m/s", "band.feed is in m/min, not \"m/s\""},
      {"band.turn=8 min", "band.turn is in s, not \"min\""},
      {"band.feed=0", "band.feed must be a speed above 0"},
      {"radial.return=1e6", "radial.return must be a speed above 0 and at most 1000 m/min"},
      {"band.load=-1", "band.load must be a time of 0 to 3600 s"},
  };
  for (const auto& [setting, message] : cases) {
    MachineSettings settings = DefaultMachineSettings();
    try {
      ApplySetting(settings, setting, "--saw");
      ADD_FAILURE() << setting << " was taken";
    } catch (const SettingError& e) {
      EXPECT_NE(std::string(e.what()).find("--saw: "), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
    }
    EXPECT_EQ(settings.band, DefaultMachineSettings().band) << setting;
  }
}

TEST(MachineSettingsTest, FileLinesWithCommentsAndTheLineOfARefusal) {
  MachineSettings settings = DefaultMachineSettings();
  std::istringstream good("# our headrig\nband.feed=40 m/min\n\nradial.set=2 s  # swing\n");
  ApplySettingsFile(settings, good, "mill.txt");
  EXPECT_EQ(settings.band.feed, 40.0);
  EXPECT_EQ(settings.radial.set_seconds, 2.0);
  std::istringstream bad("band.feed=40\nband.turn=x\n");
  try {
    ApplySettingsFile(settings, bad, "mill.txt");
    ADD_FAILURE() << "a bad line was taken";
  } catch (const SettingError& e) {
    EXPECT_NE(std::string(e.what()).find("mill.txt line 2: band.turn"), std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace millplan::sawtime
