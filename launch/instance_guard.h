// The single-instance guard shared by both programs: an advisory lock (flock)
// on a file named after the guard in the user's runtime directory. The lock
// belongs to the open file, so it is free again as soon as the process ends,
// however it ends (exit, crash or kill).
#pragma once

#include <optional>
#include <string>

namespace millplan {

class InstanceGuard {
 public:
  // Takes the guard, or returns nothing when another process holds it or the
  // lock file cannot be opened.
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

// The folder that holds the lock file: $XDG_RUNTIME_DIR when it is set,
// otherwise a private folder of this user under the temporary directory.
std::string GuardDirectory();

}  // namespace millplan
