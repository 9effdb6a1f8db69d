// A millstock.db in a fresh temporary folder, with the five tables created as
// the host creates them. Removed with the object.
#pragma once

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <memory>
#include <string>

#include "launch/program_variant.h"
#include "launch/task_context.h"

namespace millplan::testing {

class TempDatabase {
 public:
  TempDatabase();
  ~TempDatabase();
  TempDatabase(const TempDatabase&) = delete;
  TempDatabase& operator=(const TempDatabase&) = delete;

  const std::filesystem::path& folder() const { return folder_; }
  std::string path() const { return (folder_ / "millstock.db").string(); }
  // A second connection of the test's own, for setting up and checking rows.
  SQLite::Database& db() { return *db_; }
  // Imports a task given as JSON text and returns its number.
  int ImportTask(const std::string& json_text);

 private:
  std::filesystem::path folder_;
  std::unique_ptr<SQLite::Database> db_;
};

// A small task: two sizes, diameters 200 to 240, log length 4000.
std::string SmallTaskJson(int nn = 1);

// Loads task nn from the database file as a run would see it: the task, its
// settings from `parameters1` mirrored into the context, `deviation_limit` 1,
// and with `lafet` on the reloaded lafet sizes.
TaskContext LoadRunContext(const std::string& db_path, const ProgramVariant& variant, int nn);

// Reads a task description (JSON file) into a fresh temporary database.
class TaskFixture {
 public:
  TaskFixture(const std::string& json_path, const ProgramVariant& variant);
  TempDatabase& database() { return database_; }
  TaskContext& context() { return context_; }

 private:
  TempDatabase database_;
  TaskContext context_;
};

}  // namespace millplan::testing
