// The built programs started as the host starts them, in a folder with a
// millstock.db: exit codes of refused starts and the single-instance guard
// across processes. The guard's folder is the test's own (MILLPLAN_GUARD_FOLDER).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "build_settings.h"
#include "tests/support/temp_database.h"

extern char** environ;

namespace millplan {
namespace {

constexpr auto kPatience = std::chrono::seconds(20);

// Absolute, since the program starts in another folder; the tests run in the
// build folder, so bin/ is the fallback.
std::string ProgramPath(const std::string& program) {
  const char* bin = std::getenv("MILLPLAN_BIN");
  return (std::filesystem::absolute(bin != nullptr ? bin : "bin") / program).string();
}

// A started program; killed and reaped when the object goes.
class Program {
 public:
  Program(const std::string& program, const std::vector<std::string>& args,
          const std::filesystem::path& folder) {
    std::vector<std::string> env_text;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      const std::string text = *entry;
      if (text.rfind("MILLPLAN_GUARD_FOLDER=", 0) != 0 && text.rfind("QT_QPA_PLATFORM=", 0) != 0) {
        env_text.push_back(text);
      }
    }
    const std::filesystem::path guard = folder / "guard";
    std::filesystem::create_directories(guard);
    std::filesystem::permissions(guard, std::filesystem::perms::owner_all);
    env_text.push_back("MILLPLAN_GUARD_FOLDER=" + guard.string());
    env_text.push_back("QT_QPA_PLATFORM=offscreen");
    std::vector<std::string> argv_text{ProgramPath(program)};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    // Everything the child needs is prepared before fork: after it only
    // chdir and exec run.
    std::vector<char*> argv = Pointers(argv_text);
    std::vector<char*> envp = Pointers(env_text);
    const std::string dir = folder.string();
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(dir.c_str()) != 0) _exit(127);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0 && !status_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  pid_t pid() const { return pid_; }

  // The exit status once the program has ended, or nothing if it is still running.
  std::optional<int> WaitForExit() {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (!status_ && std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = status;
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status_;
  }

  void Kill() {
    kill(pid_, SIGKILL);
    WaitForExit();
  }

  // True once this process holds the guard's lock (as the kernel lists it),
  // false if it ended or did not take it in time.
  bool WaitUntilHoldingGuard() {
    const auto until = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < until) {
      if (HoldsFlock()) return true;
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = status;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  static std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  // /proc/locks: "1: FLOCK  ADVISORY  WRITE 1234 00:1f:5678 0 EOF".
  bool HoldsFlock() const {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
      std::istringstream fields(line);
      std::string number, kind, mode, access, pid;
      fields >> number >> kind >> mode >> access >> pid;
      if (kind == "FLOCK" && pid == std::to_string(pid_)) return true;
    }
    return false;
  }

  pid_t pid_ = -1;
  std::optional<int> status_;
};

class ProgramProcessTest : public ::testing::Test {
 protected:
  ProgramProcessTest() { nn_ = std::to_string(database_.ImportTask(testing::SmallTaskJson(4))); }

  std::vector<std::string> ValidStart() const { return {"0", nn_, build_settings::kLaunchToken}; }

  testing::TempDatabase database_;
  std::string nn_;
};

TEST_F(ProgramProcessTest, RefusedStartsEndAtOnceWithExitCodeZero) {
  std::string lower_token = build_settings::kLaunchToken;
  for (char& ch : lower_token) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  static const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"no arguments", {}},
      {"two arguments", {"0", "4"}},
      {"token in lower case", {"0", "4", lower_token}},
      {"task number 0", {"0", "0", build_settings::kLaunchToken}},
      {"task number not an integer", {"0", "four", build_settings::kLaunchToken}},
  };
  for (const auto& c : cases) {
    for (const char* program : {"bandplan", "spokeplan"}) {
      Program started(program, c.args, database_.folder());
      const std::optional<int> status = started.WaitForExit();
      ASSERT_TRUE(status.has_value()) << program << ", " << c.name << ": still running";
      EXPECT_TRUE(WIFEXITED(*status)) << program << ", " << c.name;
      EXPECT_EQ(WEXITSTATUS(*status), 0) << program << ", " << c.name;
    }
  }
}

TEST_F(ProgramProcessTest, OneOptimiserAtATimeOfEitherKind) {
  static const struct {
    const char* first;
    const char* second;
  } cases[] = {{"bandplan", "bandplan"},
               {"bandplan", "spokeplan"},
               {"spokeplan", "bandplan"},
               {"spokeplan", "spokeplan"}};
  for (const auto& c : cases) {
    const std::string name = std::string(c.first) + " then " + c.second;
    Program first(c.first, ValidStart(), database_.folder());
    ASSERT_TRUE(first.WaitUntilHoldingGuard()) << name;

    Program refused(c.second, ValidStart(), database_.folder());
    const std::optional<int> status = refused.WaitForExit();
    ASSERT_TRUE(status.has_value()) << name << ": the second start did not end";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << name;

    // Killed, the first lets go of the guard: the next start runs.
    first.Kill();
    Program next(c.second, ValidStart(), database_.folder());
    EXPECT_TRUE(next.WaitUntilHoldingGuard()) << name;
  }
}

TEST_F(ProgramProcessTest, MillplanRunIsRefusedWhileAProgramRuns) {
  const std::filesystem::path folder = database_.folder();
  Program running("spokeplan", ValidStart(), folder);
  ASSERT_TRUE(running.WaitUntilHoldingGuard());
  const std::string command = "cd '" + folder.string() + "' && MILLPLAN_GUARD_FOLDER='" +
                              (folder / "guard").string() + "' " + ProgramPath("millplan") +
                              " run band millstock.db " + nn_ + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 4);
}

}  // namespace
}  // namespace millplan
