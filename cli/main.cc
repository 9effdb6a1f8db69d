// millplan: the command-line front end. Creates and fills databases as the host
// application does, and runs and inspects the optimisations without a window.
#include <CLI/CLI.hpp>

#include "cli/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"millplan: sawing-pattern planner for band saws and the radial method"};
  app.require_subcommand(1);
  int exit_code = 0;
  millplan::cli::AddHostCommands(app, exit_code);
  millplan::cli::AddRunCommand(app, exit_code);
  millplan::cli::AddRenderCommand(app, exit_code);
  millplan::cli::AddCheckCommand(app, exit_code);
  millplan::cli::AddPlanCommand(app, exit_code);
  millplan::cli::AddCompareCommand(app, exit_code);
  CLI11_PARSE(app, argc, argv);
  return exit_code;
}
