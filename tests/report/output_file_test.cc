// The one file writer: each kind of fault a folder or a file meets is named
// with its path and the reason in words, and a file is written whole or not
// at all. The full and read-only disks are small tmpfs mounts (root only, as
// CI runs; elsewhere those cases are skipped with the reason).
#include "report/output_file.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace millplan::report {
namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The message of `write`'s OutputError, "" when it throws none.
std::string Refusal(const std::function<void()>& write) {
  try {
    write();
  } catch (const OutputError& e) {
    return e.what();
  }
  return "";
}

// The files of `folder` besides those named, such as a half-written one.
int OtherFiles(const fs::path& folder, std::size_t named) {
  return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator())) -
         static_cast<int>(named);
}

class OutputFileTest : public ::testing::Test {
 protected:
  OutputFileTest() {
    std::string name = (fs::temp_directory_path() / "output_file_test.XXXXXX").string();
    folder_ = mkdtemp(name.data());
  }
  ~OutputFileTest() override {
    for (const fs::path& mount : mounts_) ::umount2(mount.c_str(), MNT_DETACH);
    fs::remove_all(folder_);
  }

  // A tmpfs of `bytes` at a new folder, or "" with `why` when it cannot be mounted.
  fs::path SmallDisk(const std::string& name, std::size_t bytes, unsigned long flags,
                     std::string& why) {
    const fs::path at = folder_ / name;
    fs::create_directory(at);
    const std::string options = "size=" + std::to_string(bytes);
    if (::mount("tmpfs", at.c_str(), "tmpfs", flags, options.c_str()) != 0) {
      why = std::string("a small tmpfs cannot be mounted here (") + std::strerror(errno) +
            "; mounting needs root)";
      return {};
    }
    mounts_.push_back(at);
    return at;
  }

  fs::path folder_;
  std::vector<fs::path> mounts_;
};

TEST_F(OutputFileTest, FoldersThatCannotBeOutputFoldersAreNamedWithWhy) {
  std::ofstream(folder_ / "a-file") << "x";
  fs::create_symlink(folder_ / "nowhere", folder_ / "dangling");
  fs::create_symlink(folder_, folder_ / "a-link");
  const struct {
    fs::path folder;
    std::string says;
  } refused[] = {
      {"", "an empty path names no folder"},
      {folder_ / "a-file",
       "cannot use " + (folder_ / "a-file").string() + ": it is a file, not a folder"},
      {folder_ / "a-file" / "out",
       "cannot use " + (folder_ / "a-file").string() + ": it is a file"},
      {folder_ / "dangling", "cannot use " + (folder_ / "dangling").string() +
                                 ": it is a link to " + (folder_ / "nowhere").string() +
                                 ", which does not exist"},
      {folder_ / "dangling" / "out",
       "cannot use " + (folder_ / "dangling").string() + ": it is a link"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(Refusal([&] { CheckOutputFolder(c.folder); }).find(c.says), 0u) << c.folder;
    EXPECT_NE(Refusal([&] { MakeOutputFolder(c.folder); }).find(c.says), std::string::npos)
        << c.folder;
  }
  EXPECT_FALSE(fs::exists(folder_ / "nowhere"));
  // A link to a folder is a folder; missing folders are made, with their parents.
  for (const fs::path& good : {folder_ / "a-link" / "new" / "deeper", folder_ / "trailing/"}) {
    EXPECT_EQ(Refusal([&] { CheckOutputFolder(good); }), "") << good;
    EXPECT_EQ(Refusal([&] { MakeOutputFolder(good); }), "") << good;
    EXPECT_TRUE(fs::is_directory(good)) << good;
  }
}

TEST_F(OutputFileTest, AFileIsWrittenWholeOrNotAtAll) {
  const fs::path page = folder_ / "index.html";
  WriteOutputFile(page, "first");
  WriteOutputFile(page, "second, longer");
  EXPECT_EQ(Read(page), "second, longer");
  EXPECT_EQ(OtherFiles(folder_, 1), 0);
  fs::create_directory(folder_ / "plan.csv");
  const struct {
    fs::path path;
    const char* why;
  } refused[] = {
      {folder_ / "missing" / "plan.csv", "a folder of the path does not exist"},
      {folder_ / "plan.csv", "it is a folder"},
      {page / "plan.csv", "a part of the path is not a folder"},
  };
  for (const auto& c : refused) {
    EXPECT_EQ(Refusal([&] { WriteOutputFile(c.path, "x"); }),
              "cannot write " + c.path.string() + ": " + c.why);
  }
  EXPECT_EQ(OtherFiles(folder_, 2), 0);
  if (::geteuid() != 0) {  // root writes where permissions forbid it
    fs::create_directory(folder_ / "locked");
    fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(Refusal([&] { WriteOutputFile(folder_ / "locked" / "a.svg", "x"); }),
              "cannot write " + (folder_ / "locked" / "a.svg").string() + ": permission denied");
    EXPECT_EQ(
        Refusal([&] { MakeOutputFolder(folder_ / "locked" / "out"); }),
        "cannot make the folder " + (folder_ / "locked" / "out").string() + ": permission denied");
  }
}

TEST_F(OutputFileTest, AFullDiskKeepsTheEarlierFileAndSaysSo) {
  std::string why;
  const fs::path disk = SmallDisk("full", 32 * 1024, 0, why);
  if (disk.empty()) GTEST_SKIP() << why;
  const fs::path drawing = disk / "d140_v0.svg";
  WriteOutputFile(drawing, std::string(8 * 1024, 'a'));
  EXPECT_EQ(Refusal([&] { WriteOutputFile(drawing, std::string(64 * 1024, 'b')); }),
            "cannot write " + drawing.string() + ": the disk is full");
  EXPECT_EQ(Read(drawing), std::string(8 * 1024, 'a'));
  EXPECT_EQ(OtherFiles(disk, 1), 0) << "a half-written file was left";
}

TEST_F(OutputFileTest, AReadOnlyDiskIsNamed) {
  std::string why;
  const fs::path disk = SmallDisk("read-only", 32 * 1024, MS_RDONLY, why);
  if (disk.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(Refusal([&] { MakeOutputFolder(disk / "out"); }),
            "cannot make the folder " + (disk / "out").string() + ": the file system is read-only");
  EXPECT_EQ(Refusal([&] { WriteOutputFile(disk / "plan.csv", "x"); }),
            "cannot write " + (disk / "plan.csv").string() + ": the file system is read-only");
}

}  // namespace
}  // namespace millplan::report
