// The database as a busy host leaves it: a lock held by another program is
// waited for (and reported) up to the busy timeout, a full disk rolls back the
// one diameter it hits, and a read-only file or folder is seen before a run.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "engine/moving_writer.h"
#include "launch/cutting_database.h"
#include "launch/task_loader.h"
#include "tests/support/temp_database.h"

namespace millplan {
namespace {

using namespace std::chrono_literals;
using testing::TempDatabase;

int CountMoving(SQLite::Database& db) {
  return db.execAndGet("select count(*) from moving").getInt();
}

void WriteDiameter(MovingTableWriter& writer, int32_t d_main, int rows) {
  auto phase = writer.BeginOutput();
  for (int i = 0; i < rows; ++i) phase->WriteMovingRow(1, d_main * 2, i, -i, i % 2 == 0, 0);
  phase->Commit();
}

// Another program's write transaction on the file, held for `hold`.
std::thread HoldWriteLock(const std::string& path, std::chrono::milliseconds hold,
                          std::atomic<bool>& locked) {
  return std::thread([path, hold, &locked] {
    SQLite::Database host(path, SQLite::OPEN_READWRITE);
    host.exec("begin immediate");
    host.exec("update tasks set dh = dh where nn = 1");
    locked = true;
    std::this_thread::sleep_for(hold);
    host.exec("commit");
  });
}

class BusyDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override { temp_.ImportTask(testing::SmallTaskJson(1)); }
  TempDatabase temp_;
};

TEST_F(BusyDatabaseTest, DiameterWaitsForALockReleasedWithinTheTimeout) {
  TaskContext context = LoadTaskContext(BandVariant(), 0, 1, temp_.path(), 1, 10s);
  int waits = 0;
  context.database->SetBusyObserver([&waits] { ++waits; });
  MovingTableWriter writer(context);
  writer.PrepareMoving();
  std::atomic<bool> locked{false};
  std::thread host = HoldWriteLock(temp_.path(), 1500ms, locked);
  while (!locked) std::this_thread::sleep_for(1ms);
  EXPECT_NO_THROW(WriteDiameter(writer, 200, 5));
  host.join();
  EXPECT_EQ(CountMoving(temp_.db()), 5);
  EXPECT_EQ(waits, 1);  // told once that the run waits
}

TEST_F(BusyDatabaseTest, LockHeldPastTheTimeoutRollsTheDiameterBack) {
  TaskContext context = LoadTaskContext(BandVariant(), 0, 1, temp_.path(), 1, 200ms);
  MovingTableWriter writer(context);
  writer.PrepareMoving();
  WriteDiameter(writer, 200, 3);
  std::atomic<bool> locked{false};
  std::thread host = HoldWriteLock(temp_.path(), 1500ms, locked);
  while (!locked) std::this_thread::sleep_for(1ms);
  EXPECT_THROW(WriteDiameter(writer, 210, 3), SQLite::Exception);
  host.join();
  EXPECT_EQ(CountMoving(temp_.db()), 3);
  EXPECT_EQ(writer.last_nn(), 3);  // the failed diameter's numbers are free again
  WriteDiameter(writer, 220, 2);
  EXPECT_EQ(CountMoving(temp_.db()), 5);
}

TEST_F(BusyDatabaseTest, FullDiskRollsBackOnlyTheDiameterItHits) {
  TaskContext context = LoadTaskContext(BandVariant(), 0, 1, temp_.path(), 1, 1s);
  MovingTableWriter writer(context);
  writer.PrepareMoving();
  WriteDiameter(writer, 200, 10);
  // The file may grow by a few pages only: a large diameter cannot fit.
  SQLite::Database& connection = context.database->connection();
  const int pages = connection.execAndGet("pragma page_count").getInt();
  connection.exec("pragma max_page_count = " + std::to_string(pages + 2));
  try {
    WriteDiameter(writer, 210, 20000);
    ADD_FAILURE() << "the rows fitted";
  } catch (const SQLite::Exception& error) {
    EXPECT_EQ(error.getErrorCode(), SQLITE_FULL) << error.what();
  }
  EXPECT_EQ(CountMoving(temp_.db()), 10);
  EXPECT_EQ(writer.last_nn(), 10);
  WriteDiameter(writer, 220, 5);  // a diameter that fits is still written
  EXPECT_EQ(CountMoving(temp_.db()), 15);
}

// Runs check in a child process without root's right to write anything, and
// returns whether it held.
bool HoldsForAnOrdinaryUser(const std::function<bool()>& check) {
  const pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && setuid(65534) != 0) _exit(2);  // nobody
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(BusyDatabaseTest, ReadOnlyFileOrFolderIsSeenBeforeARun) {
  const std::string path = temp_.path();
  const std::string folder = temp_.folder().string();
  const auto unwritable = [&path] {
    CuttingDatabase db(path, 0ms);
    return db.WhyNotWritable().has_value();
  };
  chmod(folder.c_str(), 0777);
  chmod(path.c_str(), 0666);
  EXPECT_FALSE(HoldsForAnOrdinaryUser(unwritable)) << "a writable database was refused";
  chmod(path.c_str(), 0444);
  EXPECT_TRUE(HoldsForAnOrdinaryUser(unwritable)) << "read-only file";
  chmod(path.c_str(), 0666);
  chmod(folder.c_str(), 0555);
  EXPECT_TRUE(HoldsForAnOrdinaryUser(unwritable)) << "read-only folder";
  chmod(folder.c_str(), 0700);
}

}  // namespace
}  // namespace millplan
