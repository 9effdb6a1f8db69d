#include "tests/support/command_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace millplan::testing {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

CommandResult RunCommand(const std::string& command) {
  const std::filesystem::path err_file = std::filesystem::temp_directory_path() /
                                         ("millplan-command-" + std::to_string(getpid()) + ".err");
  CommandResult result;
  FILE* pipe = popen((command + " 2>" + err_file.string()).c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.out.append(buffer, n);
  const int status = pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.err = ReadText(err_file.string());
  std::filesystem::remove(err_file);
  return result;
}

std::string OwnGuardFolder() {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("millplan-test-guard-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
  return folder.string();
}

CommandResult RunMillplan(const std::string& arguments) {
  // Tests run side by side: each test process's runs meet only its own guard.
  return RunCommand("MILLPLAN_GUARD_FOLDER=" + OwnGuardFolder() + " " +
                    std::string(MILLPLAN_PROGRAM) + " " + arguments);
}

}  // namespace millplan::testing
