// The single-instance guard shared by both programs and `millplan run`: an
// advisory lock (flock) on a file named after the guard in a private folder
// of the user, /tmp/millplan-UID. The folder depends on the user alone, so
// every session of one user meets the same guard whatever its environment.
// The lock belongs to the open file, so it is free again as soon as the
// process ends, however it ends (exit, crash or kill).
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

namespace millplan {

// The guard cannot be made: its folder or lock file cannot be created, or the
// folder is not a private folder of this user. The message says which and why.
class GuardError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class InstanceGuard {
 public:
  // Takes the guard in `folder`, or returns nothing when another process
  // holds it. Throws GuardError when the guard cannot be made.
  static std::optional<InstanceGuard> Acquire(const std::string& guard_name,
                                              const std::string& folder);
  // The same in GuardFolder().
  static std::optional<InstanceGuard> Acquire(const std::string& guard_name);

  InstanceGuard(InstanceGuard&& other) noexcept;
  InstanceGuard& operator=(InstanceGuard&& other) noexcept;
  InstanceGuard(const InstanceGuard&) = delete;
  InstanceGuard& operator=(const InstanceGuard&) = delete;
  ~InstanceGuard();

 private:
  explicit InstanceGuard(int fd) : fd_(fd) {}
  int fd_ = -1;
};

// The folder that holds the lock file: /tmp/millplan-UID for the effective
// user. MILLPLAN_GUARD_FOLDER replaces it, so that tests which start
// optimisers side by side each have a guard of their own.
std::string GuardFolder();

}  // namespace millplan
