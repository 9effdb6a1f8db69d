// The settings of the saw of each method that turn an option's passes and
// turns into time per log, with the defaults a planner starts from.
//
// A setting is written KEY=VALUE[UNIT], the key naming the method and the
// quantity: band.feed=30, radial.turn=10s, band.return=60m/min. Speeds are in
// metres per minute, times in seconds; a unit, where given, must be the
// quantity's own. A file of such lines (blank lines and # comments skipped)
// keeps a mill's settings.
#pragma once

#include <istream>
#include <stdexcept>
#include <string>

#include "launch/program_variant.h"

namespace millplan::sawtime {

// One saw: what a pass along the log, a turn of the log and loading it take,
// and what a change of sawing pattern takes between two logs.
struct SawSettings {
  double feed = 0.0;           // m/min while sawing
  double return_speed = 0.0;   // m/min, the carriage or head running back
  double set_seconds = 0.0;    // s per pass, setting the next line
  double turn_seconds = 0.0;   // s per turn of the log
  double load_seconds = 0.0;   // s per log, loading, centring and clamping it
  double setup_seconds = 0.0;  // s per change of pattern (setworks, edger, resaw)

  friend bool operator==(const SawSettings&, const SawSettings&) = default;
};

struct MachineSettings {
  SawSettings band;
  SawSettings radial;

  const SawSettings& For(Method method) const { return method == Method::kBand ? band : radial; }
};

// The defaults (their reasons are in the README):
//   band headrig: feed 30 m/min, return 60 m/min, set 3 s, turn 8 s, load 20 s,
//                 setup 300 s;
//   radial saw:   feed 12 m/min, return 40 m/min, set 4 s, turn 10 s, load 45 s,
//                 setup 60 s.
MachineSettings DefaultMachineSettings();

// The bounds of a setting. A speed below 1 m/min is one given in m/s, or no
// saw's; at 1 m/min a pass along a 20 m log (the longest a task may hold)
// takes 40 minutes, so every time per log is finite. A time above an hour is
// one given in minutes.
inline constexpr double kLeastSpeed = 1.0;      // m/min
inline constexpr double kMostSpeed = 1000.0;    // m/min
inline constexpr double kMostSeconds = 3600.0;  // s, of set, turn, load and setup

// A setting that cannot be used, or settings under which a log would take a
// day or more; the message names the setting, the option or the file's line.
class SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Sets one KEY=VALUE[UNIT]. The number is decimal (text/decimal.h); speeds
// must lie in [1, 1000] m/min, times in [0, 3600] s. `where` prefixes the
// message ("--saw", "mill.txt line 3"), which quotes the setting only as a
// short printable excerpt.
void ApplySetting(MachineSettings& settings, const std::string& setting, const std::string& where);

// Applies every line of a settings file in turn (a byte-order mark before the
// first is passed over); a key given on two lines is refused.
void ApplySettingsFile(MachineSettings& settings, std::istream& in, const std::string& file);

// "feed 30 m/min, return 60 m/min, set 3 s, turn 8 s, load 20 s, setup 300 s".
std::string SettingsText(const SawSettings& saw);

// The keys with their units, for help texts: "band.feed (m/min), ...".
std::string SettingKeys();

}  // namespace millplan::sawtime
