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

namespace {

// The test process's guard folder, removed when the process ends (by its own
// exit only: a forked child that exits normally must not take it away).
class GuardFolder {
 public:
  GuardFolder()
      : owner_(getpid()),
        path_(std::filesystem::temp_directory_path() /
              ("millplan-test-guard-" + std::to_string(owner_))) {
    std::filesystem::create_directories(path_);
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  }
  ~GuardFolder() {
    std::error_code ignored;
    if (getpid() == owner_) std::filesystem::remove_all(path_, ignored);
  }
  GuardFolder(const GuardFolder&) = delete;
  GuardFolder& operator=(const GuardFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  pid_t owner_;
  std::filesystem::path path_;
};

}  // namespace

std::string OwnGuardFolder() {
  static const GuardFolder folder;
  return folder.path().string();
}

CommandResult RunMillplan(const std::string& arguments) {
  // Tests run side by side: each test process's runs meet only its own guard.
  return RunCommand("MILLPLAN_GUARD_FOLDER=" + OwnGuardFolder() + " " +
                    std::string(MILLPLAN_PROGRAM) + " " + arguments);
}

}  // namespace millplan::testing
