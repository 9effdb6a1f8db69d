#include "report/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace millplan::report {
namespace {

[[noreturn]] void RefusePath(const std::string& what, const std::filesystem::path& path,
                             const std::string& why) {
  throw OutputError("cannot " + what + " " + path.string() + ": " + why);
}

// An open file descriptor, closed when it goes.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }
  // Closes it; the errno of a failed close (a network file system reports a
  // full disk only there), or 0.
  int Close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

// The errno of writing all of `bytes` to `fd`, or 0.
int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    bytes.remove_prefix(static_cast<size_t>(written));
  }
  return 0;
}

// Whether one part of a folder's path is there as a folder (true) or missing
// (false); a file, a link to nothing or a part that cannot be looked at is
// refused.
bool IsFolder(const std::filesystem::path& part) {
  struct stat link {};
  if (::lstat(part.c_str(), &link) != 0) {
    if (errno == ENOENT) return false;
    RefusePath("use", part, ReasonOf(errno));
  }
  struct stat target {};
  if (::stat(part.c_str(), &target) != 0) {
    std::error_code unread;
    RefusePath("use", part,
               "it is a link to " + std::filesystem::read_symlink(part, unread).string() +
                   ", which does not exist");
  }
  if (!S_ISDIR(target.st_mode)) RefusePath("use", part, "it is a file, not a folder");
  return true;
}

// Each part of `folder` from the top down, the root and a trailing slash left out.
template <typename Visit>
void ForEachPart(const std::filesystem::path& folder, Visit visit) {
  if (folder.empty()) throw OutputError("an empty path names no folder");
  std::filesystem::path part;
  for (const std::filesystem::path& name : folder) {
    part /= name;
    if (name.empty() || name == "/") continue;
    if (!visit(part)) return;
  }
}

}  // namespace

std::string ReasonOf(int error_number) {
  switch (error_number) {
    case ENOSPC:
      return "the disk is full";
    case EDQUOT:
      return "the disk quota is used up";
    case EACCES:
    case EPERM:
      return "permission denied";
    case EROFS:
      return "the file system is read-only";
    case ENOTDIR:
      return "a part of the path is not a folder";
    case EISDIR:
      return "it is a folder";
    case ENOENT:
      return "a folder of the path does not exist";
    case ENAMETOOLONG:
      return "the name is too long";
    case ELOOP:
      return "the path has too many links";
    case EIO:
      return "a read or write of the disk failed";
    default:
      return std::strerror(error_number);
  }
}

void CheckOutputFolder(const std::filesystem::path& folder) {
  ForEachPart(folder, [](const std::filesystem::path& part) { return IsFolder(part); });
}

void MakeOutputFolder(const std::filesystem::path& folder) {
  ForEachPart(folder, [](const std::filesystem::path& part) {
    if (!IsFolder(part) && ::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) {
      RefusePath("make the folder", part, ReasonOf(errno));
    }
    return true;
  });
}

void WriteOutputFile(const std::filesystem::path& path, std::string_view bytes) {
  // The new file beside the old one, unique to this process.
  std::filesystem::path fresh = path;
  fresh.replace_filename("." + path.filename().string() + "." + std::to_string(::getpid()) +
                         ".new");
  OpenFile file(::open(fresh.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (file.fd() < 0) RefusePath("write", path, ReasonOf(errno));
  int error = WriteAll(file.fd(), bytes);
  const int closed = file.Close();
  if (error == 0) error = closed;
  if (error == 0 && std::rename(fresh.c_str(), path.c_str()) != 0) error = errno;
  if (error != 0) {
    ::unlink(fresh.c_str());
    RefusePath("write", path, ReasonOf(error));
  }
}

}  // namespace millplan::report
