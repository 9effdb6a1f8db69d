// The machine settings every subcommand that times the options takes:
// `--saw KEY=VALUE[UNIT]` (repeatable) over `--saw-file FILE` over the
// defaults.
#pragma once

#include <CLI/App.hpp>
#include <string>
#include <vector>

#include "sawtime/machine_settings.h"

namespace millplan::cli {

struct SawArguments {
  std::vector<std::string> settings;
  std::string file;
};

void AddSawArguments(CLI::App& command, SawArguments& arguments);

// The defaults, then the file's lines, then each --saw. A refusal is thrown
// as sawtime::SettingError naming the option or the file's line, a file that
// cannot be read as text::InputFileError.
sawtime::MachineSettings MachineSettingsOf(const SawArguments& arguments);

}  // namespace millplan::cli
