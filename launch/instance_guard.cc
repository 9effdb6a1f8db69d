#include "launch/instance_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace millplan {
namespace {

// A private folder of this user: created with mode 0700, and refused when it
// exists but belongs to someone else or is open to others.
bool EnsurePrivateDirectory(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 0077) == 0;
}

}  // namespace

std::string GuardDirectory() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime) {
    return runtime;
  }
  const char* tmp = std::getenv("TMPDIR");
  const std::string base = (tmp != nullptr && *tmp) ? tmp : "/tmp";
  return base + "/millplan-" + std::to_string(geteuid());
}

std::optional<InstanceGuard> InstanceGuard::Acquire(const std::string& guard_name) {
  const std::string directory = GuardDirectory();
  if (std::getenv("XDG_RUNTIME_DIR") == nullptr || !*std::getenv("XDG_RUNTIME_DIR")) {
    if (!EnsurePrivateDirectory(directory)) return std::nullopt;
  }
  const std::string path = directory + "/" + guard_name + ".lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return std::nullopt;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return std::nullopt;
  }
  return InstanceGuard(fd);
}

InstanceGuard::InstanceGuard(InstanceGuard&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

InstanceGuard& InstanceGuard::operator=(InstanceGuard&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

InstanceGuard::~InstanceGuard() {
  if (fd_ >= 0) close(fd_);  // closing the only descriptor releases the lock
}

}  // namespace millplan
