// `millplan yard DB TASK FILE... --method band|radial [--out DIR]`: the logs of
// harvesters' production files and scanners' tables classed into the task's
// diameters, and each class's options sawn on its real logs. Exit code 0; 2
// when a file is missing, unreadable or refused, or the rows cannot be read;
// 1 on other failures.
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/out_option.h"
#include "harvest/yard_log.h"
#include "report/task_schemes.h"
#include "yard/yard_run.h"

namespace millplan::cli {
namespace {

struct YardOptions {
  std::string db_path;
  int32_t nn_task = 0;
  std::vector<std::string> files;
  std::string method;
  std::string out_dir;
  bool workbook = true;
};

int RunYardCommand(const YardOptions& options) {
  const yard::YardRun run =
      yard::RunYard(options.db_path, options.nn_task,
                    options.method == "radial" ? Method::kRadial : Method::kBand, options.files);
  if (run.schemes.diameters.empty()) {
    std::cerr << "millplan yard: task " << options.nn_task
              << " has no options in moving; run the optimiser first\n";
    return 2;
  }
  std::cout << yard::YardText(run.report);
  if (run.recovery.classes.empty()) {
    std::cout << "No log falls into a class with options to saw: LOGS.csv holds no class, and "
                 "plan has nothing to plan from it\n";
  }
  if (!options.out_dir.empty()) {
    const std::filesystem::path page =
        yard::WriteYardFiles(run.report, run.classed, options.out_dir, options.workbook);
    std::cout << "Yard: " << std::filesystem::absolute(page).lexically_normal().string() << "\n"
              << "Logs per class for plan --logs: "
              << (std::filesystem::path(options.out_dir) / "LOGS.csv").string() << "\n";
  }
  return 0;
}

}  // namespace

void AddYardCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<YardOptions>();
  CLI::App* command = app.add_subcommand(
      "yard",
      "Class the logs of harvesters' production files (.hpr) and log tables (CSV) into the "
      "task's diameters and saw each class's options on its real logs: ideal and recovered "
      "value per option");
  command->add_option("DB", options->db_path, "Database file")
      ->required()
      ->check(CLI::ExistingFile);
  command->add_option("TASK", options->nn_task, "Task number")->required();
  command
      ->add_option("FILE", options->files,
                   "Production files (StanForD 2010 .hpr) or log tables (CSV: "
                   "id,length,top_ub,butt_ub[,profile] in mm)")
      ->required()
      ->check(CLI::ExistingFile);
  command
      ->add_option("--method", options->method,
                   "The method whose rows are in moving (band or radial): where its boards lie")
      ->required()
      ->check(CLI::IsMember({"band", "radial"}));
  AddOutOption(*command, options->out_dir,
               "Folder for LOGS.csv (the logs per class, as plan --logs reads them), "
               "yard_logs.csv (every log: its class or why it is kept apart), yard.html "
               "and yard.xlsx");
  AddWorkbookFlag(*command, options->workbook);
  command->callback([options, &exit_code] {
    try {
      exit_code = RunYardCommand(*options);
    } catch (const harvest::LogFileError& e) {
      std::cerr << "millplan yard: " << e.what() << "\n";
      exit_code = 2;
    } catch (const report::ReportError& e) {
      std::cerr << "millplan yard: " << e.what() << "\n";
      exit_code = 2;
    }  // everything else: the one handler of main()
  });
}

}  // namespace millplan::cli
