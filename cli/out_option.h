// `--out DIR` of render, compare and plan: the folder their files go to. It
// is checked when the command line is read, before any work: an empty path,
// a file or a link to nothing is refused with exit code 2 (a folder that
// cannot be made or written is named when the files are written).
#pragma once

#include <CLI/App.hpp>

#include <string>

namespace millplan::cli {

CLI::Option* AddOutOption(CLI::App& command, std::string& folder, const std::string& help);

}  // namespace millplan::cli
