// What `millplan saw` shows and writes: per class the ideal, default and
// optimised recovery, with and without the carriage's error, on the
// terminal; in the output folder every log's class, choice, turn, shift and
// value (saw_logs.csv), end views of the first logs of each class with their
// sections and the chosen pattern placed beside the default (saw_<d>_<id>.svg),
// and a workbook of both tables (saw.xlsx).
#pragma once

#include <filesystem>
#include <string>

#include "shaped/saw_run.h"

namespace millplan::shaped {

// End views drawn per class.
inline constexpr int32_t kEndViewsPerClass = 3;

std::string SawText(const SawRun& run);
std::string SawLogsCsv(const SawRun& run);
// The end view of one log: the default and the optimised side by side.
std::string EndViewSvg(const SawRun& run, const SawnLog& log);

// Writes the files into `out_dir` (made where missing); returns the CSV's path.
std::filesystem::path WriteSawFiles(const SawRun& run, const std::filesystem::path& out_dir,
                                    bool with_workbook);

}  // namespace millplan::shaped
