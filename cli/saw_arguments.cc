#include "cli/saw_arguments.h"

#include <sstream>

#include "text/input_file.h"

namespace millplan::cli {

void AddSawArguments(CLI::App& command, SawArguments& arguments) {
  command.add_option("--saw", arguments.settings,
                     "A setting of the saw model, KEY=VALUE with an optional unit, e.g. "
                     "band.feed=30m/min or radial.turn=10s (repeatable; keys: " +
                         sawtime::SettingKeys() + ")");
  command
      .add_option("--saw-file", arguments.file,
                  "A file of saw settings, one KEY=VALUE a line (# comments); --saw overrides it")
      ->check(CLI::ExistingFile);
}

sawtime::MachineSettings MachineSettingsOf(const SawArguments& arguments) {
  sawtime::MachineSettings settings = sawtime::DefaultMachineSettings();
  if (!arguments.file.empty()) {
    std::istringstream in(text::ReadInputFile(arguments.file));
    sawtime::ApplySettingsFile(settings, in, arguments.file);
  }
  for (const std::string& setting : arguments.settings) {
    sawtime::ApplySetting(settings, setting, "--saw");
  }
  return settings;
}

}  // namespace millplan::cli
