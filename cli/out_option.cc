#include "cli/out_option.h"

#include "report/output_file.h"

namespace millplan::cli {

CLI::Option* AddOutOption(CLI::App& command, std::string& folder, const std::string& help) {
  return command.add_option("--out", folder, help)
      ->check(CLI::Validator(
          [](const std::string& path) {
            try {
              report::CheckOutputFolder(path);
            } catch (const report::OutputError& e) {
              return std::string(e.what());
            }
            return std::string();
          },
          "DIR", "output folder"));
}

}  // namespace millplan::cli
