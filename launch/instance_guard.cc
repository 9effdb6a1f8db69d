#include "launch/instance_guard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace millplan {
namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path, int error) {
  throw GuardError(what + " " + path + ": " + std::strerror(error));
}

std::string OctalMode(mode_t mode) {
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Creates the folder with mode 0700, or accepts an existing one only when it
// is a real folder (not a link) of this user that nobody else may write to:
// another user who planted it could otherwise swap the lock file.
void EnsurePrivateFolder(const std::string& path) {
  if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
    Fail("cannot create the guard folder", path, errno);
  }
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) Fail("cannot inspect the guard folder", path, errno);
  if (!S_ISDIR(info.st_mode)) {
    throw GuardError("the guard folder " + path + " is not a folder (a link or a file)");
  }
  if (info.st_uid != geteuid()) {
    throw GuardError("the guard folder " + path + " belongs to another user (uid " +
                     std::to_string(info.st_uid) + ")");
  }
  if ((info.st_mode & 0022) != 0) {
    throw GuardError("the guard folder " + path + " may be written by other users (mode " +
                     OctalMode(info.st_mode) + "); make it private with chmod 700");
  }
}

}  // namespace

std::string GuardFolder() {
  if (const char* folder = std::getenv("MILLPLAN_GUARD_FOLDER"); folder != nullptr && *folder) {
    return folder;
  }
  return "/tmp/millplan-" + std::to_string(geteuid());
}

std::optional<InstanceGuard> InstanceGuard::Acquire(const std::string& guard_name) {
  return Acquire(guard_name, GuardFolder());
}

std::optional<InstanceGuard> InstanceGuard::Acquire(const std::string& guard_name,
                                                    const std::string& folder) {
  EnsurePrivateFolder(folder);
  const std::string path = folder + "/" + guard_name + ".lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) Fail("cannot open the guard's lock file", path, errno);
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return std::nullopt;  // another optimiser holds it
    Fail("cannot lock the guard's lock file", path, error);
  }
  return InstanceGuard(fd);
}

InstanceGuard::InstanceGuard(InstanceGuard&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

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
