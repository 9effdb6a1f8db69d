// Runs a shell command for a test and collects what it printed.
#pragma once

#include <string>

namespace millplan::testing {

struct CommandResult {
  int exit_code = -1;  // -1 when the command did not end normally
  std::string out;
  std::string err;

  // What it printed, standard output first.
  std::string printed() const { return out + err; }
};

// Runs `command` with /bin/sh, standard output and error captured apart.
CommandResult RunCommand(const std::string& command);

// A private folder for the single-instance guard of this test process's
// optimisers, so that tests running side by side do not refuse each other;
// removed when the process ends.
std::string OwnGuardFolder();

// `millplan` with the given arguments (the program the tests were built
// with), its guard in OwnGuardFolder().
CommandResult RunMillplan(const std::string& arguments);

// Text of a file; empty when it cannot be read.
std::string ReadText(const std::string& path);

}  // namespace millplan::testing
