/*
 * Checks a named guard that one holder at a time can have. Acquire returns the guard, or an empty
 * optional while someone else holds it, and throws GuardError when the guard folder is unusable.
 * Letting go happens in the destructor or with the death of the process, so the tests use scopes
 * and a killed child.
 */
#include "launch/instance_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace millplan {
namespace {

std::string UniqueGuardName() { return "millplan-guard-test-" + std::to_string(getpid()); }

TEST(InstanceGuardTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  const std::string name = UniqueGuardName();
  {
    // The inner scope ends the first guard. Refusal must work within one process too, where locks
    // owned by the process would let the second through.
    std::optional<InstanceGuard> first = InstanceGuard::Acquire(name);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(InstanceGuard::Acquire(name).has_value());
  }
  EXPECT_TRUE(InstanceGuard::Acquire(name).has_value());
}

TEST(InstanceGuardTest, KilledHolderFreesTheGuard) {
  // Built before the fork: the child has another process id and would get a different name.
  const std::string name = UniqueGuardName() + "-kill";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::optional<InstanceGuard> held = InstanceGuard::Acquire(name);
    const char byte = held.has_value() ? '1' : '0';
    // The byte tells the parent that the guard is held; without it the parent could try first.
    // _exit keeps the child from running the rest of the test program.
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, '1');
  EXPECT_FALSE(InstanceGuard::Acquire(name).has_value());
  // SIGKILL runs no destructor, so the system has to free the guard. Waiting for the child makes
  // sure it is gone before the next attempt.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(InstanceGuard::Acquire(name).has_value());
  close(ready[0]);
  close(ready[1]);
}

TEST(InstanceGuardTest, FolderDependsOnTheUserAloneNotOnTheEnvironment) {
  const char* saved = std::getenv("MILLPLAN_GUARD_FOLDER");
  // Copied because the pointer from getenv may not survive the change of the environment.
  const std::string saved_value = saved ? saved : "";
  unsetenv("MILLPLAN_GUARD_FOLDER");
  // If the folder followed these variables, two processes of one user could look in different
  // places and both get the guard.
  const std::string expected = "/tmp/millplan-" + std::to_string(geteuid());
  for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    setenv(variable, "/somewhere/else", 1);
    EXPECT_EQ(GuardFolder(), expected) << variable;
  }
  if (saved) setenv("MILLPLAN_GUARD_FOLDER", saved_value.c_str(), 1);
}

// A scratch folder of this test, removed with everything in it.
struct ScratchFolder {
  ScratchFolder()
      : path(std::filesystem::temp_directory_path() /
             ("millplan-guard-scratch-" + std::to_string(getpid()))) {
    std::filesystem::remove_all(path);
    std::filesystem::create_directory(path);
  }
  ~ScratchFolder() {
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(path);
  }
  std::filesystem::path path;
};

TEST(InstanceGuardTest, MissingFolderIsCreatedPrivate) {
  ScratchFolder scratch;
  const std::string folder = (scratch.path / "guard").string();
  EXPECT_TRUE(InstanceGuard::Acquire(UniqueGuardName(), folder).has_value());
  const auto permissions = std::filesystem::status(folder).permissions();
  EXPECT_EQ(permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
}

TEST(InstanceGuardTest, GuardThatCannotBeMadeIsAnErrorNotAnotherOptimiser) {
  ScratchFolder scratch;
  const std::filesystem::path real = scratch.path / "real";
  std::filesystem::create_directory(real);
  std::filesystem::create_directory_symlink(real, scratch.path / "link");
  std::filesystem::create_directory(scratch.path / "open");
  // The umask trims the mode at creation, so chmod sets the full 0777.
  chmod((scratch.path / "open").c_str(), 0777);
  std::ofstream(scratch.path / "file") << "x";
  // An empty optional would wrongly mean that another holder exists. The link is refused although
  // it leads to a real folder, and a missing parent is not created.
  static const struct {
    const char* folder;
    const char* says;
  } cases[] = {
      {"missing/guard", "cannot create the guard folder"},
      {"open", "may be written by other users (mode 0777)"},
      {"link", "is not a folder"},
      {"file", "is not a folder"},
  };
  for (const auto& c : cases) {
    try {
      InstanceGuard::Acquire(UniqueGuardName(), (scratch.path / c.folder).string());
      ADD_FAILURE() << c.folder << ": accepted";
    } catch (const GuardError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos)
          << c.folder << ": " << error.what();
    }
  }
}

}  // namespace
}  // namespace millplan
