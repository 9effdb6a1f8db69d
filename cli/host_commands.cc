// `millplan init` and `millplan import`: the host's side of millstock.db.
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "engine/run_preparation.h"
#include "host/schema.h"
#include "host/task_import.h"
#include "launch/cutting_database.h"
#include "launch/task_loader.h"
#include "text/input_file.h"

namespace millplan::cli {
namespace {

struct HostOptions {
  std::string db_path;
  std::string task_path;
};

int RunInit(const HostOptions& options) {
  try {
    SQLite::Database db(options.db_path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    host::CreateTables(db);
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "millplan init: " << options.db_path << ": " << e.what() << "\n";
    return 1;
  }
}

// What millplan's own runs do with the gaps the warning names: a task of
// even diameter classes is run on its own diameters, any other stops as the
// programs stop.
std::string GapsInARun(const host::ImportedTask& imported) {
  const std::optional<int32_t> step = ClassStep(imported.diameters);
  if (!step) {
    return "millplan run, compare and plan stop there too: the diameters do not step evenly, "
           "as classes would (add the missing rows, or give every class the same step)";
  }
  const auto [smallest, largest] =
      std::minmax_element(imported.diameters.begin(), imported.diameters.end());
  return "the diameters are classes every " + std::to_string(*step) +
         " mm: millplan run, compare "
         "and plan (and their best-value mode) run them all, " +
         std::to_string(*smallest) + " to " + std::to_string(*largest) +
         " mm, from the start diameter to the finish";
}

int RunImport(const HostOptions& options) {
  const std::string text = text::ReadInputFile(options.task_path);  // refused: exit code 2
  try {
    const nlohmann::json task = host::ParseTaskText(text);
    // The checks of a run, on the rows as written and before they are
    // committed: what import accepts, run accepts too.
    CuttingDatabase db(options.db_path);
    const double timeout = std::chrono::duration<double>(db.busy_timeout()).count();
    db.SetBusyObserver([timeout] {
      std::cerr << "millplan import: waiting for the database, another program holds its lock "
                << "(up to " << timeout << " s)\n";
    });
    const host::ImportedTask imported = host::ImportTask(
        db.connection(), task, [&db](int32_t nn_task) { CheckStoredTask(db, nn_task); });
    for (const std::string& warning : imported.warnings) {
      std::cerr << "millplan import: warning: " << warning << "\n";
    }
    if (!imported.warnings.empty()) {
      std::cerr << "millplan import: " << GapsInARun(imported) << "\n";
    }
    if (!imported.settings_changed.empty()) {
      // parameters1 is shared by every task: the next run of any task starts from these.
      std::cerr << "millplan import: the task's settings changed the stored settings in "
                   "parameters1:";
      for (std::size_t i = 0; i < imported.settings_changed.size(); ++i) {
        std::cerr << (i == 0 ? " " : ", ") << imported.settings_changed[i];
      }
      std::cerr << " (the next run, and the window, start from them)\n";
    }
    if (imported.replaced) {
      std::cerr << "millplan import: task " << imported.nn << " replaced; ";
      if (imported.deleted_moving == 0) {
        std::cerr << "it had no rows in moving\n";
      } else {
        std::cerr << "its " << imported.deleted_moving
                  << " rows in moving (results of the old task) were deleted: run it again\n";
      }
    }
    std::cout << imported.nn << "\n";
    return 0;
  } catch (const host::TaskFormatError& e) {
    std::cerr << "millplan import: " << options.task_path << ": " << e.what() << "\n";
  } catch (const DataError& e) {
    std::cerr << "millplan import: " << options.task_path
              << ": refused, nothing written: " << e.what() << "\n";
  } catch (const SQLite::Exception& e) {
    std::cerr << "millplan import: " << options.db_path << ": " << e.what() << "\n";
  }
  return 1;
}

}  // namespace

void AddHostCommands(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<HostOptions>();

  CLI::App* init =
      app.add_subcommand("init", "Create the five tables with one default settings row");
  init->add_option("DB", options->db_path, "Database file (created when missing)")
      ->required()
      ->check(CLI::Validator(  // SQLite takes an empty name as a database in memory
          [](const std::string& path) {
            return path.empty() ? std::string("an empty path names no database file") : "";
          },
          "", "a file name"));
  init->callback([options, &exit_code] { exit_code = RunInit(*options); });

  CLI::App* import = app.add_subcommand(
      "import",
      "Write a task from a JSON file and print its number; a task of the same number is "
      "replaced, its rows in moving deleted; exit 1 when the task is refused");
  import->add_option("DB", options->db_path, "Database file made by init")
      ->required()
      ->check(CLI::ExistingFile);
  import->add_option("TASK", options->task_path, "Task description (JSON)")
      ->required()
      ->check(CLI::ExistingFile);
  import->callback([options, &exit_code] { exit_code = RunImport(*options);
});
}  // namespace millplan::cli

}  // namespace millplan::cli
