// Fuzz target: the task file of `millplan import`. The input is the file's
// text, parsed as import parses it; an import must either write the task
// whole or refuse it with a short printable message and write nothing. An
// imported task goes on through the launch checks and a bounded run of both
// optimisers.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_message.h"
#include "host/task_import.h"

namespace {

int64_t CountRows(SQLite::Database& db) {
  SQLite::Statement count(db,
                          "select (select count(*) from tasks) + (select count(*) from mov) +"
                          " (select count(*) from circ)");
  count.executeStep();
  return count.getColumn(0).getInt64();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace millplan;
  nlohmann::json task;
  try {
    task = host::ParseTaskText(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const host::TaskFormatError& e) {
    fuzz::RequireShortPrintable(e.what());
    return 0;
  }
  const std::string path = fuzz::FreshDatabasePath();
  int32_t nn_task = 0;
  {
    SQLite::Database db(path, SQLite::OPEN_READWRITE);
    const int64_t before = CountRows(db);
    try {
      nn_task = host::ImportTask(db, task).nn;
    } catch (const host::TaskFormatError& e) {
      fuzz::RequireShortPrintable(e.what());
    } catch (const SQLite::Exception&) {
    }
    // A refused import leaves the tables as they were.
    if (nn_task == 0 && CountRows(db) != before) std::abort();
  }
  if (nn_task != 0) fuzz::LoadAndRunBounded(path, nn_task);
  return 0;
}
