// A millstock.db in a fresh temporary folder, with the five tables created as
// the host creates them. Removed with the object.
#pragma once

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <memory>
#include <string>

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

}  // namespace millplan::testing
