#include "sawtime/machine_settings.h"

#include <array>
#include <charconv>
#include <cmath>
#include <sstream>

namespace millplan::sawtime {
namespace {

enum class Quantity { kSpeed, kTime };

struct Key {
  const char* name;
  Quantity quantity;
  double SawSettings::*field;
};

constexpr std::array<Key, 5> kQuantities = {{
    {"feed", Quantity::kSpeed, &SawSettings::feed},
    {"return", Quantity::kSpeed, &SawSettings::return_speed},
    {"set", Quantity::kTime, &SawSettings::set_seconds},
    {"turn", Quantity::kTime, &SawSettings::turn_seconds},
    {"load", Quantity::kTime, &SawSettings::load_seconds},
}};

const char* UnitOf(Quantity quantity) { return quantity == Quantity::kSpeed ? "m/min" : "s"; }

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// A speed of 0 would never finish a pass; the bounds keep the time finite and
// catch a value given in the wrong unit (m/s for m/min, minutes for seconds).
void CheckRange(Quantity quantity, double value, const std::string& prefix) {
  if (quantity == Quantity::kSpeed && !(value > 0.0 && value <= 1000.0)) {
    throw SettingError(prefix + " must be a speed above 0 and at most 1000 m/min");
  }
  if (quantity == Quantity::kTime && !(value >= 0.0 && value <= 3600.0)) {
    throw SettingError(prefix + " must be a time of 0 to 3600 s");
  }
}

}  // namespace

MachineSettings DefaultMachineSettings() {
  MachineSettings settings;
  settings.band = {30.0, 60.0, 3.0, 8.0, 20.0};
  settings.radial = {12.0, 40.0, 4.0, 10.0, 45.0};
  return settings;
}

void ApplySetting(MachineSettings& settings, const std::string& setting, const std::string& where) {
  const std::string text = Trimmed(setting);
  const size_t equals = text.find('=');
  if (equals == std::string::npos) {
    throw SettingError(where + ": \"" + text + "\" is not KEY=VALUE (keys: " + SettingKeys() + ")");
  }
  const std::string key = Trimmed(text.substr(0, equals));
  const std::string value = Trimmed(text.substr(equals + 1));
  const size_t dot = key.find('.');
  const std::string method = key.substr(0, dot);
  const std::string name = dot == std::string::npos ? "" : key.substr(dot + 1);
  const Key* found = nullptr;
  for (const Key& candidate : kQuantities) {
    if (name == candidate.name) found = &candidate;
  }
  if ((method != "band" && method != "radial") || found == nullptr) {
    throw SettingError(where + ": unknown key \"" + key + "\" (keys: " + SettingKeys() + ")");
  }
  const std::string prefix = where + ": " + key;
  double number = 0.0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  if (error != std::errc() || !std::isfinite(number)) {
    throw SettingError(prefix + " needs a number, not \"" + value + "\"");
  }
  const std::string unit = Trimmed(std::string(end, value.data() + value.size()));
  if (!unit.empty() && unit != UnitOf(found->quantity)) {
    throw SettingError(prefix + " is in " + UnitOf(found->quantity) + ", not \"" + unit + "\"");
  }
  CheckRange(found->quantity, number, prefix);
  SawSettings& saw = method == "band" ? settings.band : settings.radial;
  saw.*(found->field) = number;
}

void ApplySettingsFile(MachineSettings& settings, std::istream& in, const std::string& file) {
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string text = Trimmed(line.substr(0, line.find('#')));
    if (!text.empty()) ApplySetting(settings, text, file + " line " + std::to_string(number));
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
