// `millplan render`: draws a task's sawing schemes, each also in 3-D, and writes index.html.
#include <SQLiteCpp/Exception.h>

#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/commands.h"
#include "cli/report_arguments.h"
#include "cli/saw_arguments.h"
#include "report/render_report.h"
#include "report/task_schemes.h"

namespace millplan::cli {
namespace {

struct RenderOptions {
  ReportArguments arguments;
  std::string out_dir;
  SawArguments saw;
  bool workbook = true;  // options.xlsx beside index.html
};

int RunRender(const RenderOptions& options) {
  const ReportArguments& a = options.arguments;
  try {
    const report::RenderedFiles files =
        report::RenderTask(a.db_path, a.nn_task, MethodOf(a), options.out_dir, options.workbook,
                           MachineSettingsOf(options.saw));
    if (files.pictures.empty()) {
      std::cerr << "millplan render: task " << a.nn_task
                << " has no rows in moving: nothing to draw (run it first)\n";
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
  render->add_option("--out", options->out_dir,
                     "Folder for the drawings, index.html and options.xlsx")
      ->required();
  AddSawArguments(*render, options->saw);
  AddWorkbookFlag(*render, options->workbook);
  render->callback([options, &exit_code] { exit_code = RunRender(*options); });
}

}  // namespace millplan::cli
