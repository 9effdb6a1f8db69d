#include "cli/saw_arguments.h"

#include <fstream>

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
    std::ifstream in(arguments.file);
    if (!in) throw sawtime::SettingError("cannot read " + arguments.file);
    sawtime::ApplySettingsFile(settings, in, arguments.file);
  }
  for (const std::string& setting : arguments.settings) {
    sawtime::ApplySetting(settings, setting, "--saw " + setting);
  }
  return settings;
}

}  // namespace millplan::cli
