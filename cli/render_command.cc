// `millplan render`: draws a task's sawing schemes, each also in 3-D, and writes index.html.
#include <SQLiteCpp/Exception.h>

#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>

#include <unistd.h>

#include "best/best_report.h"
#include "cli/best_progress.h"
#include "cli/commands.h"
#include "cli/out_option.h"
#include "cli/report_arguments.h"
#include "cli/saw_arguments.h"
#include "launch/task_loader.h"
#include "report/render_report.h"
#include "report/report_workbook.h"
#include "report/task_schemes.h"

namespace millplan::cli {
namespace {

struct RenderOptions {
  ReportArguments arguments;
  std::string out_dir;
  SawArguments saw;
  bool workbook = true;  // options.xlsx beside index.html
  bool best = false;     // the best-value options, searched now, in place of the rows
  std::string currency;  // --currency: named in the headers of value
};

// The best-value options of the task, searched now with the stored settings,
// drawn and listed with their figures.
report::RenderedFiles RenderBest(const RenderOptions& options) {
  const ReportArguments& a = options.arguments;
  std::optional<std::string> classes;
  report::TaskReport report = best::BestTaskReport(
      a.db_path, a.nn_task, MethodOf(a), LogicalProcessorCount(), MachineSettingsOf(options.saw),
      BestSearchProgress(std::cout, std::cerr, isatty(STDERR_FILENO) != 0), &classes);
  if (classes) std::cout << "Diameter classes: " << *classes << ".\n";
  report.currency = options.currency;
  report::RenderedFiles files = report::WriteReport(report, options.out_dir);
  if (options.workbook) files.workbook = report::WriteReportWorkbook(report, options.out_dir);
  return files;
}

int RunRender(const RenderOptions& options) {
  const ReportArguments& a = options.arguments;
  try {
    const report::RenderedFiles files =
        options.best ? RenderBest(options)
                     : report::RenderTask(a.db_path, a.nn_task, MethodOf(a), options.out_dir,
                                          options.workbook, MachineSettingsOf(options.saw),
                                          options.currency);
    if (files.source_note) std::cerr << "millplan render: note: " << *files.source_note << "\n";
    if (files.pictures.empty()) {
      std::cerr << "millplan render: task " << a.nn_task
                << (options.best ? " has no best-value option at any diameter: nothing to draw\n"
                                 : " has no rows in moving: nothing to draw (run it first)\n");
      return 1;
    }
    std::cout << std::filesystem::absolute(files.index).lexically_normal().string() << "\n";
    return 0;
  } catch (const sawtime::SettingError& e) {
    std::cerr << "millplan render: " << e.what() << "\n";
    return 2;
  } catch (const report::ReportError& e) {
    // Rows that cannot be read: the same code as check and plan give them.
    std::cerr << "millplan render: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "millplan render: " << e.what() << "\n";
    return 1;
  }
}

}  // namespace

void AddRenderCommand(CLI::App& app, int& exit_code) {
  auto options = std::make_shared<RenderOptions>();
  CLI::App* render = app.add_subcommand(
      "render",
      "Draw every option of every diameter as an SVG to scale with a 3-D view beside it and "
      "write index.html with values and yields; prints the path of index.html");
  AddReportArguments(*render, options->arguments);
  AddOutOption(*render, options->out_dir, "Folder for the drawings, index.html and options.xlsx")
      ->required();
  AddSawArguments(*render, options->saw);
  AddWorkbookFlag(*render, options->workbook);
  AddCurrencyOption(*render, options->currency);
  render->add_flag("--best", options->best,
                   "Draw the best-value options, searched now with the stored settings as run "
                   "--best writes them, in place of the rows in moving; index.html adds per "
                   "diameter the rules' value, the gain and, for band saws, the bound and best / "
                   "bound");
  render->callback([options, &exit_code] { exit_code = RunRender(*options); });
}

}  // namespace millplan::cli
