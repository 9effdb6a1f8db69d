// `millplan compare DB TASK --out DIR`: every variant of both methods on one
// task, side by side, without touching the task's stored results.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/out_option.h"
#include "cli/saw_arguments.h"
#include "compare/compare_page.h"
#include "compare/compare_saw_time.h"
#include "compare/comparison_run.h"
#include "compare/comparison_table.h"
#include "compare/comparison_workbook.h"
#include "launch/task_loader.h"
#include "report/output_file.h"
#include "report/text_format.h"

namespace millplan::cli {
namespace {

struct CompareArguments {
  std::string db_path;
  int32_t nn_task = 0;
  std::string out_dir;
  compare::CompareOptions options;
  std::optional<int32_t> threads;
  SawArguments saw;
  bool workbook = true;  // compare.xlsx beside compare.csv
  std::string currency;  // --currency: named in the headers of value
};

// One bar for the whole comparison on a terminal, one line per finished
// diameter run otherwise.
class CompareTerminalProgress : public compare::CompareProgress {
 public:
  explicit CompareTerminalProgress(bool interactive)
      : interactive_(interactive), start_(std::chrono::steady_clock::now()) {}

  void Begin(int32_t units, int32_t workers) override {
    total_ = units;
    workers_ = workers;
    DrawBar();
  }
  void UnitFinished(const compare::Column& column, int32_t d_main) override {
    ++done_;
    if (interactive_) {
      DrawBar();
    } else {
      std::cout << compare::ColumnName(column, true) << ": diameter " << d_main << " done ("
                << done_ << "/" << total_ << ", " << std::fixed << std::setprecision(1) << Seconds()
                << " s)\n"
                << std::flush;
    }
  }
  void UnitFailed(const compare::Column& column, int32_t d_main, const std::string& why) override {
    ++done_;
    ClearBar();
    std::cerr << "millplan compare: " << compare::ColumnName(column, true) << ", diameter "
              << d_main << " has no result: " << why << "\n";
    DrawBar();
  }
  void BeginLayered(int32_t units) override {
    ClearBar();
    layered_total_ = units;
    layered_done_ = 0;
    if (units > 0 && !interactive_) {
      std::cout << "layered search of the band-saw columns: " << units << " diameter runs\n"
                << std::flush;
    }
    DrawLayeredBar();
  }
  void LayeredFinished(const compare::Column& column, int32_t d_main) override {
    ++layered_done_;
    if (interactive_) {
      DrawLayeredBar();
    } else {
      std::cout << compare::ColumnName(column, true) << ": layered search, diameter " << d_main
                << " done (" << layered_done_ << "/" << layered_total_ << ", " << std::fixed
                << std::setprecision(1) << Seconds() << " s)\n"
                << std::flush;
    }
  }
  void Finish() { ClearBar(); }
  double Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  static constexpr int kBarWidth = 30;

  void DrawBar() {
    if (!interactive_) return;
    const int filled = total_ > 0 ? kBarWidth * done_ / total_ : 0;
    std::cout << "\r[" << std::string(static_cast<size_t>(filled), '#')
              << std::string(static_cast<size_t>(kBarWidth - filled), '.') << "] " << done_ << "/"
              << total_ << " diameter runs, " << std::min(workers_, total_ - done_) << " running, "
              << std::fixed << std::setprecision(1) << Seconds() << " s" << std::flush;
  }
  void DrawLayeredBar() {
    if (!interactive_ || layered_total_ == 0) return;
    const int filled = kBarWidth * layered_done_ / layered_total_;
    std::cout << "\r[" << std::string(static_cast<size_t>(filled), '#')
              << std::string(static_cast<size_t>(kBarWidth - filled), '.') << "] " << layered_done_
              << "/" << layered_total_ << " layered searches, " << std::fixed
              << std::setprecision(1) << Seconds() << " s" << std::flush;
  }
  void ClearBar() {
    if (interactive_) std::cout << "\r" << std::string(kBarWidth + 60, ' ') << "\r" << std::flush;
  }

