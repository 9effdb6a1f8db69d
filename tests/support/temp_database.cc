#include "tests/support/temp_database.h"

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>

#include "host/schema.h"
#include "host/task_import.h"
#include "launch/cutting_database.h"
#include "launch/task_loader.h"

namespace millplan::testing {

TempDatabase::TempDatabase() {
  std::string pattern = (std::filesystem::temp_directory_path() / "millplan-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  folder_ = pattern;
  db_ = std::make_unique<SQLite::Database>(path(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
  host::CreateTables(*db_);
}

TempDatabase::~TempDatabase() {
  db_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

int TempDatabase::ImportTask(const std::string& json_text) {
  return host::ImportTask(*db_, nlohmann::json::parse(json_text)).nn;
}

std::string SmallTaskJson(int nn) {
  return R"({"nn": )" + std::to_string(nn) + R"(, "l": 4000,
    "sizes": [ {"h": 25, "w": 100, "l": 3000, "stoim": 1.0},
               {"h": 32, "w": 150, "l": 4000, "stoim": 1.2} ],
    "diameters": [ {"d_main": 200, "d_ext": 232}, {"d_main": 210, "d_ext": 242},
                   {"d_main": 220, "d_ext": 252}, {"d_main": 230, "d_ext": 262},
                   {"d_main": 240, "d_ext": 272} ],
    "settings": {"d_start": 200, "d_fin": 240, "depth": 3, "w_cutt": 3}})";
}

TaskContext LoadRunContext(const std::string& db_path, const ProgramVariant& variant, int nn) {
  TaskContext context = LoadTaskContext(variant, 0, nn, db_path, 2);
  if (!context.has_sizes()) return context;
  if (std::optional<SettingsRow> settings = context.database->ReadSettings(
          variant.method == Method::kBand, variant.method == Method::kRadial)) {
    MirrorSettings(variant, *settings, context);
  }
  context.deviation_limit = 1;
  if (context.lafet) context.lafet_sizes = context.database->ReadLafetSizes(nn);
  return context;
}

TaskFixture::TaskFixture(const std::string& json_path, const ProgramVariant& variant) {
  std::ifstream in(json_path);
  if (!in) throw std::runtime_error("cannot read " + json_path);
  std::stringstream text;
  text << in.rdbuf();
  const int nn = database_.ImportTask(text.str());
  context_ = LoadRunContext(database_.path(), variant, nn);
}

}  // namespace millplan::testing
