#include "launch/instance_guard.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace millplan {
namespace {

std::string UniqueGuardName() { return "millplan-guard-test-" + std::to_string(getpid()); }

TEST(InstanceGuardTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
  const std::string name = UniqueGuardName();
  {
    std::optional<InstanceGuard> first = InstanceGuard::Acquire(name);
    ASSERT_TRUE(first.has_value());
    EXPECT_FALSE(InstanceGuard::Acquire(name).has_value());
  }
  EXPECT_TRUE(InstanceGuard::Acquire(name).has_value());
}

TEST(InstanceGuardTest, KilledHolderFreesTheGuard) {
  const std::string name = UniqueGuardName() + "-kill";
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::optional<InstanceGuard> held = InstanceGuard::Acquire(name);
    const char byte = held.has_value() ? '1' : '0';
    if (write(ready[1], &byte, 1) != 1) _exit(2);
    pause();
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, '1');
  EXPECT_FALSE(InstanceGuard::Acquire(name).has_value());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(InstanceGuard::Acquire(name).has_value());
  close(ready[0]);
  close(ready[1]);
}

TEST(InstanceGuardTest, WithoutRuntimeDirectoryUsesAPrivateFolder) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::string saved_value = saved ? saved : "";
  unsetenv("XDG_RUNTIME_DIR");
  const std::string directory = GuardDirectory();
  EXPECT_TRUE(InstanceGuard::Acquire(UniqueGuardName() + "-private").has_value());
  const auto permissions = std::filesystem::status(directory).permissions();
  EXPECT_EQ(permissions & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
            std::filesystem::perms::none);
  if (saved) setenv("XDG_RUNTIME_DIR", saved_value.c_str(), 1);
}

}  // namespace
}  // namespace millplan
