// millplan: the command-line front end. Creates and fills databases as the host
// application does, and runs and inspects the optimisations without a window.
#include <CLI/CLI.hpp>

#include <iostream>
#include <string>

#include "cli/commands.h"
#include "cli/number_options.h"
#include "cli/version.h"
#include "text/excerpt.h"
#include "text/input_file.h"

namespace {

constexpr int kRefused = 1;
constexpr int kUsageError = 2;

// Shown under --help and in the manual page; every subcommand keeps to it.
constexpr char kExitCodes[] = R"(Exit codes:
  0  success
  1  data or settings refused, a diameter failed, a file that cannot be
     written, or check found faulty boards
  2  usage error: an unknown subcommand, option or value, an output folder
     that is empty, a file or a link to nothing, an input file that is
     missing, a folder or unreadable (every subcommand), a line of an input
     file that cannot be used (plan, yard), rows of moving that check,
     render, plan or yard cannot read
  3  plan: the order cannot be filled
  4  another optimiser (bandplan, spokeplan or millplan run) holds the
     single-instance guard)";

std::string SubcommandNames(const CLI::App& app) {
  std::string names;
  for (const CLI::App* command : app.get_subcommands({})) {
    names += (names.empty() ? "" : ", ") + command->get_name();
  }
  return names;
}

// What was wrong, in words: CLI11 names a bad option or value of a subcommand
// well, but reports an unknown subcommand as a missing one. CLI11 quotes the
// value it refuses raw, so its message is made printable and short.
std::string DescribeUsageError(const CLI::App& app, const CLI::ParseError& error) {
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  if (!chosen.empty()) {
    return chosen.front()->get_name() + ": " + millplan::text::PrintableMessage(error.what());
  }
  const std::vector<std::string> rest = app.remaining();
  if (rest.empty()) return "a subcommand is required: one of " + SubcommandNames(app);
  if (rest.front().starts_with('-'))
    return "unknown option " + millplan::text::Excerpt(rest.front());
  return "unknown subcommand " + millplan::text::Excerpt(rest.front()) + "; the subcommands are " +
         SubcommandNames(app);
}

// "millplan plan: " for a message of the subcommand that ran.
std::string CommandPrefix(const CLI::App& app) {
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  return "millplan" + (chosen.empty() ? std::string() : " " + chosen.front()->get_name()) + ": ";
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"millplan: sawing-pattern planner for band saws and the radial method", "millplan"};
  app.set_version_flag("--version", std::string("millplan ") + millplan::cli::kVersion,
                       "Print the version and exit");
  app.footer(kExitCodes);
  app.require_subcommand(1);
  int exit_code = 0;
  millplan::cli::AddHostCommands(app, exit_code);
  millplan::cli::AddRunCommand(app, exit_code);
  millplan::cli::AddRenderCommand(app, exit_code);
  millplan::cli::AddCheckCommand(app, exit_code);
  millplan::cli::AddPlanCommand(app, exit_code);
  millplan::cli::AddCompareCommand(app, exit_code);
  millplan::cli::AddYardCommand(app, exit_code);
  millplan::cli::AddSawCommand(app, exit_code);
  millplan::cli::HoldNumbersToDecimal(app);
  // The subcommands run inside parse(): whatever they do not handle ends here,
  // with a message and the code of the table above, never as an abort.
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help and --version end parsing this way, with exit code 0.
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
    std::cerr << "millplan: " << DescribeUsageError(app, error) << "\n"
              << "Run \"millplan --help\" or \"millplan SUBCOMMAND --help\" for the usage.\n";
    return kUsageError;
  } catch (const millplan::text::InputFileError& error) {
    std::cerr << CommandPrefix(app) << millplan::text::PrintableMessage(error.what()) << "\n";
    return kUsageError;
  } catch (const std::exception& error) {
    std::cerr << CommandPrefix(app) << millplan::text::PrintableMessage(error.what()) << "\n";
    return kRefused;
  } catch (...) {
    std::cerr << CommandPrefix(app) << "failed for a reason it could not name\n";
    return kRefused;
  }
  return exit_code;
}
