// `millplan saw DB TASK (--scans FILE | --generate CLASS:COUNT,...) --method
// band|radial [--out DIR]`: shaped logs (oval, swept) sawn as they are: per
// log the turn, shift and option that recover most against the class's best
// option centred horns down, also with the carriage's error. Exit code 0; 2
// when the scan file is missing or refused, an option's value is refused, a
// class has no options or the rows cannot be read; 1 on other failures.
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>

#include "cli/commands.h"
#include "cli/out_option.h"
#include "harvest/yard_log.h"
#include "report/task_schemes.h"
#include "shaped/saw_report.h"
#include "shaped/saw_run.h"
#include "text/decimal.h"
#include "text/excerpt.h"
#include "text/input_file.h"

namespace millplan::cli {
namespace {

struct SawCommandOptions {
  std::string db_path;
  int32_t nn_task = 0;
  std::string scans;
  std::string generate;
  std::string method;
  std::string out_dir;
  bool workbook = true;
  shaped::SawSettings settings;
};

int32_t WholeNumber(std::string_view text, int32_t low, int32_t high, const std::string& item) {
  const std::optional<int64_t> value = text::WholeDecimal(text);
  if (!value || *value < low || *value > high) {
    throw std::invalid_argument("--generate: " + item + " is no whole number from " +
                                std::to_string(low) + " to " + std::to_string(high));
  }
  return static_cast<int32_t>(*value);
}

// "220:1000,240:500" as classes and counts.
std::vector<std::pair<int32_t, int32_t>> GenerateList(const std::string& text) {
  std::vector<std::pair<int32_t, int32_t>> classes;
  std::size_t pos = 0;
  while (pos <= text.size()) {
    const std::size_t comma = std::min(text.find(',', pos), text.size());
    const std::string item = text.substr(pos, comma - pos);
    const std::size_t colon = item.find(':');
    const std::string shown = item.substr(0, 24);
    if (item.empty()) throw std::invalid_argument("--generate: an empty item between commas");
    if (colon == std::string::npos)
      throw std::invalid_argument("--generate: " + shown + " is no CLASS:COUNT");
    classes.emplace_back(
        WholeNumber(std::string_view(item).substr(0, colon), 1, 3000, "the class of " + shown),
        WholeNumber(std::string_view(item).substr(colon + 1), 1, 1000000, "the count of " + shown));
    pos = comma + 1;
  }
  return classes;
}

int RunSawCommand(const SawCommandOptions& options) {
  shaped::SawSource source;
  source.scans_path = options.scans;
  if (!options.generate.empty()) source.generate = GenerateList(options.generate);
  const shaped::SawRun run = shaped::RunSaw(
      options.db_path, options.nn_task,
      options.method == "radial" ? Method::kRadial : Method::kBand, source, options.settings);
  if (run.schemes.diameters.empty()) {
    std::cerr << "millplan saw: task " << options.nn_task
              << " has no options in moving; run the optimiser first\n";
    return 2;
  }
  std::cout << shaped::SawText(run);
  if (!options.out_dir.empty()) {
    const std::filesystem::path csv = shaped::WriteSawFiles(run, options.out_dir, options.workbook);
    std::cout << "Logs: " << std::filesystem::absolute(csv).lexically_normal().string() << "\n";
  }
  return 0;
}

}  // namespace

void AddSawCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<SawCommandOptions>();
  CLI::App* command = app.add_subcommand(
      "saw",
      "Saw shaped logs (oval, swept) as they are: per log the turn, shift and option that "
      "recover most against the class's best option centred horns down, and with the "
      "carriage's error");
  command->add_option("DB", options->db_path, "Database file")
      ->required()
      ->check(CLI::ExistingFile);
  command->add_option("TASK", options->nn_task, "Task number")->required();
  CLI::Option* scans = command
                           ->add_option("--scans", options->scans,
                                        "Scan file (CSV: log,ID,LENGTH then "
                                        "ellipse,Z,MAJOR,MINOR,ANGLE,X,Y or outline,Z,X,Y,... "
                                        "lines, mm and degrees)")
                           ->check(CLI::ExistingFile);
  CLI::Option* generate = command->add_option(
      "--generate", options->generate,
      "Virtual logs per class instead: CLASS:COUNT,... (d_main in mm and logs)");
  scans->excludes(generate);
  command
      ->add_option("--method", options->method,
                   "The method whose rows are in moving (band or radial): where its boards lie")
      ->required()
      ->check(CLI::IsMember({"band", "radial"}));
  command->add_option("--seed", options->settings.seed,
                      "Seed of the virtual logs and the carriage's error");
  command
      ->add_option("--turn-step", options->settings.grid.turn_step_deg,
                   "Step of the turns tried, degrees (a divisor of 180)")
      ->check(CLI::IsMember({1.0, 2.0, 3.0, 5.0, 6.0, 9.0, 10.0, 12.0, 15.0, 18.0, 20.0, 30.0, 45.0,
                             60.0, 90.0, 180.0}));
  command
      ->add_option("--shift-step", options->settings.grid.shift_step_mm,
                   "Step of the shifts tried, mm")
      ->check(CLI::Range(0.5, 50.0));
  command
      ->add_option("--shifts", options->settings.grid.shifts_per_side,
                   "Shifts tried either side of the centre along each axis")
      ->check(CLI::Range(0, 10));
  command
      ->add_option("--error-turn", options->settings.error.turn_sd_deg,
                   "The carriage's error: standard deviation of its turn, degrees")
      ->check(CLI::Range(0.0, 45.0));
  command
      ->add_option("--error-shift", options->settings.error.shift_sd_mm,
                   "The carriage's error: standard deviation of its shift, mm")
      ->check(CLI::Range(0.0, 50.0));
  command
      ->add_option("--threads", options->settings.threads,
                   "Threads (default: the cores it may use)")
      ->check(CLI::Range(1, 256));
  AddOutOption(
      *command, options->out_dir,
      "Folder for saw_logs.csv (every log's choice), end views saw_<Ø>_<n>.svg and saw.xlsx");
  AddWorkbookFlag(*command, options->workbook);
  command->callback([options, &exit_code] {
    if (options->scans.empty() && options->generate.empty()) {
      std::cerr << "millplan saw: give --scans FILE or --generate CLASS:COUNT,...\n";
      exit_code = 2;
      return;
    }
    try {
      exit_code = RunSawCommand(*options);
    } catch (const harvest::LogFileError& e) {
      std::cerr << "millplan saw: " << e.what() << "\n";
      exit_code = 2;
    } catch (const report::ReportError& e) {
      std::cerr << "millplan saw: " << e.what() << "\n";
      exit_code = 2;
    } catch (const std::invalid_argument& e) {
      // It quotes --generate's text: printable, as every message of outside text.
      std::cerr << "millplan saw: " << text::PrintableMessage(e.what()) << "\n";
      exit_code = 2;
    }  // everything else: the one handler of main()
  });
}

}  // namespace millplan::cli
