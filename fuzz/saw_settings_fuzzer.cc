// Fuzz target: the saw settings of `--saw-file FILE` and `--saw KEY=VALUE`,
// and the decimal reader every number from outside goes through. The first
// byte picks the reader, the rest is the input. Settings are either taken
// within their bounds, so that no log takes a day, or refused with a short
// printable message naming the file's line or the option.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "fuzz/fuzz_message.h"
#include "sawtime/machine_settings.h"
#include "sawtime/saw_work.h"
#include "text/decimal.h"

namespace {

using namespace millplan;

void CheckSaw(const sawtime::SawSettings& saw) {
  for (const double speed : {saw.feed, saw.return_speed}) {
    if (!(speed >= sawtime::kLeastSpeed && speed <= sawtime::kMostSpeed)) std::abort();
  }
  for (const double seconds :
       {saw.set_seconds, saw.turn_seconds, saw.load_seconds, saw.setup_seconds}) {
    if (!(seconds >= 0.0 && seconds <= sawtime::kMostSeconds)) std::abort();
  }
  // An option of many passes on the longest log: timed under a day or refused.
  try {
    const double seconds = sawtime::SecondsPerLog({40, 0, 3, 0, 40}, saw, 20000);
    if (!(seconds >= 0.0 && seconds < sawtime::kMostSecondsPerLog)) std::abort();
  } catch (const sawtime::SettingError& e) {
    fuzz::RequireShortPrintable(e.what());
  }
}

void CheckDecimal(const std::string& text) {
  const std::optional<double> number = text::DecimalNumber(text);
  const std::optional<int64_t> whole = text::WholeDecimal(text);
  if (number && std::isnan(*number)) std::abort();
  if (whole && !number) std::abort();  // every whole number is a number
  if (whole && std::abs(*whole) < (int64_t{1} << 53) && *number != static_cast<double>(*whole)) {
    std::abort();
  }
  for (const char c : text) {
    if (number && (c == 'x' || c == 'X' || c == 'p' || c == 'i' || c == 'n' || c == ' ')) {
      std::abort();  // hexadecimal, inf, nan or a space read as a number
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
  const int reader = data[0] % 3;
  if (reader == 2) {
    CheckDecimal(input);
    return 0;
  }
  sawtime::MachineSettings settings = sawtime::DefaultMachineSettings();
  const std::string where = reader == 0 ? "mill.txt" : "--saw";
  try {
    if (reader == 0) {
      std::istringstream in(input);
      sawtime::ApplySettingsFile(settings, in, where);
    } else {
      sawtime::ApplySetting(settings, input, where);
    }
  } catch (const sawtime::SettingError& e) {
    const std::string message = e.what();
    if (!message.starts_with(where + (reader == 0 ? " line " : ": "))) std::abort();
    fuzz::RequireShortPrintable(message);
    return 0;
  }
  CheckSaw(settings.band);
  CheckSaw(settings.radial);
  return 0;
}
