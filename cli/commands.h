// The subcommands of `millplan`. Each Add*Command registers its subcommand on
// the application; the callback it installs does the work and sets the exit code.
#pragma once

#include <CLI/App.hpp>

#include <string>

namespace millplan::cli {

void AddHostCommands(CLI::App& app, int& exit_code);
// `run`: the optimisation of a task without a window.
void AddRunCommand(CLI::App& app, int& exit_code);
// `render` (drawings and index.html) and `check` (geometric check) of the rows in `moving`.
void AddRenderCommand(CLI::App& app, int& exit_code);
void AddCheckCommand(CLI::App& app, int& exit_code);
// `plan`: logs per diameter and option that fill an order, from the rows in `moving`.
void AddPlanCommand(CLI::App& app, int& exit_code);
// `yard`: the logs of harvesters' files classed and sawn on their own taper.
void AddYardCommand(CLI::App& app, int& exit_code);
// `saw`: shaped logs sawn turned and shifted where they yield most.
void AddSawCommand(CLI::App& app, int& exit_code);
// `compare`: all four variants of both methods on one task, side by side.
void AddCompareCommand(CLI::App& app, int& exit_code);

// `--xlsx` (the default) or `--no-xlsx` of render, compare and plan: whether a
// workbook is written beside the command's CSV and HTML.
void AddWorkbookFlag(CLI::App& command, bool& workbook);

// `--currency TEXT` of run, render, compare and plan: what the prices are in,
// named in the headers of value (report::InCurrency); empty when not given.
void AddCurrencyOption(CLI::App& command, std::string& currency);

}  // namespace millplan::cli