  const bool interactive_;
  const std::chrono::steady_clock::time_point start_;
  int32_t total_ = 0;
  int32_t workers_ = 1;
  int32_t done_ = 0;
  int32_t layered_total_ = 0;
  int32_t layered_done_ = 0;
};

// Exit codes: 0 written; 1 refused or failed to write, or written with diameter runs that
// failed; 2 a saw setting refused.
int RunCompare(CompareArguments a) {
  a.options.threads = a.threads.value_or(LogicalProcessorCount());
  sawtime::MachineSettings machine;
  try {
    machine = MachineSettingsOf(a.saw);
  } catch (const sawtime::SettingError& e) {
    std::cerr << "millplan compare: " << e.what() << "\n";
    return 2;
  }
  CompareTerminalProgress progress(isatty(STDOUT_FILENO) != 0);
  try {
    const compare::ComparisonRun run =
        compare::RunComparison(a.db_path, a.nn_task, a.options, progress);
    const double seconds = progress.Seconds();
    progress.Finish();
    compare::Comparison comparison = compare::Compare(run, machine);
    comparison.currency = a.currency;
    const compare::ComparisonFiles files = compare::WriteComparison(comparison, a.out_dir);
    if (a.workbook) compare::WriteComparisonWorkbook(comparison, a.out_dir);
    for (const std::string& line : compare::SummaryLines(comparison)) std::cout << line << "\n";
    std::cout << "(values" << (a.currency.empty() ? "" : " in " + a.currency)
              << ": the best option's boards, their price per m³ × m³, one log per "
                 "diameter; diameters and kerfs in mm)\n";
    for (const std::string& line : compare::SawTimeLines(comparison)) {
      std::cout << report::InCurrency(line, a.currency, true) << "\n";
    }
    if (run.classes_note) std::cout << "Diameter classes: " << *run.classes_note << ".\n";
    std::cout << run.units << " diameter runs in " << std::fixed << std::setprecision(2) << seconds
              << " s\n"
              << std::filesystem::absolute(files.page).lexically_normal().string() << "\n";
    return comparison.failures > 0 ? 1 : 0;
  } catch (const compare::CompareError& e) {
    progress.Finish();
    std::cerr << "millplan compare: " << e.what() << "\n";
  } catch (const report::OutputError& e) {
    progress.Finish();
    std::cerr << "millplan compare: " << e.what() << "\n";
  } catch (const sawtime::SettingError& e) {  // settings under which a log takes a day
    progress.Finish();
    std::cerr << "millplan compare: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    progress.Finish();
    std::cerr << "millplan compare: " << a.db_path << ": " << e.what() << "\n";
  }
  return 1;
}

}  // namespace

void AddCompareCommand(CLI::App& app, int& exit_code) {
  auto a = std::make_shared<CompareArguments>();
  CLI::App* command = app.add_subcommand(
      "compare",
      "Run a task with both methods in all four variants (band saw plain and lafet, radial "
      "without and with the centre board), for each saw kerf asked for, and write "
      "compare.html, compare.csv and the best options' drawings; moving and parameters1 are "
      "left as they are");
  command->add_option("DB", a->db_path, "millstock.db of the task")
      ->required()
      ->check(CLI::ExistingFile);
  command->add_option("TASK", a->nn_task, "Task number")->required();
  AddOutOption(*command, a->out_dir,
               "Folder for compare.html, compare.csv, compare.xlsx and the drawings")
      ->required();
  AddWorkbookFlag(*command, a->workbook);
  AddCurrencyOption(*command, a->currency);
  command->add_option("--d-start", a->options.d_start,
                      "Start diameter, 100-700 mm (default: stored)");
  command->add_option("--d-fin", a->options.d_fin, "Finish diameter, 100-700 mm (default: stored)");
  command
      ->add_option("--kerf", a->options.kerfs,
                   "Saw kerfs to compare, each 0-100 mm, e.g. 2,3,4 (default: the stored kerf)")
      ->delimiter(',');
  command->add_option("--depth", a->options.depth,
                      "Maximum number of options per diameter, 1-25 for every variant "
                      "(default: stored)");
  command->add_flag("--best", a->options.best,
                    "Also the best-value mode, beside the rules: per variant a dotted line, its "
                    "gain per diameter and its totals");
  command->add_option("--threads", a->threads, "Worker threads (default: logical processors)")
      ->check(CLI::Range(1, 256));
  AddSawArguments(*command, a->saw);
  command->callback([a, &exit_code] { exit_code = RunCompare(*a); });
}

}  // namespace millplan::cli
