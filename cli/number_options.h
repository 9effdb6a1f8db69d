// Every number given on the command line is decimal (text/decimal.h). CLI11
// alone reads 0x10 as 16, 010 as 8, 0x1p3 as 8 and inf as a number: each
// numeric option and argument of every subcommand gets a first step that
// reads its text with the one decimal reader and refuses what it refuses,
// naming the option and quoting the value as a short printable excerpt.
#pragma once

#include <CLI/App.hpp>

namespace millplan::cli {

// Holds every option of `app` and of its subcommands whose value is a number
// to the decimal rule; call once all are added.
void HoldNumbersToDecimal(CLI::App& app);

}  // namespace millplan::cli
