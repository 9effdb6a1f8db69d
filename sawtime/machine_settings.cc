#include "sawtime/machine_settings.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <sstream>
#include <string_view>

#include "text/decimal.h"
#include "text/excerpt.h"

namespace millplan::sawtime {
namespace {

enum class Quantity { kSpeed, kTime };

struct Key {
  const char* name;
  Quantity quantity;
  double SawSettings::*field;
};

constexpr std::array<Key, 6> kQuantities = {{
    {"feed", Quantity::kSpeed, &SawSettings::feed},
    {"return", Quantity::kSpeed, &SawSettings::return_speed},
    {"set", Quantity::kTime, &SawSettings::set_seconds},
    {"turn", Quantity::kTime, &SawSettings::turn_seconds},
    {"load", Quantity::kTime, &SawSettings::load_seconds},
    {"setup", Quantity::kTime, &SawSettings::setup_seconds},
}};

const char* UnitOf(Quantity quantity) { return quantity == Quantity::kSpeed ? "m/min" : "s"; }

std::string_view Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The number of "30m/min" and the unit after it ("m/min"); the number ends at
// the first character no decimal holds.
std::pair<std::string_view, std::string_view> NumberAndUnit(std::string_view value) {
  const size_t end = std::min(value.find_first_not_of("0123456789+-.eE"), value.size());
  return {value.substr(0, end), Trimmed(value.substr(end))};
}

// A speed below 1 m/min or above 1000 m/min is a value in the wrong unit (m/s
// for m/min) or no saw's; from 1 m/min on a pass of a 20 m log takes at most
// 40 minutes, so every time stays finite. Times above an hour are minutes
// given for seconds.
void CheckRange(Quantity quantity, double value, const std::string& prefix,
                std::string_view number) {
  const std::string given = text::Excerpt(number) + " " + UnitOf(quantity);
  if (quantity == Quantity::kSpeed && !(value >= kLeastSpeed && value <= kMostSpeed)) {
    throw SettingError(prefix + ": " + given +
                       " is no speed of a saw: speeds lie in 1 ... 1000 m/min");
  }
  if (quantity == Quantity::kTime && !(value >= 0.0 && value <= kMostSeconds)) {
    throw SettingError(prefix + ": " + given + " is no time of a saw: times lie in 0 ... 3600 s");
  }
}

// Sets one KEY=VALUE[UNIT]; gives back the key as the settings name it.
std::string SetOne(MachineSettings& settings, std::string_view setting, const std::string& where) {
  const std::string_view text = Trimmed(setting);
  const size_t equals = text.find('=');
  if (equals == std::string_view::npos) {
    throw SettingError(where + ": " + text::Excerpt(text) +
                       " is not KEY=VALUE (keys: " + SettingKeys() + ")");
  }
  const std::string_view key = Trimmed(text.substr(0, equals));
  const std::string_view value = Trimmed(text.substr(equals + 1));
  const size_t dot = key.find('.');
  const std::string_view method = key.substr(0, dot);
  const std::string_view name = dot == std::string_view::npos ? "" : key.substr(dot + 1);
  const Key* found = nullptr;
  for (const Key& candidate : kQuantities) {
    if (name == candidate.name) found = &candidate;
  }
  if ((method != "band" && method != "radial") || found == nullptr) {
    throw SettingError(where + ": unknown key " + text::Excerpt(key) + " (keys: " + SettingKeys() +
                       ")");
  }
  const std::string prefix = where + ": " + std::string(key);
  const auto [number_text, unit] = NumberAndUnit(value);
  const std::optional<double> number = text::DecimalNumber(number_text);
  const char* own_unit = UnitOf(found->quantity);
  const bool unit_is_a_word = std::all_of(unit.begin(), unit.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/';
  });
  if (!number || !unit_is_a_word) {
    throw SettingError(prefix + ": " + text::Excerpt(value) + " is not a decimal number in " +
                       own_unit);
  }
  if (!unit.empty() && unit != own_unit) {
    throw SettingError(prefix + " is in " + own_unit + ", not " + text::Excerpt(unit));
  }
  CheckRange(found->quantity, *number, prefix, number_text);
  SawSettings& saw = method == "band" ? settings.band : settings.radial;
  saw.*(found->field) = *number;
  return std::string(key);
}

}  // namespace

MachineSettings DefaultMachineSettings() {
  MachineSettings settings;
  settings.band = {30.0, 60.0, 3.0, 8.0, 20.0, 300.0};
  settings.radial = {12.0, 40.0, 4.0, 10.0, 45.0, 60.0};
  return settings;
}

void ApplySetting(MachineSettings& settings, const std::string& setting, const std::string& where) {
  SetOne(settings, setting, where);
}

void ApplySettingsFile(MachineSettings& settings, std::istream& in, const std::string& file) {
  std::ostringstream whole;
  whole << in.rdbuf();
  std::string_view bytes = whole.view();
  // The mark some editors write before UTF-8 text is no part of the first key.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  std::map<std::string, int> line_of;  // key -> the line that set it
  for (int number = 1; !bytes.empty(); ++number) {
    const size_t end = std::min(bytes.find('\n'), bytes.size());
    const std::string_view line = bytes.substr(0, end);
    bytes.remove_prefix(std::min(end + 1, bytes.size()));
    const std::string_view text = Trimmed(line.substr(0, line.find('#')));
    if (text.empty()) continue;
    const std::string where = file + " line " + std::to_string(number);
    const std::string key = SetOne(settings, text, where);
    const auto [earlier, first] = line_of.emplace(key, number);
    if (!first) {
      throw SettingError(where + ": " + key + " is given twice (also on line " +
                         std::to_string(earlier->second) + ")");
    }
  }
}

std::string SettingsText(const SawSettings& saw) {
  std::string text;
  for (const Key& key : kQuantities) {
    std::ostringstream value;
    value << saw.*(key.field);
    text += (text.empty() ? "" : ", ") + std::string(key.name) + " " + value.str() + " " +
            UnitOf(key.quantity);
  }
  return text;
}

std::string SettingKeys() {
  std::string keys;
  for (const char* method : {"band", "radial"}) {
    for (const Key& key : kQuantities) {
      if (!keys.empty()) keys += ", ";
      keys += std::string(method) + "." + key.name + " (" + UnitOf(key.quantity) + ")";
    }
  }
  return keys;
}

}  // namespace millplan::sawtime
