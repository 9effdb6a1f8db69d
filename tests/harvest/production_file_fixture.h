// Production files written for the tests from the structure a harvester
// writes: the root with its units, a machine's species groups and products,
// then its stems, each with an optional profile and its logs from the butt.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace millplan::harvest::fixture {

struct LogSpec {
  std::string key = "1";
  std::string product_key = "1";
  double length_cm = 490;
  std::map<std::string, double> diameters;  // "Top ub" -> mm
  std::optional<double> start_cm;           // an Extension's StartPos
  std::optional<double> volume_sub_m3;
};

struct StemSpec {
  std::string key = "1";
  std::string species_key = "1";
  std::string processing = "SingleTreeProcessedStem";
  std::string profile_category = "Over bark";
  std::vector<std::pair<double, double>> profile;  // position in cm, diameter in mm
  std::vector<LogSpec> logs;
};

struct FileSpec {
  std::string version = "3.4";
  bool byte_order_mark = false;
  std::string prefix;  // "sf" writes sf:HarvestedProduction, sf:Machine, ...
  std::string units = R"( diameterUnit="mm" lengthUnit="cm" volumeUnit="m3")";
  std::vector<std::pair<std::string, std::string>> species{{"1", "Gran"}, {"2", "Tall"}};
  // key, name, group
  std::vector<std::tuple<std::string, std::string, std::string>> products{
      {"1", "Timmer", "Sawlog"}, {"2", "Massaved", "Pulpwood"}};
  std::vector<StemSpec> stems;
};

std::string WriteProductionFile(const FileSpec& spec);

// A profile every 10 cm from 0 to `length_cm`, d(z) = butt_mm - taper_mm_per_m x z.
std::vector<std::pair<double, double>> LinearProfile(double length_cm, double butt_mm,
                                                     double taper_mm_per_m);

}  // namespace millplan::harvest::fixture
