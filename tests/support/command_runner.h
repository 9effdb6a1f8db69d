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

// `millplan` with the given arguments (the program the tests were built with).
CommandResult RunMillplan(const std::string& arguments);

// Text of a file; empty when it cannot be read.
std::string ReadText(const std::string& path);

}  // namespace millplan::testing
